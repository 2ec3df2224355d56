// The main window's View menu: Live Update, Fit Picture, the font of the art, and the pane's
// zoom, whose keys work wherever the focus is in the window.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "app/FontDialog.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "platform/FontList.h"
#include "widgets/Accelerators.h"
#include "widgets/ScrollBox.h"

namespace gw {

void TMainForm::BuildViewMenu() {
  View1 = MainMenu1->addMenu("View");
  LiveUpdate1 = View1->addAction("Live Update");
  LiveUpdate1->setCheckable(true);
  FitPicture1 = View1->addAction("Fit Picture");
  FitPicture1->setCheckable(true);
  Font1 = View1->addAction("Font...");
  N2 = View1->addSeparator();
  ZoomIn1 = View1->addAction("Zoom In");
  ZoomIn1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  ZoomOut1 = View1->addAction("Zoom Out");
  ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
  ActualSize1 = View1->addAction("Actual Size");
  ActualSize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  const std::pair<QAction*, char> letters[] = {{LiveUpdate1, 'L'}, {FitPicture1, 'F'}, {Font1, 'N'},
                                               {ZoomIn1, 'I'},     {ZoomOut1, 'O'},    {ActualSize1, 'A'}};
  for (const auto& [action, letter] : letters) SetAcceleratorLetter(action, QChar(letter));
}

void TMainForm::LiveUpdate1Click() {
  // Turned on, it shows the art of the options as they are now.
  if (LiveUpdate1->isChecked() && loaded_) StartConversion();
}

void TMainForm::FitPicture1Click() { CenterImage(); }

void TMainForm::Font1Click() {
  std::optional<FontChoice> choice;
  if (AskFont) {
    choice = AskFont();
  } else {
    TFontDialog dialog(this, FixedPitchFamilies(), font_->FamilyName(), fontHeight_);
    if (dialog.exec() == QDialog::Accepted) choice = FontChoice{dialog.Family(), dialog.CharHeight()};
  }
  if (!choice) return;
  SetFont(choice->family, choice->charHeight);
}

void TMainForm::SetFont(const std::string& family, int charHeight) {
  // Made whole before anything changes: a font that cannot be made leaves the old one.
  auto font = std::make_shared<const GlyphRasteriser>(charHeight, 96, family);
  font_ = std::move(font);
  fontHeight_ = charHeight;
  RichEdit1->SetFont(*font_);
  // Before the run below, which is then the one conversion for both changes.
  options_.SetCellAspect(font_->CellAspect());
  if (LiveUpdate1->isChecked() && loaded_) StartConversion(true);
}

void TMainForm::ZoomIn1Click() { RichEdit1->ZoomIn(); }

void TMainForm::ZoomOut1Click() { RichEdit1->ZoomOut(); }

void TMainForm::ActualSize1Click() { RichEdit1->ZoomReset(); }

}  // namespace gw
