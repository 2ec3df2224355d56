// The main window: the menu, the picture pane and the text pane side by side with the
// splitter between them, the Convert button underneath; the layout rule applied at every
// change of size; and the commands of the menu and the button.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/ConvertRun.h"
#include "convert/KeptShrink.h"
#include "export/ArtWriter.h"
#include "picture/Picture.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "widgets/Form.h"

class QAction;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QShortcut;

namespace gw {

class ArtRun;
class ExportRun;
class TextPane;
class TImage;
class TOpenPictureDialog;
class TOptionsForm;
class TAboutBox;
class TPanel;
class TScrollBox;
class TSplitter;

class TMainForm : public TForm {
  Q_OBJECT

 public:
  // The options the conversion reads and the about window the menu shows; both must outlive
  // the main window.
  TMainForm(TOptionsForm& options, TAboutBox& about);
  ~TMainForm() override;

  TPanel* Panel1;
  TScrollBox* ScrollBox1;
  TImage* Image1;
  TSplitter* Splitter1;
  TextPane* RichEdit1;
  QPushButton* ConvertButton;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* LoadPicture1;
  QAction* SaveText1;
  QAction* Export1;
  QAction* Options1;
  QAction* N1;
  QAction* Exit1;
  QMenu* View1;
  QAction* LiveUpdate1;
  QAction* FitPicture1;
  QAction* Font1;
  QAction* N2;
  QAction* ZoomIn1;
  QAction* ZoomOut1;
  QAction* ActualSize1;
  QMenu* Help1;
  QAction* About1;
  // A thin bar under the panes, shown while a conversion that has lasted more than a moment
  // runs: how many of its lines are made.
  QProgressBar* ConvertProgress;

  // The picture pane's width over the window's outer width, kept through every resize.
  double ScrollBoxRatio = 0.0;

  void FormCreate();
  void FormResize();
  void Splitter1Moved();
  void CenterImage();
  void Options1Click();
  void About1Click();
  void Exit1Click();
  void LoadPicture1Click();
  void SaveText1Click();
  void Export1Click();
  void ConvertButtonClick();
  void LiveUpdate1Click();
  void FitPicture1Click();
  void Font1Click();
  void ZoomIn1Click();
  void ZoomOut1Click();
  void ActualSize1Click();

  // The commands' work once a file name is known.
  void LoadPicture(const QString& path);
  void SaveText(const QString& path);
  // The pane's art in a format, drawn `scale` times its size where it is an image; a text
  // file is what Save Text writes. Any format but text is written aside: the export is under
  // way on return, and ExportEnded says when it is over. An image larger than
  // kAskAboveMegapixels asks first whether to go on.
  void ExportArt(const QString& path, ExportFormat format, int scale = 1);
  static constexpr std::int64_t kAskAboveMegapixels = 100;
  // Ends an export under way; its file stays as it was.
  void StopExport();
  // The pane's font from now on, and the one the next conversion measures with: the
  // fixed-pitch family at a character height of `charHeight` pixels. A font that cannot be
  // made is an error, and the font stays as it was.
  void SetFont(const std::string& family, int charHeight);

  // Live Update follows the options window's changes from here on. Start-up makes the main
  // window before the options window, so this is called once both exist.
  void FollowOptions();

  // A font and size the user chose.
  struct FontChoice {
    std::string family;
    int charHeight = 11;
  };

  // Where the commands get their file names: the file dialogs, unless replaced. Nothing
  // means the user cancelled.
  std::function<std::optional<QString>()> AskPictureFile;
  std::function<std::optional<QString>()> AskTextFile;
  struct ExportChoice {
    QString path;
    ExportFormat format = ExportFormat::kPng;
    int scale = 1;
  };
  std::function<std::optional<ExportChoice>()> AskExportFile;
  // Where Font... gets its choice: the font dialog, unless replaced.
  std::function<std::optional<FontChoice>()> AskFont;

