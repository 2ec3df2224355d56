/*
 * Turns a mouse drag into at most one width change. A press records the starting position and
 * width and grabs the keyboard, so that Escape reaches the bar; moves update only newSize_ and the
 * line; release and Escape both finish in EndDrag. The bar needs a parent, whose width sets the
 * upper limit.
 */
#include "widgets/Splitter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace gw {

namespace {

// The hatched line shown where the bar would go while it is dragged.
class DragLine : public QWidget {
 public:
  explicit DragLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
  }
};

}  // namespace

TSplitter::TSplitter(QWidget* parent, QWidget* control, std::function<void(int)> resizeControl)
    : QWidget(parent), control_(control), resizeControl_(std::move(resizeControl)), line_(new DragLine(parent)) {
  resize(kWidth, height());
  setCursor(Qt::SplitHCursor);
}

// In a parent 400 wide the maximum is 400 - 3 - 30 = 367: 500 gives 367, 31 stays 31, and 10 is
// raised to 30 and so becomes 0. A parent too narrow for both minimums gives 0.
int TSplitter::SplitSize(int proposed) const {
  const int maxSize = parentWidget()->width() - kWidth - kMinSize;
  int size = proposed;
  if (size < kMinSize)
    size = kMinSize;
  else if (size > maxSize)
    size = maxSize;
  return size <= kMinSize ? 0 : size;
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragging_) return;
  dragging_ = true;
  startX_ = event->globalPosition().toPoint().x();
  startSize_ = control_->width();
  newSize_ = startSize_;
  grabKeyboard();
  ShowLine(newSize_);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  newSize_ = SplitSize(startSize_ + event->globalPosition().toPoint().x() - startX_);
  ShowLine(newSize_);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  newSize_ = SplitSize(startSize_ + event->globalPosition().toPoint().x() - startX_);
  EndDrag(true);
}

void TSplitter::keyPressEvent(QKeyEvent* event) {
  if (dragging_ && event->key() == Qt::Key_Escape) {
    EndDrag(false);
    return;
  }
  QWidget::keyPressEvent(event);
}

void TSplitter::EndDrag(bool apply) {
  dragging_ = false;
  releaseKeyboard();
  line_->hide();
  // The drag state and keyboard grab are already cleared, so both callbacks see a finished drag;
  // an unchanged width skips the first one.
  if (apply && newSize_ != control_->width()) resizeControl_(newSize_);
  if (OnMoved) OnMoved();
}

void TSplitter::ShowLine(int size) {
  line_->setGeometry(control_->x() + size, y(), kWidth, height());
  line_->show();
  line_->raise();
}

}  // namespace gw
