// The main window's commands on files: Load Picture (also by dropping a file on the window)
// and Save Text; Convert hands over to the runs (MainFormRuns.cpp).
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/MainForm.h"
#include "app/PictureDialog.h"
#include "app/PictureImage.h"
#include "app/SafeSave.h"
#include "app/TextPane.h"
#include "export/ModelArt.h"
#include "options/OptionsForm.h"
#include "picture/PictureFile.h"
#include "widgets/GuardedConnect.h"
#include "widgets/ScrollBox.h"

namespace gw {

namespace {

std::string NativePath(const QString& path) {
  return QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
}

// The one local file a drag carries, or nothing.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().first().isLocalFile()) return std::nullopt;
  return data->urls().first().toLocalFile();
}

}  // namespace

void TMainForm::LoadPicture1Click() {
  const std::optional<QString> name = AskPictureFile ? AskPictureFile() : RunPictureDialog();
  if (!name) return;
  LoadPicture(*name);
}

void TMainForm::LoadPicture(const QString& path) {
  // The loaded picture owes nothing to the one before it: a colour photo drawn in the format of
  // an earlier 1-bit BMP came out black and white. A failed load leaves the picture as it was.
  auto next = std::make_shared<TPicture>();
  PictureReading reading;
  reading.parallelism = Parallelism::OfMachine();
  if (LoadPictureFile(*next, NativePath(path), reading)) {
    picture_ = std::move(next);
    shrunk_->Clear();  // of the picture that went
    pictureName_ = QFileInfo(path).fileName();
  }
  ShowPicture();
  CenterImage();
  loaded_ = true;
  UpdateActions();
  // With Live Update on, a loaded picture is converted as it comes.
  if (LiveUpdate1->isChecked()) StartConversion();
}

void TMainForm::ShowPicture() { Image1->SetPicture(PictureImage(picture_)); }

std::optional<QString> TMainForm::RunPictureDialog() {
  if (!pictureDialog_) pictureDialog_ = new TOpenPictureDialog(this);
  return pictureDialog_->Execute();
}

void TMainForm::SaveText1Click() {
  const std::optional<QString> name = AskTextFile ? AskTextFile() : RunSaveDialog();
  if (!name) return;
  SaveText(*name);
}

void TMainForm::SaveText(const QString& path) {
  SaveReplacing(NativePath(path), [this](ByteOutput& out) { WriteText(RichEdit1->Model(), out); });
  RichEdit1->MarkSaved();
}

std::optional<QString> TMainForm::RunSaveDialog() {
  TFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter("Text File (*.txt)");
  dialog.setDefaultSuffix("txt");
  if (!lastTextName_.isEmpty()) dialog.selectFile(lastTextName_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  lastTextName_ = dialog.selectedFiles().first();
  return lastTextName_;
}

void TMainForm::ConvertButtonClick() { StartConversion(); }

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DroppedFile(event->mimeData());
  if (!file) return;
  event->acceptProposedAction();
  // Loaded once the drop has finished, so that an error box does not hold up the file manager.
  QTimer::singleShot(0, this, Guarded(this, [this, path = *file] { LoadPicture(path); }));
}

}  // namespace gw
