// The open-picture dialog: a file dialog with a preview pane beside the list. The pane shows
// the selected picture scaled to fit with its proportions kept, its size above it, "(None)"
// for a file that cannot be shown, and a button that opens a larger view in a window of its
// own. The file name chosen last is offered again the next time.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QImage>
#include <QMimeDatabase>
#include <optional>

#include "picture/Picture.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace gw {

class TPreviewPane;

// Files told apart by their names alone. Qt's own provider reads a file's first bytes to type
// it, on the user-interface thread, and some files never answer a read (/proc/kmsg, for
// one): a folder holding one froze the whole program.
class TNameTypedIcons : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  QMimeDatabase mimeTypes_;
};

// The program's file dialog: name completion never outlives it. The completion list of a
// typed path may come only once the folder has been read, after the dialog was accepted, and
// would then float over the main window and swallow the next click. Its files are typed by
// their names.
class TFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit TFileDialog(QWidget* parent);
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Wide enough for a name beside the size, type and date columns.
  static constexpr int kOpeningWidth = 900;
  TNameTypedIcons icons_;
  bool fitted_ = false;
};

class TOpenPictureDialog : public TFileDialog {
  Q_OBJECT

 public:
  explicit TOpenPictureDialog(QWidget* parent);

  // Shows the dialog modally; the chosen file's full name, or nothing when cancelled.
  std::optional<QString> Execute();

  // Shows `path` in the preview pane (what selecting it in the list or typing its name does).
  void ShowPreview(const QString& path);
  // The file that a typed name stands for: in the dialog's folder unless absolute, with the
  // default extension where the name has none and names no file as it is.
  QString TypedFile(const QString& name) const;
  QString PictureLabelText() const;
  bool PreviewShown() const { return !image_.isNull(); }
  // The larger view, modal; Escape closes it.
  void OpenPreviewWindow();

 private:
  QImage image_;  // keeps the previewed picture alive
  QLabel* pictureLabel_;
  TPreviewPane* pane_;
  QToolButton* previewButton_;
  QString lastName_;
  QString previewPath_;
  QLineEdit* nameEdit_ = nullptr;
};

}  // namespace gw
