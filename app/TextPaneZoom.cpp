// The text pane's zoom: the keys and the wheel that change it, and the drawing of the text
// where its cells are too narrow for letters. A conversion writes a character per pixel, so
// its art is thousands of columns wide; zoomed out, the whole of it can be seen at once.
//
// Wherever a cell is a few pixels wide or more, the pane draws glyphs rasterised at the size
// shown (TextPanePaint.cpp). Below that, a view is drawn as if the text were resampled with a
// box filter: each cell stands for its colour weighted by its ink, and every pixel takes the
// mean of the cells it covers.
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

// Which pixels of the source grid each output pixel covers, and by how much: output pixel k
// covers source pixels first[k], first[k] + 1, ... with weights weight[start[k]...start[k+1]).
struct Footprints {
  std::vector<int> start;
  std::vector<std::int64_t> first;
  std::vector<float> weight;
  std::int64_t low = 0;   // the first source pixel that any output pixel covers
  std::int64_t high = 0;  // one past the last

  // Output pixels [from, to) along an axis where output pixel p begins at source origin + p * step.
  void Build(int from, int to, double origin, double step) {
    start.assign(1, 0);
    first.clear();
    weight.clear();
    for (int p = from; p < to; ++p) {
      const double a = origin + p * step, b = a + step;
      const auto i0 = std::int64_t(std::floor(a));
      first.push_back(i0);
      for (std::int64_t i = i0; double(i) < b; ++i)
        weight.push_back(float((std::min(b, double(i + 1)) - std::max(a, double(i))) / step));
      start.push_back(int(weight.size()));
    }
    low = first.empty() ? 0 : first.front();
    high = first.empty() ? 0 : first.back() + (start.back() - start[start.size() - 2]);
  }
};

// A cell as drawn: its character, and the colours of its ink and of its background.
struct Cell {
  std::uint8_t byte = ' ';
  float ink[3] = {0, 0, 0};
  float paper[3] = {255, 255, 255};
};

void SetRgb(float* out, QRgb c) {
  out[0] = float(qRed(c));
  out[1] = float(qGreen(c));
  out[2] = float(qBlue(c));
}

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

void TextPane::PrepareCoverage() {
  if (!cover_.empty()) return;
  coverNx_ = coverNy_ = 1;
  cover_.assign(256, 0.0f);
  // Each cell is filled evenly with its ink's share of the cell. Ink that a glyph puts beyond
  // its own cell is left out: scaled down, it would smear.
  for (int b = 0; b < 256; ++b) {
    const GlyphBitmap& m = measured_[std::size_t(b)];
    for (int y = 0; y < m.rows; ++y) {
      const int cy = ascent_ - m.top + y;
      if (cy < 0 || cy >= lineHeight_) continue;
      const std::uint8_t* alpha = m.cover.data() + std::size_t(y) * std::size_t(m.width);
      for (int x = 0; x < m.width; ++x) {
        const int cx = m.left + x;
        if (cx >= 0 && cx < advance_) cover_[std::size_t(b)] += float(alpha[x] / 255.0);
      }
    }
  }
  // Even the inkiest glyph leaves most of its cell white, so true means would wash the whole
  // art out to pastel. Coverages are taken relative to the inkiest glyph's: it shows its
  // colour in full, and the others keep their order of darkness.
  const float most = *std::max_element(cover_.begin(), cover_.end());
  if (most > 0)
    for (float& k : cover_) k /= most;
}

