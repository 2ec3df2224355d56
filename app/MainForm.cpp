#include "app/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>

#include "app/AboutBox.h"
#include "app/ArtRun.h"
#include "app/ExportRun.h"
#include "app/PictureDialog.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/Accelerators.h"
#include "widgets/GuardedConnect.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBox.h"
#include "widgets/Splitter.h"

namespace gw {

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TOptionsForm& options, TAboutBox& about)
    : TForm("Glyphweave", Border::Sizeable), options_(options), about_(about) {
  // A stand-in font is no error: the program goes on, and says so where it was started from.
  if (font_->Substituted())
    std::cerr << "glyphweave: " << FontSubstitutedText(font_->PreferredFace(), font_->FaceName()) << '\n';
  SetOuterSize(769, 397);
  BuildMenu();
  BuildPanes();
  ConvertButton = new QPushButton("Convert", Client());
  ConvertButton->setGeometry(296, 304, 169, 33);
  ConvertProgress = new QProgressBar(Client());
  ConvertProgress->setTextVisible(false);
  ConvertProgress->setGeometry(0, 298, 761, 4);
  ConvertProgress->hide();
  UpdateActions();
  setTabOrder(RichEdit1, ConvertButton);
  setAcceptDrops(true);

  GuardedConnect(LoadPicture1, &QAction::triggered, this, &TMainForm::LoadPicture1Click);
  GuardedConnect(SaveText1, &QAction::triggered, this, &TMainForm::SaveText1Click);
  GuardedConnect(Export1, &QAction::triggered, this, &TMainForm::Export1Click);
  GuardedConnect(Options1, &QAction::triggered, this, &TMainForm::Options1Click);
  GuardedConnect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
  GuardedConnect(About1, &QAction::triggered, this, &TMainForm::About1Click);
  GuardedConnect(ConvertButton, &QPushButton::clicked, this, &TMainForm::ConvertButtonClick);
  GuardedConnect(LiveUpdate1, &QAction::triggered, this, &TMainForm::LiveUpdate1Click);
  GuardedConnect(FitPicture1, &QAction::triggered, this, &TMainForm::FitPicture1Click);
  GuardedConnect(Font1, &QAction::triggered, this, &TMainForm::Font1Click);
  GuardedConnect(ZoomIn1, &QAction::triggered, this, &TMainForm::ZoomIn1Click);
  GuardedConnect(ZoomOut1, &QAction::triggered, this, &TMainForm::ZoomOut1Click);
  GuardedConnect(ActualSize1, &QAction::triggered, this, &TMainForm::ActualSize1Click);
  liveTimer_.setSingleShot(true);
  liveTimer_.setInterval(kLiveDelayMs);
  GuardedConnect(&liveTimer_, &QTimer::timeout, this, &TMainForm::LiveConvert);
  stopExport_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopExport_->setEnabled(false);
  connect(stopExport_, &QShortcut::activated, this, Guarded(this, [this] { StopExport(); }));
  MainMenu1->installEventFilter(this);
  progressTimer_.setInterval(50);
  GuardedConnect(&progressTimer_, &QTimer::timeout, this, &TMainForm::ShowProgress);
  Splitter1->OnMoved = Guarded(this, [this] { Splitter1Moved(); });
  // A frame that arrives after the first show changes the outer size the layout rule works on.
  OnFrameChanged = [this] { FormResize(); };

  // Components are known by the names of their fields.
  const std::pair<QObject*, const char*> names[] = {{Panel1, "Panel1"},
                                                    {ScrollBox1, "ScrollBox1"},
                                                    {Image1, "Image1"},
                                                    {Splitter1, "Splitter1"},
                                                    {RichEdit1, "RichEdit1"},
                                                    {ConvertButton, "ConvertButton"},
                                                    {MainMenu1, "MainMenu1"},
                                                    {File1, "File1"},
                                                    {LoadPicture1, "LoadPicture1"},
                                                    {SaveText1, "SaveText1"},
                                                    {Options1, "Options1"},
                                                    {N1, "N1"},
                                                    {Exit1, "Exit1"},
                                                    {Help1, "Help1"},
                                                    {About1, "About1"},
                                                    {View1, "View1"},
                                                    {LiveUpdate1, "LiveUpdate1"},
                                                    {FitPicture1, "FitPicture1"},
                                                    {Font1, "Font1"},
                                                    {N2, "N2"},
                                                    {ZoomIn1, "ZoomIn1"},
                                                    {ZoomOut1, "ZoomOut1"},
                                                    {ActualSize1, "ActualSize1"},
                                                    {ConvertProgress, "ConvertProgress"},
                                                    {Export1, "Export1"}};
  for (const auto& [component, name] : names) component->setObjectName(name);
  setObjectName("MainForm");

  FormCreate();
}

TMainForm::~TMainForm() {
  // Every run's thread ends before the window it reports to.
  StopConversion();
  stopping_.clear();
  export_.reset();
}

