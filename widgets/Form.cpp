#include "widgets/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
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
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  resize(width - frame.left() - frame.right(), height - frame.top() - frame.bottom());
}

void TForm::ShowAndRaise() {
  show();
  raise();
  activateWindow();
}

void TForm::SetKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton) {
  defaultButton_ = defaultButton;
  cancelButton_ = cancelButton;
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TForm::setVisible(bool visible) {
  if (visible && !placed_) {
    placed_ = true;
    PlaceOnScreen();
  }
  QMainWindow::setVisible(visible);
  if (visible && designedOuter_.isValid()) {
    // A window manager adds its frame only once the window is on the screen; the designed
    // outer size includes it.
    QTimer::singleShot(0, this, &TForm::FitFrameToOuterSize);
  }
}

void TForm::PlaceOnScreen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize outer = designedOuter_.isValid() ? designedOuter_ : frameGeometry().size();
  move(area.topLeft() + CentredPosition(area.size(), outer));
}

void TForm::FitFrameToOuterSize() {
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.isEmpty() || frameGeometry().size() != designedOuter_ + frame) return;
  resize(designedOuter_ - frame);
  designedOuter_ = QSize();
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
