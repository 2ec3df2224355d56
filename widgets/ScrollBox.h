// The picture pane: a scroll box with a sunken border whose one child is placed at a position
// of the program's choosing, with scroll bars that appear by themselves when the child reaches
// beyond the visible area; and the image control that shows a picture at its own size.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

namespace gw {

// Shows a picture at its own size at the top left. Taking a picture with a width and a
// height above 0 makes the control take the picture's size; an empty picture shows nothing
// and leaves the size as it was.
class TImage : public QWidget {
  Q_OBJECT

 public:
  explicit TImage(QWidget* parent = nullptr);
  void SetPicture(QImage picture);
  const QImage& Picture() const { return picture_; }
  // Shows the picture scaled to `size` (the caller keeps its proportions), the control taking
  // that size; an empty size shows it at its own size again.
  void SetShownSize(QSize size);
  QSize ShownSize() const { return shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The shown size where one is set, else the picture's own (an empty picture keeps the size).
  void TakeSize();

  QImage picture_;
  QSize shown_;
  // The picture at the shown size, made at the first paint that needs it: a photo of many
  // megapixels is scaled once per size, not on every paint.
  QImage scaled_;
};

// The largest size of `picture`'s proportions that fits in `area` (at least 1 x 1); empty
// for an empty picture or area.
QSize FitSize(QSize picture, QSize area);

class TScrollBox : public QAbstractScrollArea {
  Q_OBJECT

 public:
  explicit TScrollBox(QWidget* parent = nullptr);

  // The child, shown inside the scrolled area.
  void SetChild(QWidget* child);
  // Where the child's top left corner sits with the scroll bars at their start.
  void SetChildPosition(QPoint position);
  QPoint ChildPosition() const { return position_; }

  // Call when the child's size changed.
  void UpdateScrollRange();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PlaceChild();

  QWidget* child_ = nullptr;
  QPoint position_;
};

}  // namespace gw
