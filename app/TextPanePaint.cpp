// The text pane's drawing and scrolling: a frame of the viewport's size in device pixels is
// filled with only the rows and columns in view, every glyph painted in its character's
// colour from one alpha mask per character, rasterised at the size it is shown at.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/TextPane.h"
#include "platform/Error.h"
#include "platform/ScaledGlyphs.h"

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
  // A little slack, as the least zoom makes the text's height the viewport's only up to rounding.
  return ClampToInt(std::max<std::int64_t>(1, std::int64_t(viewport()->height() / (lineHeight_ * zoom_) + 1e-6)));
}

int TextPane::ContentWidth() const {
  return zoom_ == 1.0 ? viewport()->width() : ClampToInt(std::int64_t(viewport()->width() / zoom_ + 1e-6));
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
  // The pixels whose centres lie in the scaled cell; where none does, the pixel the cell lies in.
  auto edge = [this](std::int64_t v) { return ClampToInt(std::int64_t(std::floor(double(v) * zoom_ + 0.5))); };
  auto span = [&](std::int64_t from, int length, int& start, int& size) {
    start = edge(from);
    size = edge(from + length) - start;
    if (size > 0) return;
    start = ClampToInt(std::int64_t(std::floor(double(from) * zoom_)));
    size = 1;
  };
  int left = 0, width = 0, top = 0, height = 0;
  span(x, advance_, left, width);
  span(y, lineHeight_, top, height);
  return QRect(left, top, width, height);
}

void TextPane::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
}

void TextPane::scrollContentsBy(int, int) { viewport()->update(); }

