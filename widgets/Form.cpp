#include "widgets/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "widgets/UiFont.h"

namespace gw {

QPoint CentredPosition(QSize screen, QSize window) {
  const int left = (screen.width() - window.width()) / 2;
  const int top = (screen.height() - window.height()) / 2;
  return QPoint(left < 0 ? 0 : left, top < 0 ? 0 : top);
}

TForm::TForm(const QString& caption, Border border) : client_(new QWidget) {
  setWindowTitle(caption);
  setFont(UiFont());
  setCentralWidget(client_);
  if (border == Border::Dialog) {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Closing a dialog window only hides it; the main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
  }
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TForm::FocusWindowChanged);
}

void TForm::SetClientSize(int width, int height) { setFixedSize(width, height); }

void TForm::SetOuterSize(int width, int height) {
  designedOuter_ = QSize(width, height);
  const QMargins frame = Frame();
  askedClient_ = designedOuter_.shrunkBy(frame);
  resize(askedClient_);
}

QMargins TForm::Frame() const {
  // Asked of the window system each time: it learns the frame only after the window is shown,
  // and reports no event of its own when it does.
  return windowHandle() && isVisible() ? windowHandle()->frameMargins() : QMargins();
}

QSize TForm::OuterSize() const { return size().grownBy(Frame()); }

void TForm::ShowAndRaise() {
  // Brought to the front means seen: showing and raising leave a minimised window where it is.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TForm::SetKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton) {
  defaultButton_ = defaultButton;
  cancelButton_ = cancelButton;
  // Drawn as the default button too, so the look says what Enter does.
  if (auto* push = qobject_cast<QPushButton*>(defaultButton)) push->setDefault(true);
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TForm::setVisible(bool visible) {
  if (visible && !placed_) {
    placed_ = true;
    PlaceOnScreen();
  }
  QMainWindow::setVisible(visible);
}

namespace {

// The frame that a window of the program is likely to get before the window manager has said:
// the one it gave another window of the program, if any.
QMargins LikelyFrame(const QWindow* except) {
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window == except || !window->isVisible() || window->type() == Qt::Popup || window->type() == Qt::ToolTip)
      continue;
    const QMargins frame = window->frameMargins();
    if (!frame.isNull()) return frame;
  }
  return QMargins();
}

}  // namespace

void TForm::PlaceOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = designedOuter_.isValid() ? designedOuter_ : size().grownBy(LikelyFrame(windowHandle()));
  placedAt_ = area.topLeft() + CentredPosition(area.size(), outer);
  move(*placedAt_);
}

bool TForm::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  switch (event->type()) {
    case QEvent::Resize:
      // Any size but the one asked for the designed outer size is the user's (or a test's) to keep.
      if (designedOuter_.isValid() && size() != askedClient_) designedOuter_ = QSize();
      FrameMaybeChanged();
      break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::WindowActivate:
      FrameMaybeChanged();
      break;
    default:
      break;
  }
  return handled;
}

void TForm::FrameMaybeChanged() {
  const QMargins frame = Frame();
  if (frame == frame_ || !isVisible()) return;
  frame_ = frame;
  if (frame.isNull()) return;
  // A window manager frames the window only once it is on the screen: the outer size and the
  // placement were decided without the frame, and are decided again now that it is known.
  if (placedAt_) {
    // The frame may be reported before or after the window manager has moved the client area
    // into it; either way the window is still where it was placed.
    const QPoint client = geometry().topLeft();
    const bool untouched = client == *placedAt_ || client - QPoint(frame.left(), frame.top()) == *placedAt_;
    const QSize outer = designedOuter_.isValid() ? designedOuter_ : size().grownBy(frame);
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    placedAt_.reset();
    if (untouched && area.isValid()) move(area.topLeft() + CentredPosition(area.size(), outer));
  }
  if (designedOuter_.isValid()) {
    askedClient_ = designedOuter_.shrunkBy(frame);
    designedOuter_ = QSize();
    if (size() != askedClient_) {
      resize(askedClient_);  // the resize event applies the layout rule
      return;
    }
  }
  if (OnFrameChanged) OnFrameChanged();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && defaultButton_) {
      QAbstractButton* button =
          cancelButton_ && QApplication::focusWidget() == cancelButton_ ? cancelButton_ : defaultButton_;
      if (button->isEnabled()) button->click();
      return true;
    }
    if (key->key() == Qt::Key_Escape && plain && cancelButton_) {
      if (cancelButton_->isEnabled()) cancelButton_->click();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm::FocusWindowChanged(QWindow* window) {
  // Leaving for another application reports no window; pop-up menus and tips are not the
  // program's active window either.
  if (!window || window->type() == Qt::Popup || window->type() == Qt::ToolTip) return;
  QWindow* mine = windowHandle();
  const bool fromElsewhere = lastActive_ != mine;
  lastActive_ = window;
  if (window == mine && fromElsewhere && OnActivate) OnActivate();
}

}  // namespace gw
