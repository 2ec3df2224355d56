// The text pane's drawing and scrolling: a frame of the viewport's size is filled with only
// the rows and columns in view, every glyph painted in its character's colour from one
// alpha mask per character.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/TextPane.h"

namespace gw {

namespace {

int ClampToInt(std::int64_t v) { return int(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

QRgb Blend(QRgb under, QRgb over, int alpha) {
  auto mix = [alpha](int a, int b) { return (a * (255 - alpha) + b * alpha + 127) / 255; };
  return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)), mix(qBlue(under), qBlue(over)));
}

}  // namespace

int TextPane::FullRows() const {
  if (zoom_ == 1.0) return std::max(1, viewport()->height() / lineHeight_);
  return ClampToInt(std::max<std::int64_t>(1, std::int64_t(viewport()->height() / (lineHeight_ * zoom_))));
}

int TextPane::ContentWidth() const {
  return zoom_ == 1.0 ? viewport()->width() : ClampToInt(std::int64_t(viewport()->width() / zoom_));
}

void TextPane::Schedule() {
  if (pending_) return;
  pending_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Settle(); }, Qt::QueuedConnection);
}

void TextPane::Settle() {
  if (!pending_) return;
  pending_ = false;
  UpdateScrollBars();
  if (revealPending_) Reveal(model_.Caret());
  viewport()->update();
}

void TextPane::UpdateScrollBars() {
  const std::int64_t rows = model_.LineCount();
  verticalScrollBar()->setRange(0, ClampToInt(rows - FullRows()));
  verticalScrollBar()->setPageStep(FullRows());
  // A step of the wheel or an arrow moves the text by about as far on the screen at any zoom.
  verticalScrollBar()->setSingleStep(std::max(1, int(1 / zoom_)));
  // One cell to spare after the widest line, for the caret and a selected line break.
  const std::int64_t width = (model_.WidestLine() + 1) * advance_;
  horizontalScrollBar()->setRange(0, ClampToInt(width - ContentWidth()));
  horizontalScrollBar()->setPageStep(ContentWidth());
  horizontalScrollBar()->setSingleStep(std::max(1, int(advance_ / zoom_)));
}

void TextPane::Reveal(std::int64_t position) {
  revealPending_ = false;
  const TextPlace place = model_.PlaceOf(position);
  QScrollBar* v = verticalScrollBar();
  if (place.line < v->value()) v->setValue(ClampToInt(place.line));
  if (place.line >= v->value() + FullRows()) v->setValue(ClampToInt(place.line - FullRows() + 1));
  QScrollBar* h = horizontalScrollBar();
  const std::int64_t x =
      model_.DisplayColumn(place.line, std::min<std::int64_t>(place.column, model_.LineText(place.line).size())) *
      advance_;
  if (x < h->value()) h->setValue(ClampToInt(x));
  if (x + advance_ > h->value() + ContentWidth()) h->setValue(ClampToInt(x + advance_ - ContentWidth()));
}

QRect TextPane::CharacterRect(std::int64_t line, std::int64_t column) {
  Settle();
  const std::int64_t x = model_.DisplayColumn(line, column) * advance_ - horizontalScrollBar()->value();
  const std::int64_t y = (line - verticalScrollBar()->value()) * lineHeight_;
  if (zoom_ == 1.0) return QRect(ClampToInt(x), ClampToInt(y), advance_, lineHeight_);
  // The pixels whose centres lie in the scaled cell, and at least one.
  auto edge = [this](std::int64_t v) { return ClampToInt(std::int64_t(std::floor(double(v) * zoom_ + 0.5))); };
  const int left = edge(x), top = edge(y);
  return QRect(left, top, std::max(1, edge(x + advance_) - left), std::max(1, edge(y + lineHeight_) - top));
}

void TextPane::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

void TextPane::scrollContentsBy(int, int) { viewport()->update(); }

void TextPane::DrawGlyph(QImage& frame, const QRect& area, int x, int top, std::uint8_t byte, QRgb colour) const {
  const Mask& m = masks_[byte];
  const int x0 = x + m.left, y0 = top + ascent_ - m.top;
  const int fromY = std::max(area.top(), y0), toY = std::min(area.bottom() + 1, y0 + m.alpha.height());
  const int fromX = std::max(area.left(), x0), toX = std::min(area.right() + 1, x0 + m.alpha.width());
  for (int py = fromY; py < toY; ++py) {
    const uchar* alpha = m.alpha.constScanLine(py - y0);
    auto* out = reinterpret_cast<QRgb*>(frame.scanLine(py));
    for (int px = fromX; px < toX; ++px) {
      const int a = alpha[px - x0];
      if (a == 255)
        out[px] = colour;
      else if (a)
        out[px] = Blend(out[px], colour, a);
    }
  }
}