  const TPicture& Picture() const { return *picture_; }
  const GlyphRasteriser& Font() const { return *font_; }
  // As a run holds them.
  std::shared_ptr<const TPicture> SharedPicture() const { return picture_; }
  std::shared_ptr<const GlyphRasteriser> SharedFont() const { return font_; }
  // Puts the generator the conversions draw from at a known start, where FormCreate seeds it
  // from the clock: for replaying a session.
  void SeedRandom(std::uint64_t seed) { random_.emplace(seed); }
  // Whether a conversion runs whose art is still to come.
  bool Converting() const { return run_ != nullptr; }
  // Whether an export is being written.
  bool Exporting() const { return export_ != nullptr; }
  // Quick changes within this time make one live conversion.
  static constexpr int kLiveDelayMs = 15;
  // A run lasting longer than this shows its progress (250 ms unless set).
  void SetProgressDelay(int ms) { progressDelayMs_ = ms; }

 signals:
  // A conversion started (and any before it was stopped).
  void ConversionStarted();
  // A conversion ended and its art, if any, is shown (after its error box, if it failed).
  void ConversionEnded();
  // An export ended, written, stopped or failed (after its error box).
  void ExportEnded();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu();
  void BuildPanes();
  void ShowPicture();
  // What is enabled follows from the state alone, decided here and nowhere else.
  void UpdateActions();
  // Whether the window may close as far as the text goes: typed edits not yet saved are saved
  // or dropped as the user says; false keeps the window.
  bool TextMayGo();
  std::optional<QString> RunPictureDialog();
  std::optional<QString> RunSaveDialog();
  std::optional<ExportChoice> RunExportDialog();
  void BuildViewMenu();
  // Conversions run aside, one whose art is to be shown at a time: starting one stops the one
  // before, which ends on its own thread and is let go of when it says so. A run for a live
  // change of the options or the font (`samePlace`) shows its art at the view's place in the
  // art before it, where that was of the same picture; any other goes to the top-left.
  void StartConversion(bool samePlace = false);
  void StopConversion();
  void RunEnded(std::uint64_t id);
  void ShowProgress();
  void ExportRunEnded(std::uint64_t id);
  void FinishExport(std::unique_ptr<ExportRun> run);
  bool ImageSizeAccepted(ExportFormat format, int scale);
  void OptionsChanged();
  void LiveConvert();

  TOptionsForm& options_;
  TAboutBox& about_;
  // Shared with the runs that measure with it: a new font replaces it without touching theirs.
  std::shared_ptr<const GlyphRasteriser> font_ = std::make_shared<const GlyphRasteriser>();
  int fontHeight_ = kDesignedCharHeight;  // the character height font_ was made at, in pixels
  // Never changed once made: the image control shows it without a copy, and a load makes
  // a new one.
  std::shared_ptr<const TPicture> picture_ = std::make_shared<const TPicture>();
  std::optional<Random> random_;
  TOpenPictureDialog* pictureDialog_ = nullptr;
  QString lastTextName_;
  QString lastExportName_;
  int lastExportScale_ = 1;
  // The picture's file name, the one the running conversion converts and the one the art on
  // show was converted from: an exported page or picture is titled with it, as the tool titles
  // its output.
  QString pictureName_;
  QString runTitle_;
  QString artTitle_;
  bool runKeepsPlace_ = false;
  // The picture the art on show was converted from.
  std::shared_ptr<const TPicture> artPicture_;
  // A load has succeeded (the picture may be empty: another extension loads nothing).
  bool loaded_ = false;
  std::unique_ptr<ArtRun> run_;
  // The rows a completed run shrank the picture to, for the next run of the same shrink: each
  // run keeps its own there as it completes.
  std::shared_ptr<KeptShrink> shrunk_ = std::make_shared<KeptShrink>();
  // Stopped runs whose threads have not yet said that they ended.
  std::vector<std::unique_ptr<ArtRun>> stopping_;
  std::unique_ptr<ExportRun> export_;
  std::uint64_t exportId_ = 0;
  // Esc stops an export; it is enabled only while one runs, so the pane has Esc otherwise.
  QShortcut* stopExport_ = nullptr;
  std::uint64_t nextRunId_ = 1;
  QElapsedTimer runClock_;
  QElapsedTimer exportClock_;
  int progressDelayMs_ = 250;
  QTimer progressTimer_;
  QTimer liveTimer_;
};

// The one main window of the program, while TForms keeps it.
extern TMainForm* MainForm;

}  // namespace gw