void TextPane::PaintZoomed(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  PrepareCoverage();
  const int nx = coverNx_, ny = coverNy_;
  const std::int64_t top = verticalScrollBar()->value();
  const std::int64_t scroll = horizontalScrollBar()->value();

  // Source pixels: nx across each cell, ny down each line.
  Footprints across, down;
  across.Build(area.left(), area.right() + 1, double(scroll) * nx / advance_, nx / (advance_ * scale));
  down.Build(area.top(), area.bottom() + 1, double(top) * ny, ny / (lineHeight_ * scale));
  const std::int64_t firstCell = across.low / nx, endCell = (across.high + nx - 1) / nx;
  const int width = int(across.high - across.low);

  QRgb highlight = palette().color(QPalette::Highlight).rgb();
  QRgb highlightText = palette().color(QPalette::HighlightedText).rgb();

  // The cells of one line in view, made once for all the source rows of that line.
  std::vector<Cell> cells(std::size_t(endCell - firstCell));
  std::int64_t cellsOf = -1;
  auto makeCells = [&](std::int64_t line) {
    cellsOf = line;
    std::fill(cells.begin(), cells.end(), Cell{});
    if (line >= model_.LineCount()) return;
    const CellLine l = LineCells(line, selStart, selEnd);
    const std::string_view text = l.text;
    const std::uint8_t* colours = l.rgb;
    const std::int64_t length = std::int64_t(text.size());
    const std::int64_t from = l.selFrom, to = l.selTo;
    const bool breakSelected = l.breakSelected;
    if (to > from) {
      const std::int64_t left = model_.DisplayColumn(line, from);
      const std::int64_t right = model_.DisplayColumn(line, std::min(to, length)) + (breakSelected ? 1 : 0);
      for (std::int64_t c = std::max(left, firstCell); c < std::min(right, endCell); ++c)
        SetRgb(cells[std::size_t(c - firstCell)].paper, highlight);
    }
    auto put = [&](std::int64_t column, std::int64_t cell) {
      Cell& out = cells[std::size_t(cell - firstCell)];
      out.byte = std::uint8_t(text[std::size_t(column)]);
      if (column >= from && column < to)
        SetRgb(out.ink, highlightText);
      else if (colours)
        for (int k = 0; k < 3; ++k) out.ink[k] = colours[column * 3 + k];
    };
    model_.ForEachCell(line, firstCell, endCell, put);
  };

  // A source row filtered across: one colour per output column. The last two are kept, as
  // consecutive output rows share source rows.
  struct Filtered {
    std::int64_t row = -1;
    std::vector<float> rgb;
  };
  Filtered kept[2];
  int older = 0;
  std::vector<float> source(std::size_t(width) * 3);
  auto filtered = [&](std::int64_t row) -> const std::vector<float>& {
    for (const Filtered& f : kept)
      if (f.row == row) return f.rgb;
    Filtered& f = kept[older];
    older ^= 1;
    f.row = row;
    f.rgb.assign(std::size_t(area.width()) * 3, 0.0f);
    const std::int64_t line = row / ny;
    const int sy = int(row % ny);
    if (line != cellsOf) makeCells(line);
    float* s = source.data();
    const float* coverRow = cover_.data() + std::size_t(sy * nx);
    const Cell* c = cells.data();
    for (int sx = int(across.low % nx), u = 0; u < width; ++u, s += 3) {
      const float k = coverRow[std::size_t(c->byte) * std::size_t(nx * ny) + std::size_t(sx)];
      for (int j = 0; j < 3; ++j) s[j] = c->paper[j] + k * (c->ink[j] - c->paper[j]);
      if (++sx == nx) {
        sx = 0;
        ++c;
      }
    }
    for (int x = 0; x < area.width(); ++x) {
      const float* in = source.data() + (across.first[std::size_t(x)] - across.low) * 3;
      float r = 0, g = 0, b = 0;
      for (int w = across.start[std::size_t(x)]; w < across.start[std::size_t(x) + 1]; ++w, in += 3) {
        const float weight = across.weight[std::size_t(w)];
        r += weight * in[0];
        g += weight * in[1];
        b += weight * in[2];
      }
      f.rgb[std::size_t(x) * 3] = r;
      f.rgb[std::size_t(x) * 3 + 1] = g;
      f.rgb[std::size_t(x) * 3 + 2] = b;
    }
    return f.rgb;
  };

  std::vector<float> sum(std::size_t(area.width()) * 3);
  for (int y = 0; y < area.height(); ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    std::int64_t row = down.first[std::size_t(y)];
    for (int w = down.start[std::size_t(y)]; w < down.start[std::size_t(y) + 1]; ++w, ++row) {
      const float weight = down.weight[std::size_t(w)];
      const std::vector<float>& in = filtered(row);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * in[i];
    }
    // The weights of a pixel add up to 1, so its means stay within 0 to 255.
    auto* out = reinterpret_cast<QRgb*>(frame_.scanLine(area.top() + y)) + area.left();
    const float* rgb = sum.data();
    for (int x = 0; x < area.width(); ++x, rgb += 3)
      out[x] = 0xFF000000u | std::uint32_t(rgb[0] + 0.5f) << 16 | std::uint32_t(rgb[1] + 0.5f) << 8 |
               std::uint32_t(rgb[2] + 0.5f);
  }
}

}  // namespace gw