void TextPane::PaintRow(QImage& frame, const QRect& area, std::int64_t line, int top, std::int64_t selStart,
                        std::int64_t selEnd) const {
  const std::string_view text = model_.LineText(line);
  const std::uint8_t* colours = model_.LineColours(line);
  const std::int64_t length = std::int64_t(text.size());
  const std::int64_t scroll = horizontalScrollBar()->value();
  const QRgb highlight = palette().color(QPalette::Highlight).rgb();
  const QRgb highlightText = palette().color(QPalette::HighlightedText).rgb();

  // The selected columns of this line; a selected line break shows as one more cell.
  const std::int64_t start = model_.LineStart(line);
  const std::int64_t from = std::clamp<std::int64_t>(selStart - start, 0, length + 2);
  const std::int64_t to = std::clamp<std::int64_t>(selEnd - start, 0, length + 2);
  const bool breakSelected = to > length && from <= length && line + 1 < model_.LineCount();
  if (to > from) {
    const std::int64_t left = model_.DisplayColumn(line, from) * advance_ - scroll;
    const std::int64_t right =
        (model_.DisplayColumn(line, std::min(to, length)) + (breakSelected ? 1 : 0)) * advance_ - scroll;
    const QRect band =
        QRect(QPoint(ClampToInt(std::max<std::int64_t>(left, area.left())), top),
              QPoint(ClampToInt(std::min<std::int64_t>(right - 1, area.right())), top + lineHeight_ - 1)) &
        area;
    for (int py = band.top(); py <= band.bottom(); ++py)
      std::fill_n(reinterpret_cast<QRgb*>(frame.scanLine(py)) + band.left(), band.width(), highlight);
  }

  // One cell to each side of the area, as a glyph's ink may reach into its neighbours.
  const std::int64_t firstCell = (scroll + area.left()) / advance_ - 1;
  const std::int64_t endCell = (scroll + area.right()) / advance_ + 2;
  auto draw = [&](std::int64_t column, std::int64_t cell) {
    const auto byte = std::uint8_t(text[std::size_t(column)]);
    QRgb colour = column >= from && column < to ? highlightText : qRgb(0, 0, 0);
    if (colour != highlightText && colours) {
      const std::uint8_t* c = colours + column * 3;
      colour = qRgb(c[0], c[1], c[2]);
    }
    DrawGlyph(frame, area, ClampToInt(cell * advance_ - scroll), top, byte, colour);
  };
  model_.ForEachCell(line, firstCell, endCell, draw);
}

void TextPane::paintEvent(QPaintEvent* e) {
  const QSize size = viewport()->size();
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
  const QRect area = e->rect() & QRect(QPoint(0, 0), size);
  if (area.isEmpty()) return;
  std::int64_t selStart = 0, selEnd = 0;
  if (showSelection_ && model_.SelLength() > 0) {
    selStart = model_.SelStart();
    selEnd = selStart + model_.SelLength();
    model_.Widen(selStart, selEnd);
  }
  if (zoom_ != 1.0) {
    PaintZoomed(area, selStart, selEnd);
    PaintZoomBadge(area);
    QPainter(viewport()).drawImage(area.topLeft(), frame_, area);
    return;
  }
  for (int py = area.top(); py <= area.bottom(); ++py)
    std::fill_n(reinterpret_cast<QRgb*>(frame_.scanLine(py)) + area.left(), area.width(), qRgb(255, 255, 255));

  const std::int64_t first = verticalScrollBar()->value();
  const std::int64_t last = std::min(model_.LineCount() - 1, first + area.bottom() / lineHeight_);
  for (std::int64_t line = first + area.top() / lineHeight_; line <= last; ++line)
    PaintRow(frame_, area, line, int(line - first) * lineHeight_, selStart, selEnd);

  if (hasFocus() && caretOn_) {
    const TextPlace caret = model_.PlaceOf(model_.Caret());
    const std::int64_t column = std::min<std::int64_t>(caret.column, model_.LineText(caret.line).size());
    const QRect bar =
        QRect(ClampToInt(model_.DisplayColumn(caret.line, column) * advance_ - horizontalScrollBar()->value()),
              ClampToInt((caret.line - first) * lineHeight_), 1, lineHeight_) &
        area;
    for (int py = bar.top(); py <= bar.bottom(); ++py)
      reinterpret_cast<QRgb*>(frame_.scanLine(py))[bar.left()] = qRgb(0, 0, 0);
  }
  PaintZoomBadge(area);

  QPainter painter(viewport());
  painter.drawImage(area.topLeft(), frame_, area);
}

}  // namespace gw
