// The main window's Export command: the pane's art as a PNG image, an SVG picture, an HTML
// page, ANSI terminal text or a text file, through the same writers as the tool, so the same
// art gives the same file from either.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressBar>
#include <QShortcut>

#include "app/ExportRun.h"
#include "app/MainForm.h"
#include "app/PictureDialog.h"
#include "app/TextPane.h"
#include "export/ModelArt.h"
#include "platform/Error.h"
#include "widgets/GuardedConnect.h"

namespace gw {

namespace {

// The dialog's filters, in order, each with its format and the extension it adds to a name
// typed without one.
struct ExportFilter {
  const char* filter;
  ExportFormat format;
  const char* suffix;
};
constexpr ExportFilter kExportFilters[] = {
    {"PNG image (*.png)", ExportFormat::kPng, "png"},          {"SVG image (*.svg)", ExportFormat::kSvg, "svg"},
    {"HTML page (*.html *.htm)", ExportFormat::kHtml, "html"}, {"ANSI text (*.ans)", ExportFormat::kAnsi, "ans"},
    {"Text File (*.txt)", ExportFormat::kCp1252, "txt"},
};

}  // namespace

void TMainForm::Export1Click() {
  // Export again while one is written stops it, as Esc does.
  if (export_) return StopExport();
  const std::optional<ExportChoice> choice = AskExportFile ? AskExportFile() : RunExportDialog();
  if (!choice) return;
  ExportArt(choice->path, choice->format, choice->scale);
}

void TMainForm::ExportArt(const QString& path, ExportFormat format, int scale) {
  // Text is what Save Text writes, byte for byte.
  if (format == ExportFormat::kCp1252) return SaveText(path);
  if (!ImageSizeAccepted(format, scale)) return;
  StopExport();
  const std::string native = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  // The report comes from the export's thread and is taken on this one while the window lives
  // (the window waits for the export before it goes).
  const std::uint64_t id = exportId_ = nextRunId_++;
  auto ended = [this, id] {
    QMetaObject::invokeMethod(
        this, [this, id] { Guard(this, [this, id] { ExportRunEnded(id); }); }, Qt::QueuedConnection);
  };
  export_ = std::make_unique<ExportRun>(native, format, scale, ExportRun::Copy(RichEdit1->Model()), font_,
                                        artTitle_.toStdString(), std::move(ended));
  stopExport_->setEnabled(true);
  exportClock_.start();
  progressTimer_.start();
}

void TMainForm::StopExport() {
  if (!export_) return;
  export_->RequestStop();
  // The export ends at its next line: waiting for it here is brief, and leaves no second
  // writer of the same file behind.
  FinishExport(std::move(export_));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched != MainMenu1) return TForm::eventFilter(watched, event);
  // A menu closed with Esc leaves the menu bar holding the keys, with no mark of it in the
  // window, so the user's next Esc would only let go of them. While an export is written, that
  // Esc stops it as well, as Esc does from anywhere else in the window.
  if (export_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    Guard(this, [this] { StopExport(); });
  return false;
}

void TMainForm::ExportRunEnded(std::uint64_t id) {
  // A stopped export was finished when it was stopped.
  if (export_ && exportId_ == id) FinishExport(std::move(export_));
}

void TMainForm::FinishExport(std::unique_ptr<ExportRun> run) {
  run->Join();
  stopExport_->setEnabled(false);
  if (!run_) progressTimer_.stop();
  ConvertProgress->hide();
  if (run->Error()) Guard(this, [&] { std::rethrow_exception(run->Error()); });
  emit ExportEnded();
}

bool TMainForm::ImageSizeAccepted(ExportFormat format, int scale) {
  if (format != ExportFormat::kPng) return true;
  const TextModel& art = RichEdit1->Model();
  const std::int64_t width = art.WidestLine() * font_->Advance() * scale;
  const std::int64_t height = ModelArtLines(art) * font_->LineHeight() * scale;
  // An image too large to be written at all fails with its own message; one that can be
  // written but few viewers open is the user's choice.
  if (width > kMaxPngSide || height > kMaxPngSide || width * height <= kAskAboveMegapixels * 1000000) return true;
  const QString text = QString(
                           "The image will be %L1 \u00d7 %L2 pixels (%L3 megapixels); many viewers cannot open "
                           "an image this large.\n\nExport it anyway?")
                           .arg(width)
                           .arg(height)
                           .arg((width * height + 500000) / 1000000);
  QMessageBox box(QMessageBox::Question, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
  box.setObjectName("LargeImageBox");
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

std::optional<TMainForm::ExportChoice> TMainForm::RunExportDialog() {
  TFileDialog dialog(this);
  dialog.setWindowTitle("Export");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const ExportFilter& f : kExportFilters) filters << f.filter;
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(kExportFilters[0].suffix);

  // The scale of a PNG image, below the file type.
  auto* scale = new QComboBox(&dialog);
  scale->setObjectName("ExportScale");
  for (int s = 1; s <= kMaxPngScale; ++s) scale->addItem(QString("%1 %").arg(s * 100), s);
  scale->setCurrentIndex(scale->findData(lastExportScale_));
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    const int row = grid->rowCount();
    auto* label = new QLabel("&Scale:", &dialog);
    label->setBuddy(scale);
    grid->addWidget(label, row, 0);
    grid->addWidget(scale, row, 1);
  }
  auto filterIndex = [&](const QString& filter) { return std::max<qsizetype>(0, filters.indexOf(filter)); };
  auto filterChosen = [&, scale](const QString& filter) {
    const ExportFilter& f = kExportFilters[filterIndex(filter)];
    dialog.setDefaultSuffix(f.suffix);
    scale->setEnabled(f.format == ExportFormat::kPng);
  };
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, filterChosen);
  if (!lastExportName_.isEmpty()) {
    const std::optional<ExportFormat> last = ExportFormatOfName(lastExportName_.toStdString());
    for (const ExportFilter& f : kExportFilters)
      if (last && f.format == *last) dialog.selectNameFilter(f.filter);
    dialog.selectFile(lastExportName_);
  }
  filterChosen(dialog.selectedNameFilter());

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  ExportChoice choice;
  choice.path = dialog.selectedFiles().first();
  // The name's extension decides; a name with any other one takes the chosen filter's format.
  choice.format = ExportFormatOfName(QFileInfo(choice.path).fileName().toStdString())
                      .value_or(kExportFilters[filterIndex(dialog.selectedNameFilter())].format);
  choice.scale = scale->currentData().toInt();
  lastExportName_ = choice.path;
  lastExportScale_ = choice.scale;
  return choice;
}

}  // namespace gw
