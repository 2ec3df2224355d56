#include "app/PictureDialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/PictureImage.h"
#include "picture/PictureFile.h"

namespace gw {

// Paints a picture shrunk to fit with its proportions kept, centred, or "(None)"; a
// double-click asks for the larger view.
class TPreviewPane : public QWidget {
 public:
  TPreviewPane(QWidget* parent, std::function<void()> open) : QWidget(parent), open_(std::move(open)) {
    setMinimumSize(160, 160);
  }
  void SetImage(const QImage& image) {
    image_ = image;
    scaled_ = QImage();
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect area = rect().adjusted(2, 2, -2, -2);
    if (image_.isNull()) {
      painter.setPen(palette().color(QPalette::Text));
      painter.drawText(area, Qt::AlignCenter, "(None)");
      return;
    }
    if (scaled_.isNull() || (scaled_.width() != area.width() && scaled_.height() != area.height())) {
      scaled_ = image_.width() <= area.width() && image_.height() <= area.height()
                    ? image_
                    : image_.scaled(area.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const QPoint at =
        area.topLeft() + QPoint((area.width() - scaled_.width()) / 2, (area.height() - scaled_.height()) / 2);
    painter.drawImage(at, scaled_);
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    if (!image_.isNull()) open_();
  }

 private:
  std::function<void()> open_;
  QImage image_;
  QImage scaled_;
};

QIcon TNameTypedIcons::icon(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::icon(info);
  const QMimeType type = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(type.iconName(), QFileIconProvider::icon(QAbstractFileIconProvider::File));
}

QString TNameTypedIcons::type(const QFileInfo& info) const {
  if (!info.isFile()) return QFileIconProvider::type(info);
  const QMimeType type = mimeTypes_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

TFileDialog::TFileDialog(QWidget* parent) : QFileDialog(parent) { setIconProvider(&icons_); }

void TFileDialog::showEvent(QShowEvent* event) {
  // The detail view's size, type and date columns fit what they show (they were cut short),
  // once each folder's listing is complete: fitted on every row the listing adds, the dialog
  // was slow to open large folders. The name column takes the rest.
  auto* details = findChild<QTreeView*>("treeView");
  auto* files = findChild<QFileSystemModel*>();
  if (!fitted_ && details && files) {
    fitted_ = true;
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const auto fit = [details] {
      for (int column = 1; column < details->header()->count(); ++column) details->resizeColumnToContents(column);
    };
    connect(files, &QFileSystemModel::directoryLoaded, details, fit);
    fit();
    resize(std::max(width(), kOpeningWidth), height());
  }
  QFileDialog::showEvent(event);
}

void TFileDialog::done(int result) {
  for (QCompleter* completer : findChildren<QCompleter*>()) {
    completer->popup()->hide();
    // A folder read after this point finds no pending prefix to complete.
    completer->setCompletionPrefix(QString());
  }
  QFileDialog::done(result);
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : TFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::HideNameFilterDetails);
  setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name is taken as it is, whether or not such a file exists; the load says so.
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(QString("Bitmap, JPEG, PNG or WebP (%1)").arg(QString::fromStdString(PictureNamePatterns())));
  setDefaultSuffix("bmp");

  auto* side = new QWidget(this);
  auto* column = new QVBoxLayout(side);
  column->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  pictureLabel_ = new QLabel("Picture:", side);
  previewButton_ = new QToolButton(side);
  previewButton_->setToolTip("Preview");
  previewButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  previewButton_->setEnabled(false);
  top->addWidget(pictureLabel_, 1);
  top->addWidget(previewButton_);
  column->addLayout(top);
  pane_ = new TPreviewPane(side, [this] { OpenPreviewWindow(); });
  column->addWidget(pane_, 1);
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);

  connect(previewButton_, &QToolButton::clicked, this, &TOpenPictureDialog::OpenPreviewWindow);
  // The preview follows the file the list holds as current and the name in the name field,
  // however either got there: a click, typing, or the dialog reopening on the last name.
  connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
  nameEdit_ = findChild<QLineEdit*>("fileNameEdit");
  if (nameEdit_)
    connect(nameEdit_, &QLineEdit::textChanged, this, [this](const QString& name) { ShowPreview(TypedFile(name)); });
}

QString TOpenPictureDialog::TypedFile(const QString& name) const {
  if (name.isEmpty()) return QString();
  const QString path = QFileInfo(name).isAbsolute() ? name : directory().filePath(name);
  if (QFileInfo(path).suffix().isEmpty() && !QFileInfo(path).isFile()) return path + "." + defaultSuffix();
  return path;
}

std::optional<QString> TOpenPictureDialog::Execute() {
  if (!lastName_.isEmpty()) selectFile(lastName_);
  ShowPreview(nameEdit_ ? TypedFile(nameEdit_->text()) : QString());
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;
  lastName_ = selectedFiles().first();
  return lastName_;
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
  if (path == previewPath_ && !path.isEmpty()) return;
  previewPath_ = path;
  image_ = QImage();
  if (!path.isEmpty() && QFileInfo(path).isFile()) {
    try {
      auto picture = std::make_shared<TPicture>();
      LoadPictureFile(*picture, QFile::encodeName(path).toStdString());
      image_ = PictureImage(std::move(picture));
    } catch (const std::exception&) {
      // A file that cannot be read shows as no picture; choosing it reports why.
      image_ = QImage();
    }
  }
  pictureLabel_->setText(image_.isNull()
                             ? QString("Picture:")
                             : QString("Picture:") + QString::asprintf(" (%dx%d)", image_.width(), image_.height()));
  previewButton_->setEnabled(!image_.isNull());
  pane_->SetImage(image_);
}

QString TOpenPictureDialog::PictureLabelText() const { return pictureLabel_->text(); }

void TOpenPictureDialog::OpenPreviewWindow() {
  if (image_.isNull()) return;
  QDialog window(this);
  window.setWindowTitle("Preview");
  auto* label = new QLabel(&window);
  const QSize room = QGuiApplication::primaryScreen()->availableSize() * 3 / 4;
  const QImage shown = image_.width() <= room.width() && image_.height() <= room.height()
                           ? image_
                           : image_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  label->setPixmap(QPixmap::fromImage(shown));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  // Escape rejects a dialog, which closes the window.
  window.exec();
}

}  // namespace gw
