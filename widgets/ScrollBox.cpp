/*
 * Draws a picture at its own size or scaled, and scrolls a single child widget over a viewport.
 * The image control resizes itself when its picture or shown size changes and does the scaling
 * later, while painting. The scroll box does not watch its child: after a size change the caller
 * runs UpdateScrollRange, which sets the bar ranges and then moves the child to match.
 */
#include "widgets/ScrollBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace gw {

TImage::TImage(QWidget* parent) : QWidget(parent) { resize(17, 17); }

// The shown size outlives the old picture, so scaled_ must be dropped here: paintEvent compares
// only sizes and would go on drawing the previous picture.
void TImage::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  scaled_ = QImage();
  TakeSize();
}

void TImage::SetShownSize(QSize size) {
  if (size == shown_) return;
  shown_ = size.isEmpty() ? QSize() : size;
  scaled_ = QImage();
  TakeSize();
}

void TImage::TakeSize() {
  if (!shown_.isEmpty())
    resize(shown_);
  else if (picture_.width() > 0 && picture_.height() > 0)
    resize(picture_.size());
  // Resizing to the present size does nothing, so a new picture of equal size depends on this
  // repaint.
  update();
}

void TImage::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  if (shown_.isEmpty() || shown_ == picture_.size()) {
    const QRect area = event->rect() & picture_.rect();
    painter.drawImage(area.topLeft(), picture_, area);
    return;
  }
  if (scaled_.size() != shown_) {
    // Smooth when making smaller, so a photo keeps its detail; enlarged, each pixel stays a
    // sharp square, as the picture's own pixels are meant to be seen.
    const bool smaller = shown_.width() < picture_.width();
    scaled_ =
        picture_.scaled(shown_, Qt::IgnoreAspectRatio, smaller ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  const QRect area = event->rect() & scaled_.rect();
  painter.drawImage(area.topLeft(), scaled_, area);
}

// The smaller ratio decides: 4000 x 3000 in 800 x 500 uses 500/3000 and gives 667 x 500. The clamp
// keeps a thin side at 1 when it rounds to 0.
QSize FitSize(QSize picture, QSize area) {
  if (picture.isEmpty() || area.isEmpty()) return {};
  const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
  return {std::clamp(int(std::lround(picture.width() * scale)), 1, area.width()),
          std::clamp(int(std::lround(picture.height() * scale)), 1, area.height())};
}

TScrollBox::TScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Window);
}

void TScrollBox::SetChild(QWidget* child) {
  child_ = child;
  child_->setParent(viewport());
  UpdateScrollRange();
}

void TScrollBox::SetChildPosition(QPoint position) {
  position_ = position;
  UpdateScrollRange();
}

void TScrollBox::UpdateScrollRange() {
  if (!child_) return;
  // The area to reach is everything from the origin to the child's far edges.
  const QSize extent(std::max(0, position_.x() + child_->width()), std::max(0, position_.y() + child_->height()));
  const QSize full = maximumViewportSize();
  const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  bool needH = extent.width() > full.width();
  bool needV = extent.height() > full.height();
  // One bar takes room from the other direction and may make the second necessary. With 200 x 100
  // available, bars of 15 and an extent of 190 x 120, the vertical bar leaves a width of 185, so
  // both appear and the ranges end at 5 and 35.
  if (needH && !needV) needV = extent.height() > full.height() - barWidth;
  if (needV && !needH) needH = extent.width() > full.width() - barWidth;
  const QSize visible(full.width() - (needV ? barWidth : 0), full.height() - (needH ? barWidth : 0));
  horizontalScrollBar()->setRange(0, std::max(0, extent.width() - visible.width()));
  horizontalScrollBar()->setPageStep(std::max(1, visible.width()));
  verticalScrollBar()->setRange(0, std::max(0, extent.height() - visible.height()));
  verticalScrollBar()->setPageStep(std::max(1, visible.height()));
  PlaceChild();
}

void TScrollBox::PlaceChild() {
  if (!child_) return;
  child_->move(position_ - QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
  // Setting a new parent hides a widget, so the child has to be shown again.
  child_->show();
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void TScrollBox::scrollContentsBy(int, int) { PlaceChild(); }

}  // namespace gw
