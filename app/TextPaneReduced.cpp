// The text pane far zoomed out: a whole conversion (tens of millions of cells) in view at
// once. Every pixel there covers many cells, and reading each of them for every repaint would
// take far longer than a frame; instead the art is reduced once, after it changes, to levels
// of mean colours (each half the size of the one before), and a repaint filters the few
// texels of the level nearest its scale that each pixel covers.
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/TextPane.h"

namespace gw {

namespace {

// The part of [a0, a1) that lies in [b0, b1), as a share of [a0, a1).
double Share(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)) / (a1 - a0);
}

}  // namespace

void TextPane::BuildLevels() {
  PrepareCoverage();
  levels_.clear();
  levelsStale_ = false;
  // Level 0: two cells by two per texel. A cell's colour is paper + k (ink - paper), so a
  // texel's sum is its cells' paper plus the ink terms of the cells that have ink.
  Level first;
  first.width = (model_.WidestLine() + 2) / 2;
  first.height = (model_.LineCount() + 1) / 2;
  first.texels.resize(std::size_t(first.width * first.height));
  std::vector<float> sum(std::size_t(first.width) * 4);
  for (std::int64_t ty = 0; ty < first.height; ++ty) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::int64_t line = ty * 2; line < std::min(ty * 2 + 2, model_.LineCount()); ++line) {
      const std::string_view text = model_.LineText(line);
      const std::uint8_t* colours = model_.LineColours(line);
      model_.ForEachCell(line, 0, std::int64_t(text.size()) * TextModel::kTabWidth,
                         [&](std::int64_t column, std::int64_t cell) {
                           const float k = cover_[std::uint8_t(text[std::size_t(column)])];
                           if (k == 0) return;
                           float* s = sum.data() + (cell >> 1) * 4;
                           if (colours) {
                             const std::uint8_t* c = colours + column * 3;
                             s[0] += k * (float(c[0]) - 255);
                             s[1] += k * (float(c[1]) - 255);
                             s[2] += k * (float(c[2]) - 255);
                           } else {
                             s[0] -= k * 255;
                             s[1] -= k * 255;
                             s[2] -= k * 255;
                           }
                           s[3] += k;
                         });
    }
    Texel* out = first.texels.data() + ty * first.width;
    for (std::int64_t tx = 0; tx < first.width; ++tx) {
      const float* s = sum.data() + tx * 4;
      for (int j = 0; j < 3; ++j) out[tx].rgb[j] = std::uint8_t(std::clamp(255 + s[j] / 4, 0.0f, 255.0f) + 0.5f);
      out[tx].ink = std::uint8_t(std::clamp(s[3] / 4 * 255, 0.0f, 255.0f) + 0.5f);
    }
  }
  levels_.push_back(std::move(first));
  // Each further level halves the one before; beyond its edges lies paper.
  while (levels_.back().width > 1 || levels_.back().height > 1) {
    const Level& below = levels_.back();
    Level next;
    next.width = (below.width + 1) / 2;
    next.height = (below.height + 1) / 2;
    next.texels.resize(std::size_t(next.width * next.height));
    for (std::int64_t ty = 0; ty < next.height; ++ty)
      for (std::int64_t tx = 0; tx < next.width; ++tx) {
        int s[4] = {0, 0, 0, 0};
        for (std::int64_t y = ty * 2; y < ty * 2 + 2; ++y)
          for (std::int64_t x = tx * 2; x < tx * 2 + 2; ++x) {
            if (x >= below.width || y >= below.height) {
              s[0] += 255, s[1] += 255, s[2] += 255;
              continue;
            }
            const Texel& t = below.texels[std::size_t(y * below.width + x)];
            s[0] += t.rgb[0], s[1] += t.rgb[1], s[2] += t.rgb[2], s[3] += t.ink;
          }
        Texel& t = next.texels[std::size_t(ty * next.width + tx)];
        for (int j = 0; j < 3; ++j) t.rgb[j] = std::uint8_t((s[j] + 2) / 4);
        t.ink = std::uint8_t((s[3] + 2) / 4);
      }
    levels_.push_back(std::move(next));
  }
}

