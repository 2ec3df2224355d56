// The base of the program's three windows: an independent top-level window with the dialog
// font, placed in the middle of the primary screen the first time it is shown, that reports
// when it becomes the program's active window and gives Enter and Escape to its default and
// cancel buttons before the focused control sees them.
#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QSize>
#include <functional>
#include <optional>

class QAbstractButton;
class QWindow;

namespace gw {

class TForm : public QMainWindow {
  Q_OBJECT

 public:
  enum class Border {
    Sizeable,  // resizable, with minimize and maximize boxes
    Dialog,    // fixed size, a close box as the only caption button
  };

  TForm(const QString& caption, Border border);

  // Where the components sit: everything below the menu bar.
  QWidget* Client() const { return client_; }

  // A dialog frame's fixed client size.
  void SetClientSize(int width, int height);
  // A sizeable window's outer size, frame included where the window system reports one.
  void SetOuterSize(int width, int height);

  // The outer size (frame included), what the layout rules and the placement work on. The
  // frame is the one the window system reports at this moment (none before the window is
  // first shown, and none on an X server without a window manager).
  QSize OuterSize() const;
  int OuterWidth() const { return OuterSize().width(); }
  int OuterHeight() const { return OuterSize().height(); }

  // Shows the window without blocking the others and brings it to the front, out of the
  // minimised state too.
  void ShowAndRaise();

  // Enter presses the default button (or the cancel button while that has the focus);
  // Escape presses the cancel button. Call once every control exists.
  void SetKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton);

  // Runs when the window becomes the program's active window coming from another of the
  // program's windows (not when the user comes back from another application).
  std::function<void()> OnActivate;
  // Runs when the frame around the window changes (typically once, when a window manager has
  // framed the window after its first show) and the outer size changed with it, while the
  // client size stayed.
  std::function<void()> OnFrameChanged;

  void setVisible(bool visible) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMargins Frame() const;
  void PlaceOnScreen();
  void FrameMaybeChanged();
  void FocusWindowChanged(QWindow* window);

  QWidget* client_;
  bool placed_ = false;
  // Where the first placement put the window (its outer top left), until the frame is known.
  std::optional<QPoint> placedAt_;
  // The designed outer size of a sizeable window, kept until the window has been fitted to it
  // with the frame known, or resized by anyone else; and the client size last asked for it.
  QSize designedOuter_;
  QSize askedClient_;
  QMargins frame_;
  QAbstractButton* defaultButton_ = nullptr;
  QAbstractButton* cancelButton_ = nullptr;
  // The program's active window before the present one; windows of other programs are not seen.
  QPointer<QWindow> lastActive_;
};

// Window placement for a window of outer size `window` on a screen of size `screen`: the
// middle, divided toward zero, never above or left of the screen's corner.
QPoint CentredPosition(QSize screen, QSize window);

}  // namespace gw
