// The text pane's zoom: the keys and the wheel that change it, and the drawing of the text
// where its cells are too narrow for letters. A conversion writes a character per pixel, so
// its art is thousands of columns wide; zoomed out, the whole of it can be seen at once.
//
// Wherever a cell is a few pixels wide or more, the pane draws glyphs rasterised at the size
// shown (TextPanePaint.cpp). Below that, the cell renderer draws the view as if the text were
// resampled with a box filter (render/ResampledCells.h).
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/TextPane.h"

namespace gw {

namespace {

// How long a new zoom stays shown in the pane, in milliseconds.
constexpr int kBadgeTime = 1200;

int ClampToInt(double v) { return int(std::clamp<double>(v, INT_MIN, INT_MAX)); }

}  // namespace

double TextPane::MinZoom() const {
  // The widest line with the cell to spare after it, as the horizontal scroll bar counts it.
  // The viewport as it is without scroll bars, which the whole text in view does not need.
  const QSize view = maximumViewportSize();
  const double fit = std::min(double(view.width()) / (double(model_.WidestLine() + 1) * advance_),
                              double(view.height()) / (double(model_.LineCount()) * lineHeight_));
  // Art that fits at 100 % is not made smaller; a pane too small to show anything still gets
  // a zoom that can be drawn.
  return std::clamp(fit, 1e-6, 1.0);
}

void TextPane::SetZoom(double zoom, QPoint anchor) {
  Settle();
  zoom = std::clamp(zoom, std::min(MinZoom(), zoom_), kMaxZoom);
  if (zoom == zoom_) return;
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  const double x = h->value() + anchor.x() / zoom_;
  const double line = v->value() + anchor.y() / (lineHeight_ * zoom_);
  zoom_ = zoom;
  UpdateScrollBars();
  h->setValue(ClampToInt(std::round(x - anchor.x() / zoom_)));
  v->setValue(ClampToInt(std::round(line - anchor.y() / (lineHeight_ * zoom_))));
  zoomShown_.start(kBadgeTime, this);
  viewport()->update();
}

QPoint TextPane::ZoomAnchor() {
  const TextPlace caret = model_.PlaceOf(model_.Caret());
  const QRect cell =
      CharacterRect(caret.line, std::min<std::int64_t>(caret.column, model_.LineText(caret.line).size()));
  return viewport()->rect().contains(cell.topLeft()) ? cell.topLeft() : viewport()->rect().center();
}

void TextPane::StepZoom(int steps, QPoint anchor) {
  // The steps are the powers of the square root of 2; from between two, the next one over.
  const double at = std::log2(zoom_) * 2;
  const double step = steps > 0 ? std::floor(at + 1e-6) + steps : std::ceil(at - 1e-6) + steps;
  double zoom = std::exp2(step / 2);
  // Never below the least zoom, and never in when asked for out (the least zoom grows with
  // the pane, so the current one may lie below it).
  if (steps < 0) zoom = std::min(zoom_, std::max(zoom, MinZoom()));
  SetZoom(zoom, anchor);
}

void TextPane::ZoomIn() { StepZoom(1, ZoomAnchor()); }

void TextPane::ZoomOut() { StepZoom(-1, ZoomAnchor()); }

void TextPane::ZoomReset() { SetZoom(1.0, ZoomAnchor()); }

int TextPane::ZoomKey(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (mods != Qt::ControlModifier) return 0;
  switch (e->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // the plus key without Shift, on most layouts
      return 1;
    case Qt::Key_Minus:
      return -1;
    case Qt::Key_0:
      return 2;
    default:
      return 0;
  }
}

void TextPane::wheelEvent(QWheelEvent* e) {
  if (!(e->modifiers() & Qt::ControlModifier)) {
    wheelZoom_ = 0;
    return QAbstractScrollArea::wheelEvent(e);
  }
  e->accept();
  // Fine-grained wheels send fractions of a notch; a step is taken per whole notch.
  wheelZoom_ += e->angleDelta().y();
  for (; wheelZoom_ >= 120; wheelZoom_ -= 120) StepZoom(1, e->position().toPoint());
  for (; wheelZoom_ <= -120; wheelZoom_ += 120) StepZoom(-1, e->position().toPoint());
}

void TextPane::PaintZoomBadge(const QRect& area) {
  if (!zoomShown_.isActive()) return;
  const QString text = QString::number(std::lround(zoom_ * 100)) + " %";
  QPainter p(&frame_);
  p.setClipRect(area);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font = this->font();
  if (font.pointSizeF() > 0)
    font.setPointSizeF(font.pointSizeF() * 1.5);
  else
    font.setPixelSize(font.pixelSize() * 3 / 2);
  font.setBold(true);
  p.setFont(font);
  const QFontMetrics metrics(font);
  const QSize size(metrics.horizontalAdvance(text) + 24, metrics.height() + 12);
  const QRect box(QPoint(viewport()->width() - size.width() - 10, 10), size);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 160));
  p.drawRoundedRect(box, 8, 8);
  p.setPen(Qt::white);
  p.drawText(box, Qt::AlignCenter, text);
}

const InkShares& TextPane::Shares() {
  if (!inkShares_) inkShares_ = MeasureInkShares(measured_, advance_, lineHeight_, ascent_);
  return *inkShares_;
}

void TextPane::PaintZoomed(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  DrawResampledCells(FrameTarget(), PixelRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, Shares(),
                     Geometry(scale), PaneColours(), model_.LineCount(),
                     [&](std::int64_t line) { return LineCells(line, selStart, selEnd); });
}

}  // namespace gw