void TextPane::PaintReduced(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  if (levelsStale_) BuildLevels();
  // Cells per pixel each way (at least one), and the level whose texels are the smallest that
  // still cover a pixel's share the short way: each pixel then reads at most two texels each
  // way, and consecutive rows of pixels share their rows of texels.
  const double perX = 1 / (advance_ * scale), perY = 1 / (lineHeight_ * scale);
  const int level = std::clamp(int(std::ceil(std::log2(std::min(perX, perY)) - 1e-9)) - 1, 0, int(levels_.size()) - 1);
  const Level& l = levels_[std::size_t(level)];
  const double texel = std::exp2(level + 1);  // cells per texel each way
  const double left = double(horizontalScrollBar()->value()) / advance_;
  const double top = double(verticalScrollBar()->value());

  // The selection as up to three bands of cells: the rest of its first line, the lines
  // between, and the start of its last line (art has lines of one length; a shorter line
  // shows its selected paper as if it were as long as the widest).
  struct Band {
    double x0, x1, y0, y1;
  };
  std::vector<Band> bands;
  if (selEnd > selStart) {
    const TextPlace a = model_.PlaceOf(selStart), b = model_.PlaceOf(selEnd);
    auto column = [&](const TextPlace& p) {
      const auto length = std::int64_t(model_.LineText(p.line).size());
      return double(model_.DisplayColumn(p.line, std::min(p.column, length)) + (p.column > length ? 1 : 0));
    };
    const double widest = double(model_.WidestLine() + 1);
    if (a.line == b.line) {
      bands.push_back({column(a), column(b), double(a.line), double(a.line + 1)});
    } else {
      const auto lengthA = double(model_.DisplayColumn(a.line, std::int64_t(model_.LineText(a.line).size())));
      bands.push_back({column(a), lengthA + 1, double(a.line), double(a.line + 1)});
      if (b.line > a.line + 1) bands.push_back({0, widest, double(a.line + 1), double(b.line)});
      bands.push_back({0, column(b), double(b.line), double(b.line + 1)});
    }
  }
  const QColor highlight = palette().color(QPalette::Highlight);
  const QColor highlightText = palette().color(QPalette::HighlightedText);
  const float hl[3] = {float(highlight.red()), float(highlight.green()), float(highlight.blue())};
  const float ht[3] = {float(highlightText.red()), float(highlightText.green()), float(highlightText.blue())};

  // Each texel row that the area needs, filtered across once: colour and ink per column.
  std::vector<std::int64_t> firstTexel(std::size_t(area.width()));
  std::vector<float> weightsX;
  std::vector<int> startX(std::size_t(area.width()) + 1, 0);
  for (int x = 0; x < area.width(); ++x) {
    const double a = (left + (area.left() + x) * perX) / texel, b = a + perX / texel;
    firstTexel[std::size_t(x)] = std::int64_t(std::floor(a));
    for (auto i = std::int64_t(std::floor(a)); double(i) < b; ++i)
      weightsX.push_back(float(Share(a, b, double(i), double(i + 1))));
    startX[std::size_t(x) + 1] = int(weightsX.size());
  }
  std::int64_t keptRow[2] = {-1, -1};
  std::vector<float> kept[2] = {std::vector<float>(std::size_t(area.width()) * 4),
                                std::vector<float>(std::size_t(area.width()) * 4)};
  int older = 0;
  auto filtered = [&](std::int64_t row) -> const std::vector<float>& {
    for (int i = 0; i < 2; ++i)
      if (keptRow[i] == row) return kept[i];
    std::vector<float>& f = kept[older];
    keptRow[older] = row;
    older ^= 1;
    const Texel* texels = row >= 0 && row < l.height ? l.texels.data() + row * l.width : nullptr;
    for (int x = 0; x < area.width(); ++x) {
      float s[4] = {0, 0, 0, 0};
      std::int64_t i = firstTexel[std::size_t(x)];
      for (int w = startX[std::size_t(x)]; w < startX[std::size_t(x) + 1]; ++w, ++i) {
        const float weight = weightsX[std::size_t(w)];
        if (!texels || i < 0 || i >= l.width) {
          s[0] += weight * 255, s[1] += weight * 255, s[2] += weight * 255;
          continue;
        }
        const Texel& t = texels[i];
        s[0] += weight * t.rgb[0], s[1] += weight * t.rgb[1], s[2] += weight * t.rgb[2], s[3] += weight * t.ink;
      }
      std::copy_n(s, 4, f.data() + std::size_t(x) * 4);
    }
    return f;
  };

  std::vector<float> sum(std::size_t(area.width()) * 4);
  for (int y = 0; y < area.height(); ++y) {
    const double y0 = top + (area.top() + y) * perY, y1 = y0 + perY;
    const double a = y0 / texel, b = y1 / texel;
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (auto row = std::int64_t(std::floor(a)); double(row) < b; ++row) {
      const auto weight = float(Share(a, b, double(row), double(row + 1)));
      const std::vector<float>& in = filtered(row);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * in[i];
    }
    auto* out = reinterpret_cast<QRgb*>(frame_.scanLine(area.top() + y)) + area.left();
    for (int x = 0; x < area.width(); ++x) {
      float* s = sum.data() + std::size_t(x) * 4;
      if (!bands.empty()) {
        // The selected share of the pixel shows the highlight, its letters by their mean ink.
        const double x0 = left + (area.left() + x) * perX, x1 = x0 + perX;
        double selected = 0;
        for (const Band& band : bands) selected += Share(x0, x1, band.x0, band.x1) * Share(y0, y1, band.y0, band.y1);
        if (selected > 0) {
          const float k = s[3] / 255, f = float(std::min(selected, 1.0));
          for (int j = 0; j < 3; ++j) s[j] += f * (hl[j] + k * (ht[j] - hl[j]) - s[j]);
        }
      }
      out[x] = qRgb(int(s[0] + 0.5f), int(s[1] + 0.5f), int(s[2] + 0.5f));
    }
  }
}

}  // namespace gw