const TextPane::Masks& TextPane::MasksFor(double scale) {
  if (scale == 1.0) return masks_;
  if (scale != scaledFor_) {
    scaledFor_ = scale;
    std::array<GlyphBitmap, 256> glyphs;
    try {
      glyphs = ScaledGlyphs(*font_, scale);
    } catch (const Error&) {
      // The face's file went away since the start (a font package replaced it): the measured
      // glyphs, enlarged smoothly, still show the text.
      for (std::size_t b = 0; b < masks_.size(); ++b) {
        const Mask& m = masks_[b];
        Mask& out = scaledMasks_[b];
        out.left = int(std::lround(m.left * scale));
        out.top = int(std::lround(m.top * scale));
        out.alpha = m.alpha.isNull() ? QImage()
                                     : m.alpha.scaled((QSizeF(m.alpha.size()) * scale).toSize(), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
      }
      return scaledMasks_;
    }
    for (std::size_t b = 0; b < glyphs.size(); ++b) {
      const GlyphBitmap& g = glyphs[b];
      Mask& m = scaledMasks_[b];
      m.left = g.left;
      m.top = g.top;
      m.alpha = QImage(g.width, g.rows, QImage::Format_Alpha8);
      for (int y = 0; y < g.rows; ++y)
        std::copy_n(g.cover.data() + std::size_t(y) * g.width, g.width, m.alpha.scanLine(y));
    }
  }
  return scaledMasks_;
}

int TextPane::DeviceX(std::int64_t textX, double scale) const {
  const std::int64_t x = textX - horizontalScrollBar()->value();
  return scale == 1.0 ? ClampToInt(x) : ClampToInt(std::int64_t(std::floor(double(x) * scale + 0.5)));
}

int TextPane::DeviceY(std::int64_t rows, double scale) const {
  const std::int64_t y = rows * lineHeight_;
  return scale == 1.0 ? ClampToInt(y) : ClampToInt(std::int64_t(std::floor(double(y) * scale + 0.5)));
}

void TextPane::DrawGlyph(QImage& frame, const QRect& area, const Mask& m, int x, int baseline, QRgb colour) {
  const int x0 = x + m.left, y0 = baseline - m.top;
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

void TextPane::PaintRow(QImage& frame, const QRect& area, const Masks& masks, double scale, std::int64_t line,
                        std::int64_t selStart, std::int64_t selEnd) const {
  const std::string_view text = model_.LineText(line);
  const std::uint8_t* colours = model_.LineColours(line);
  const std::int64_t length = std::int64_t(text.size());
  const std::int64_t rows = line - verticalScrollBar()->value();
  const int top = DeviceY(rows, scale), bottom = DeviceY(rows + 1, scale);
  const int baseline = top + (scale == 1.0 ? ascent_ : int(std::lround(ascent_ * scale)));
  const QRgb highlight = palette().color(QPalette::Highlight).rgb();
  const QRgb highlightText = palette().color(QPalette::HighlightedText).rgb();

  // The selected columns of this line; a selected line break shows as one more cell.
  const std::int64_t start = model_.LineStart(line);
  const std::int64_t from = std::clamp<std::int64_t>(selStart - start, 0, length + 2);
  const std::int64_t to = std::clamp<std::int64_t>(selEnd - start, 0, length + 2);
  const bool breakSelected = to > length && from <= length && line + 1 < model_.LineCount();
  if (to > from) {
    const int left = DeviceX(model_.DisplayColumn(line, from) * advance_, scale);
    const int right =
        DeviceX((model_.DisplayColumn(line, std::min(to, length)) + (breakSelected ? 1 : 0)) * advance_, scale);
    const QRect band = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & area;
    for (int py = band.top(); py <= band.bottom(); ++py)
      std::fill_n(reinterpret_cast<QRgb*>(frame.scanLine(py)) + band.left(), band.width(), highlight);
  }

  // One cell to each side of the area, as a glyph's ink may reach into its neighbours.
  const double cellWidth = advance_ * scale;
  const std::int64_t scroll = horizontalScrollBar()->value();
  const std::int64_t firstCell = std::int64_t(std::floor((scroll * scale + area.left()) / cellWidth)) - 1;
  const std::int64_t endCell = std::int64_t(std::floor((scroll * scale + area.right()) / cellWidth)) + 2;
  auto draw = [&](std::int64_t column, std::int64_t cell) {
    const auto byte = std::uint8_t(text[std::size_t(column)]);
    QRgb colour = column >= from && column < to ? highlightText : qRgb(0, 0, 0);
    if (colour != highlightText && colours) {
      const std::uint8_t* c = colours + column * 3;
      colour = qRgb(c[0], c[1], c[2]);
    }
    DrawGlyph(frame, area, masks[byte], DeviceX(cell * advance_, scale), baseline, colour);
  };
  model_.ForEachCell(line, firstCell, endCell, draw);
}

void TextPane::PaintGlyphs(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  const Masks& masks = MasksFor(scale);
  for (int py = area.top(); py <= area.bottom(); ++py)
    std::fill_n(reinterpret_cast<QRgb*>(frame_.scanLine(py)) + area.left(), area.width(), qRgb(255, 255, 255));
  // A line more on each side: descenders and accents may reach over the line's edges.
  const double rowHeight = lineHeight_ * scale;
  const std::int64_t first = verticalScrollBar()->value();
  const std::int64_t from = std::max<std::int64_t>(first, first + std::int64_t(std::floor(area.top() / rowHeight)) - 1);
  const std::int64_t to =
      std::min(model_.LineCount() - 1, first + std::int64_t(std::floor(area.bottom() / rowHeight)) + 1);
  for (std::int64_t line = from; line <= to; ++line) PaintRow(frame_, area, masks, scale, line, selStart, selEnd);
}

void TextPane::paintEvent(QPaintEvent* e) {
  // The frame has a pixel for every device pixel, so that glyphs are drawn at the screen's own
  // resolution rather than enlarged.
  const qreal ratio = viewport()->devicePixelRatioF();
  const QSize size(int(std::ceil(viewport()->width() * ratio)), int(std::ceil(viewport()->height() * ratio)));
  if (frame_.size() != size || frame_.devicePixelRatio() != ratio) {
    frame_ = QImage(size, QImage::Format_RGB32);
    frame_.setDevicePixelRatio(ratio);
  }
  const QRect logical = e->rect() & viewport()->rect();
  if (logical.isEmpty()) return;
  const QRect area = QRect(QPoint(int(std::floor(logical.left() * ratio)), int(std::floor(logical.top() * ratio))),
                           QPoint(int(std::ceil((logical.right() + 1) * ratio)) - 1,
                                  int(std::ceil((logical.bottom() + 1) * ratio)) - 1)) &
                     frame_.rect();
  std::int64_t selStart = 0, selEnd = 0;
  if (showSelection_ && model_.SelLength() > 0) {
    selStart = model_.SelStart();
    selEnd = selStart + model_.SelLength();
    model_.Widen(selStart, selEnd);
  }
  // Glyphs are drawn wherever a cell is wide enough to show a letter; narrower cells only
  // show their ink and colour, resampled: cell by cell while a pixel covers less than a cell
  // each way, from the reduced art beyond.
  const double scale = zoom_ * ratio;
  if (advance_ * scale >= 4)
    PaintGlyphs(area, scale, selStart, selEnd);
  else if (std::max(advance_, lineHeight_) * scale > 1)
    PaintZoomed(area, scale, selStart, selEnd);
  else
    PaintReduced(area, scale, selStart, selEnd);

  if (hasFocus() && caretOn_) {
    const TextPlace caret = model_.PlaceOf(model_.Caret());
    const std::int64_t column = std::min<std::int64_t>(caret.column, model_.LineText(caret.line).size());
    const std::int64_t rows = caret.line - verticalScrollBar()->value();
    const int top = DeviceY(rows, scale);
    const QRect bar = QRect(DeviceX(model_.DisplayColumn(caret.line, column) * advance_, scale), top,
                            std::max(1, int(std::lround(ratio))), std::max(1, DeviceY(rows + 1, scale) - top)) &
                      area;
    for (int py = bar.top(); py <= bar.bottom(); ++py)
      std::fill_n(reinterpret_cast<QRgb*>(frame_.scanLine(py)) + bar.left(), bar.width(), qRgb(0, 0, 0));
  }
  PaintZoomBadge(logical);

  QPainter painter(viewport());
  painter.drawImage(QRectF(area.left() / ratio, area.top() / ratio, area.width() / ratio, area.height() / ratio),
                    frame_, QRectF(area));
}

}  // namespace gw
