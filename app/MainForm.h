// The main window: the menu, the picture pane and the text pane side by side with the
// splitter between them, the Convert button underneath; the layout rule applied at every
// change of size; and the commands of the menu and the button.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "convert/ConvertRun.h"
#include "export/ArtWriter.h"
#include "picture/Picture.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "widgets/Form.h"

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;

namespace gw {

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
  QMenu* Help1;
  QAction* About1;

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

  // The commands' work once a file name is known.
  void LoadPicture(const QString& path);
  void SaveText(const QString& path);
  // The pane's art in a format, drawn `scale` times its size where it is an image; a text
  // file is what Save Text writes.
  void ExportArt(const QString& path, ExportFormat format, int scale = 1);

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

  const TPicture& Picture() const { return *picture_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu();
  void BuildPanes();
  void ShowPicture();
  // What is enabled follows from the state alone, decided here and nowhere else.
  void UpdateActions();
  std::optional<QString> RunPictureDialog();
  std::optional<QString> RunSaveDialog();
  std::optional<ExportChoice> RunExportDialog();

  TOptionsForm& options_;
  TAboutBox& about_;
  GlyphRasteriser font_;
  // Never changed once made: the image control shows it without a copy, and a load makes
  // a new one.
  std::shared_ptr<const TPicture> picture_ = std::make_shared<const TPicture>();
  std::optional<Random> random_;
  TOpenPictureDialog* pictureDialog_ = nullptr;
  QString lastTextName_;
  QString lastExportName_;
  int lastExportScale_ = 1;
  // The picture's file name, and the one the art on show was converted from: an exported
  // page or picture is titled with it, as the tool titles its output.
  QString pictureName_;
  QString artTitle_;
  // A load has succeeded (the picture may be empty: another extension loads nothing).
  bool loaded_ = false;
  bool converting_ = false;
};

// The one main window of the program, while TForms keeps it.
extern TMainForm* MainForm;

}  // namespace gw
