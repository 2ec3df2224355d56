// The main window's Export command: the pane's art as a PNG image, an SVG picture, an HTML
// page, ANSI terminal text or a text file, through the same writers as the tool, so the same
// art gives the same file from either.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "app/MainForm.h"
#include "app/PictureDialog.h"
#include "app/SafeSave.h"
#include "app/TextPane.h"
#include "export/ModelArt.h"
#include "platform/Error.h"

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

// The save-file writer's sink as the writers' output: a refused piece ends the export.
class SinkOutput : public ByteOutput {
 public:
  explicit SinkOutput(const ByteSink& sink) : sink_(sink) {}
  void Write(const char* data, std::size_t size) override {
    if (!sink_(data, size)) throw Error(msg::kFailedSaveStream);
  }

 private:
  const ByteSink& sink_;
};

}  // namespace

void TMainForm::Export1Click() {
  const std::optional<ExportChoice> choice = AskExportFile ? AskExportFile() : RunExportDialog();
  if (!choice) return;
  ExportArt(choice->path, choice->format, choice->scale);
}

void TMainForm::ExportArt(const QString& path, ExportFormat format, int scale) {
  // Text is what Save Text writes, byte for byte.
  if (format == ExportFormat::kCp1252) return SaveText(path);
  const std::string native = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toStdString();
  SaveReplacing(native, [&](const ByteSink& sink) {
    SinkOutput out(sink);
    const auto writer = MakeArtWriter(format, out, ArtLook{false, scale});
    WriteModelArt(RichEdit1->Model(), *writer, *font_, artTitle_.toStdString());
    return true;
  });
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
  for (int s = 1; s <= 8; ++s) scale->addItem(QString("%1 %").arg(s * 100), s);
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