void TMainForm::BuildMenu() {
  MainMenu1 = menuBar();
  File1 = MainMenu1->addMenu("File");
  LoadPicture1 = File1->addAction("Load Picture");
  SaveText1 = File1->addAction("Save Text");
  Export1 = File1->addAction("Export...");
  SetAcceleratorLetter(Export1, QChar('P'));
  Options1 = File1->addAction("Options");
  N1 = File1->addSeparator();
  Exit1 = File1->addAction("Exit");
  BuildViewMenu();
  Help1 = MainMenu1->addMenu("Help");
  About1 = Help1->addAction("About");
  AssignAccelerators(MainMenu1);
}

void TMainForm::BuildPanes() {
  Panel1 = new TPanel(Client(), TPanel::Bevel::Raised);
  Panel1->setGeometry(0, 0, 761, 297);
  ScrollBox1 = new TScrollBox(Panel1);
  ScrollBox1->resize(378, 295);
  Image1 = new TImage;
  ScrollBox1->SetChild(Image1);
  Splitter1 = new TSplitter(Panel1, ScrollBox1, [this](int width) {
    ScrollBox1->resize(width, ScrollBox1->height());
    Panel1->Realign();
  });
  RichEdit1 = new TextPane(*font_, Panel1);
  Panel1->AddAligned(ScrollBox1, TPanel::Align::Left);
  Panel1->AddAligned(Splitter1, TPanel::Align::Left);
  Panel1->AddAligned(RichEdit1, TPanel::Align::Client);
  setTabOrder(ScrollBox1, RichEdit1);
}

void TMainForm::FormCreate() {
  random_.emplace(Random::FromClock());
  ScrollBoxRatio = static_cast<double>(ScrollBox1->width()) / OuterWidth();
}

void TMainForm::FormResize() {
  // The constants were measured against the outer size, frame included; they stay applied
  // to it whatever frame the window system draws.
  const int outerWidth = OuterWidth();
  const int outerHeight = OuterHeight();
  Panel1->resize(std::max(0, outerWidth - 8), std::max(0, outerHeight - 100));
  // Half-way widths go to the even neighbour (the default rounding mode), so a pane at half
  // of an even window stays put when the window grows by one pixel.
  const long double pane = static_cast<long double>(outerWidth) * ScrollBoxRatio;
  ScrollBox1->resize(static_cast<int>(std::nearbyintl(pane)), ScrollBox1->height());
  Panel1->Realign();
  // The button is centred with its present width and only ever narrowed.
  const int buttonWidth = ConvertButton->width();
  const int left = outerWidth / 2 - buttonWidth / 2 - 4;
  const int width = outerWidth - 8 < buttonWidth ? std::max(0, outerWidth - 8) : buttonWidth;
  ConvertButton->setGeometry(left, outerHeight - 93, width, ConvertButton->height());
  // The progress bar takes the gap between the panes and the button.
  ConvertProgress->setGeometry(0, outerHeight - 99, std::max(0, outerWidth - 8), 4);
  CenterImage();
}

void TMainForm::CenterImage() {
  if (FitPicture1->isChecked() && !picture_->Empty()) {
    // Fitted, the picture is centred in the area inside the border, which it never exceeds,
    // so no scroll bar comes up.
    const QSize area = ScrollBox1->maximumViewportSize();
    const QSize shown = FitSize(QSize(picture_->Width(), picture_->Height()), area);
    Image1->SetShownSize(shown);
    ScrollBox1->SetChildPosition(QPoint((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2));
    return;
  }
  Image1->SetShownSize(QSize());
  const int boxWidth = ScrollBox1->width();
  const int boxHeight = ScrollBox1->height();
  const int left = boxWidth > Image1->width() ? (boxWidth - Image1->width()) / 2 : 0;
  const int top = boxHeight > Image1->height() ? (boxHeight - Image1->height()) / 2 : 0;
  ScrollBox1->SetChildPosition(QPoint(left, top));
}

void TMainForm::Splitter1Moved() {
  CenterImage();
  ScrollBoxRatio = static_cast<double>(ScrollBox1->width()) / OuterWidth();
}

void TMainForm::Options1Click() { options_.ShowAndRaise(); }

void TMainForm::About1Click() { about_.ShowAndRaise(); }

void TMainForm::Exit1Click() { close(); }

// Convert stays enabled while a run goes: pressed again, it starts the run afresh.
void TMainForm::UpdateActions() { ConvertButton->setEnabled(loaded_); }

void TMainForm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  Guard(this, [this] { FormResize(); });
}

bool TMainForm::TextMayGo() {
  // Art that was only converted can be made again; what the user typed cannot.
  if (!RichEdit1->Modified()) return true;
  QMessageBox box(QMessageBox::Question, windowTitle(), "Save changes to the text?",
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName("SaveChangesBox");
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      // Through Save Text; a cancelled dialog or a failed save (its error shown) keeps the window.
      Guard(this, [this] { SaveText1Click(); });
      return !RichEdit1->Modified();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool mayGo = true;
  Guard(this, [&] { mayGo = TextMayGo(); });
  if (!mayGo) {
    event->ignore();
    return;
  }
  // Closing the main window ends the program at once, whatever other window is open; a
  // conversion that still runs is stopped and its thread waited for.
  StopConversion();
  stopping_.clear();
  export_.reset();
  event->accept();
  QCoreApplication::exit(0);
}

}  // namespace gw
