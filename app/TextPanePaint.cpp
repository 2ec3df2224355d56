// The text pane's drawing and scrolling: a frame of the viewport's size in device pixels is
// filled with only the rows and columns in view, every glyph painted in its character's
// colour by the cell renderer, from glyphs rasterised at the size they are shown at.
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

Rgb RgbOf(const QColor& c) { return Rgb{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

// The measured glyphs enlarged smoothly, for when the face cannot be rasterised at the size.
std::array<GlyphBitmap, 256> Enlarged(const std::array<GlyphBitmap, 256>& measured, double scale) {
  std::array<GlyphBitmap, 256> out;
  for (std::size_t b = 0; b < measured.size(); ++b) {
    const GlyphBitmap& m = measured[b];
    GlyphBitmap& g = out[b];
    g.left = int(std::lround(m.left * scale));
    g.top = int(std::lround(m.top * scale));
    if (m.width <= 0 || m.rows <= 0) continue;
    QImage alpha(m.width, m.rows, QImage::Format_Alpha8);
    for (int y = 0; y < m.rows; ++y) std::copy_n(m.cover.data() + std::size_t(y) * m.width, m.width, alpha.scanLine(y));
    const QImage big =
        alpha.scaled((QSizeF(alpha.size()) * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    g.width = big.width();
    g.rows = big.height();
    g.cover.resize(std::size_t(g.width) * std::size_t(g.rows));
    for (int y = 0; y < g.rows; ++y)
      std::copy_n(big.constScanLine(y), g.width, g.cover.data() + std::size_t(y) * g.width);
  }
  return out;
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

const CellGlyphs& TextPane::GlyphsFor(double scale) {
  if (scale == 1.0) return glyphs_;
  if (scale != scaledFor_) {
    scaledFor_ = scale;
    try {
      scaledGlyphs_ = CellGlyphs(ScaledGlyphs(*font_, scale));
    } catch (const Error&) {
      // The face's file went away since the start (a font package replaced it): the measured
      // glyphs, enlarged smoothly, still show the text.
      scaledGlyphs_ = CellGlyphs(Enlarged(measured_, scale));
    }
  }
  return scaledGlyphs_;
}

CellGeometry TextPane::Geometry(double scale) const {
  CellGeometry geometry;
  geometry.advance = advance_;
  geometry.lineHeight = lineHeight_;
  geometry.ascent = ascent_;
  geometry.scale = scale;
  geometry.scrollX = horizontalScrollBar()->value();
  geometry.topLine = verticalScrollBar()->value();
  return geometry;
}

CellLine TextPane::LineCells(std::int64_t line, std::int64_t selStart, std::int64_t selEnd) const {
  CellLine cells;
  cells.text = model_.LineText(line);
  cells.rgb = model_.LineColours(line);
  // The selected columns of this line; a selected line break shows as one more cell.
  const auto length = std::int64_t(cells.text.size());
  const std::int64_t start = model_.LineStart(line);
  cells.selFrom = std::clamp<std::int64_t>(selStart - start, 0, length + 2);
  cells.selTo = std::clamp<std::int64_t>(selEnd - start, 0, length + 2);
  cells.breakSelected = cells.selTo > length && cells.selFrom <= length && line + 1 < model_.LineCount();
  return cells;
}

PixelTarget TextPane::FrameTarget() const {
  return PixelTarget{frameRows_.data(), frame_.width(), frame_.height(), PixelLayout::kXrgb32};
}

CellColours TextPane::PaneColours() const {
  return CellColours{Rgb{0, 0, 0}, RgbOf(palette().color(QPalette::Highlight)),
                     RgbOf(palette().color(QPalette::HighlightedText))};
}

void TextPane::PaintGlyphs(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  const PixelTarget target = FrameTarget();
  const PixelRect pixels{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
  FillPixels(target, pixels, Rgb{255, 255, 255});
  DrawCellLines(target, pixels, GlyphsFor(scale), Geometry(scale), PaneColours(), 0, model_.LineCount(),
                [&](std::int64_t line) { return LineCells(line, selStart, selEnd); });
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
  // Taken afresh each time: a frame that has been shared moves its pixels when next written.
  frameRows_.resize(std::size_t(frame_.height()));
  for (int y = 0; y < frame_.height(); ++y) frameRows_[std::size_t(y)] = frame_.scanLine(y);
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
    const CellGeometry geometry = Geometry(scale);
    const int top = ClampToInt(geometry.LineTop(caret.line));
    const QRect bar =
        QRect(ClampToInt(geometry.DeviceX(model_.DisplayColumn(caret.line, column) * advance_)), top,
              std::max(1, int(std::lround(ratio))), std::max(1, ClampToInt(geometry.LineTop(caret.line + 1)) - top)) &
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
