// A splitter bar that resizes the left-aligned control before it. A drag shows a hatched
// line where the bar would go and changes sizes only when the button is released; Escape ends
// the drag with nothing changed. A new size of MinSize or less closes the control (width 0).
#pragma once

#include <QWidget>
#include <functional>

namespace gw {

class TSplitter : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMinSize = 30;
  static constexpr int kWidth = 3;

  // `control` is the left-aligned sibling whose width the bar sets through `resizeControl`.
  TSplitter(QWidget* parent, QWidget* control, std::function<void(int)> resizeControl);

  // Runs when a drag ends, by release or by Escape.
  std::function<void()> OnMoved;

  // The control's width a drag to `proposed` gives: at least MinSize and at most what leaves
  // MinSize to the right of the bar, then 0 when that is MinSize or less.
  int SplitSize(int proposed) const;

  bool Dragging() const { return dragging_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EndDrag(bool apply);
  void ShowLine(int size);

  QWidget* control_;
  std::function<void(int)> resizeControl_;
  QWidget* line_;
  bool dragging_ = false;
  int startX_ = 0;
  int startSize_ = 0;
  int newSize_ = 0;
};

}  // namespace gw
