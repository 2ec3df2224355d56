#include "render/ResampledCells.h"

#include <algorithm>
#include <cmath>

#include "text/TextModel.h"

namespace gw {

namespace {

constexpr float kPaper = 255;

// Writes pixels [left, left + width) of a row in the target's layout from colours `stride`
// floats apart, each channel rounded (all lie within 0 to 255).
void PutRow(std::uint8_t* row, PixelLayout layout, int left, int width, const float* rgb, int stride) {
  if (layout == PixelLayout::kXrgb32) {
    auto* out = reinterpret_cast<std::uint32_t*>(row) + left;
    for (int x = 0; x < width; ++x, rgb += stride)
      out[x] = 0xFF000000u | std::uint32_t(rgb[0] + 0.5f) << 16 | std::uint32_t(rgb[1] + 0.5f) << 8 |
               std::uint32_t(rgb[2] + 0.5f);
    return;
  }
  std::uint8_t* out = row + std::ptrdiff_t(left) * 3;
  for (int x = 0; x < width; ++x, rgb += stride, out += 3)
    for (int j = 0; j < 3; ++j) out[j] = std::uint8_t(rgb[j] + 0.5f);
}

void SetRgb(float* out, Rgb c) {
  out[0] = float(c.r);
  out[1] = float(c.g);
  out[2] = float(c.b);
}

// Which cells each pixel along an axis covers, and by how much: pixel k covers cells first[k],
// first[k] + 1, ... with weights weight[start[k]...start[k+1]).
struct Footprints {
  std::vector<int> start;
  std::vector<std::int64_t> first;
  std::vector<float> weight;
  std::int64_t low = 0;   // the first cell that any pixel covers
  std::int64_t high = 0;  // one past the last

  // Pixels [from, to), where pixel p begins at cell origin + p * step.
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
  float paper[3] = {kPaper, kPaper, kPaper};
};

// The lines in view, each filtered across into one colour per pixel of the area's width. The
// last two are kept, as consecutive rows of pixels share lines.
class FilteredLines {
 public:
  FilteredLines(const Footprints& across, int width, const InkShares& shares, const CellColours& colours,
                std::int64_t lineCount, const CellLineSource& lineOf)
      : across_(across), width_(width), shares_(shares), colours_(colours), lineCount_(lineCount), lineOf_(lineOf) {
    blank_.ink[0] = float(colours.ink.r), blank_.ink[1] = float(colours.ink.g), blank_.ink[2] = float(colours.ink.b);
    cells_.resize(std::size_t(across.high - across.low));
    source_.resize(cells_.size() * 3);
  }

  const std::vector<float>& Of(std::int64_t line) {
    for (const Kept& k : kept_)
      if (k.line == line) return k.rgb;
    Kept& k = kept_[older_];
    older_ ^= 1;
    k.line = line;
    if (line != cellsOf_) MakeCells(line);
    Filter(k.rgb);
    return k.rgb;
  }

 private:
  struct Kept {
    std::int64_t line = -1;
    std::vector<float> rgb;
  };

  void MakeCells(std::int64_t line);
  void Filter(std::vector<float>& out);

  const Footprints& across_;
  const int width_;
  const InkShares& shares_;
  const CellColours& colours_;
  const std::int64_t lineCount_;
  const CellLineSource& lineOf_;
  Cell blank_;
  std::vector<Cell> cells_;  // cells [across_.low, across_.high) of line cellsOf_
  std::int64_t cellsOf_ = -1;
  std::vector<float> source_;
  Kept kept_[2];
  int older_ = 0;
};

void FilteredLines::MakeCells(std::int64_t line) {
  cellsOf_ = line;
  std::fill(cells_.begin(), cells_.end(), blank_);
  if (line >= lineCount_) return;
  const CellLine l = lineOf_(line);
  const std::int64_t firstCell = across_.low, endCell = across_.high;
  const std::int64_t length = std::int64_t(l.text.size());
  const std::int64_t from = l.selFrom, to = l.selTo;
  if (to > from) {
    const std::int64_t left = TextModel::DisplayColumnIn(l.text, from);
    const std::int64_t right = TextModel::DisplayColumnIn(l.text, std::min(to, length)) + (l.breakSelected ? 1 : 0);
    for (std::int64_t c = std::max(left, firstCell); c < std::min(right, endCell); ++c)
      SetRgb(cells_[std::size_t(c - firstCell)].paper, colours_.highlight);
  }
  TextModel::ForEachCellIn(l.text, firstCell, endCell, [&](std::int64_t column, std::int64_t cell) {
    Cell& out = cells_[std::size_t(cell - firstCell)];
    out.byte = std::uint8_t(l.text[std::size_t(column)]);
    if (column >= from && column < to)
      SetRgb(out.ink, colours_.highlightText);
    else if (l.rgb)
      for (int k = 0; k < 3; ++k) out.ink[k] = l.rgb[column * 3 + k];
  });
}

void FilteredLines::Filter(std::vector<float>& out) {
  out.assign(std::size_t(width_) * 3, 0.0f);
  float* s = source_.data();
  for (const Cell& c : cells_) {
    const float k = shares_[c.byte];
    for (int j = 0; j < 3; ++j) s[j] = c.paper[j] + k * (c.ink[j] - c.paper[j]);
    s += 3;
  }
  for (int x = 0; x < width_; ++x) {
    const float* in = source_.data() + (across_.first[std::size_t(x)] - across_.low) * 3;
    float r = 0, g = 0, b = 0;
    for (int w = across_.start[std::size_t(x)]; w < across_.start[std::size_t(x) + 1]; ++w, in += 3) {
      const float weight = across_.weight[std::size_t(w)];
      r += weight * in[0];
      g += weight * in[1];
      b += weight * in[2];
    }
    out[std::size_t(x) * 3] = r;
    out[std::size_t(x) * 3 + 1] = g;
    out[std::size_t(x) * 3 + 2] = b;
  }
}

// The part of [a0, a1) that lies in [b0, b1), as a share of [a0, a1).
double Share(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)) / (a1 - a0);
}

// Level 0 of the reduced art: two cells by two per texel. A cell's colour is paper + k (ink -
// paper), so a texel's sum is its cells' paper plus the ink terms of the cells that have ink.
ReducedCells::Level FirstLevel(const InkShares& shares, Rgb ink, std::int64_t widest, std::int64_t lineCount,
                               const CellLineSource& lineOf) {
  ReducedCells::Level first;
  first.width = (widest + 2) / 2;
  first.height = (lineCount + 1) / 2;
  first.texels.resize(std::size_t(first.width * first.height));
  const float plain[3] = {float(ink.r), float(ink.g), float(ink.b)};
  std::vector<float> sum(std::size_t(first.width) * 4);
  for (std::int64_t ty = 0; ty < first.height; ++ty) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::int64_t line = ty * 2; line < std::min(ty * 2 + 2, lineCount); ++line) {
      const CellLine l = lineOf(line);
      const auto end = std::int64_t(l.text.size()) * TextModel::kTabWidth;
      TextModel::ForEachCellIn(l.text, 0, end, [&](std::int64_t column, std::int64_t cell) {
        const float k = shares[std::uint8_t(l.text[std::size_t(column)])];
        if (k == 0) return;
        float* s = sum.data() + (cell >> 1) * 4;
        for (int j = 0; j < 3; ++j) s[j] += k * ((l.rgb ? float(l.rgb[column * 3 + j]) : plain[j]) - kPaper);
        s[3] += k;
      });
    }
    ReducedCells::Texel* out = first.texels.data() + ty * first.width;
    for (std::int64_t tx = 0; tx < first.width; ++tx) {
      const float* s = sum.data() + tx * 4;
      for (int j = 0; j < 3; ++j) out[tx].rgb[j] = std::uint8_t(std::clamp(kPaper + s[j] / 4, 0.0f, 255.0f) + 0.5f);
      out[tx].ink = std::uint8_t(std::clamp(s[3] / 4 * 255, 0.0f, 255.0f) + 0.5f);
    }
  }
  return first;
}

// The level above `below`: each texel the mean of four; beyond the edges of `below` lies paper.
ReducedCells::Level Halved(const ReducedCells::Level& below) {
  ReducedCells::Level next;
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
          const ReducedCells::Texel& t = below.texels[std::size_t(y * below.width + x)];
          s[0] += t.rgb[0], s[1] += t.rgb[1], s[2] += t.rgb[2], s[3] += t.ink;
        }
      ReducedCells::Texel& t = next.texels[std::size_t(ty * next.width + tx)];
      for (int j = 0; j < 3; ++j) t.rgb[j] = std::uint8_t((s[j] + 2) / 4);
      t.ink = std::uint8_t((s[3] + 2) / 4);
    }
  return next;
}

// The rows of a level's texels that the area needs, each filtered across once: colour and ink
// per pixel. The last two are kept, as consecutive rows of pixels share rows of texels.
class FilteredTexels {
 public:
  // Pixels [areaLeft, areaLeft + width), pixel p covering cells [left + p * perX, ... + perX)
  // across, in a level of `texel` cells per texel.
  FilteredTexels(const ReducedCells::Level& level, int areaLeft, int width, double left, double perX, double texel)
      : level_(level), width_(width), startX_(std::size_t(width) + 1, 0) {
    for (int x = 0; x < width; ++x) {
      const double a = (left + (areaLeft + x) * perX) / texel, b = a + perX / texel;
      firstTexel_.push_back(std::int64_t(std::floor(a)));
      for (auto i = std::int64_t(std::floor(a)); double(i) < b; ++i)
        weightsX_.push_back(float(Share(a, b, double(i), double(i + 1))));
      startX_[std::size_t(x) + 1] = int(weightsX_.size());
    }
    for (std::vector<float>& k : kept_) k.resize(std::size_t(width) * 4);
  }

  const std::vector<float>& Of(std::int64_t row) {
    for (int i = 0; i < 2; ++i)
      if (keptRow_[i] == row) return kept_[i];
    std::vector<float>& f = kept_[older_];
    keptRow_[older_] = row;
    older_ ^= 1;
    const ReducedCells::Texel* texels =
        row >= 0 && row < level_.height ? level_.texels.data() + row * level_.width : nullptr;
    for (int x = 0; x < width_; ++x) {
      float s[4] = {0, 0, 0, 0};
      std::int64_t i = firstTexel_[std::size_t(x)];
      for (int w = startX_[std::size_t(x)]; w < startX_[std::size_t(x) + 1]; ++w, ++i) {
        const float weight = weightsX_[std::size_t(w)];
        if (!texels || i < 0 || i >= level_.width) {
          s[0] += weight * 255, s[1] += weight * 255, s[2] += weight * 255;
          continue;
        }
        const ReducedCells::Texel& t = texels[i];
        s[0] += weight * t.rgb[0], s[1] += weight * t.rgb[1], s[2] += weight * t.rgb[2], s[3] += weight * t.ink;
      }
      std::copy_n(s, 4, f.data() + std::size_t(x) * 4);
    }
    return f;
  }

 private:
  const ReducedCells::Level& level_;
  const int width_;
  std::vector<std::int64_t> firstTexel_;
  std::vector<float> weightsX_;
  std::vector<int> startX_;
  std::int64_t keptRow_[2] = {-1, -1};
  std::vector<float> kept_[2];
  int older_ = 0;
};

// The selected share of a pixel covering cells [x0, x1) x [y0, y1) shows the highlight, its
// letters by their mean ink; `s` is the pixel's colour and ink.
void ShadeSelected(float* s, double x0, double x1, double y0, double y1, const std::vector<CellBand>& bands,
                   const float* hl, const float* ht) {
  double selected = 0;
  for (const CellBand& band : bands) selected += Share(x0, x1, band.x0, band.x1) * Share(y0, y1, band.y0, band.y1);
  if (selected <= 0) return;
  const float k = s[3] / 255, f = float(std::min(selected, 1.0));
  for (int j = 0; j < 3; ++j) s[j] += f * (hl[j] + k * (ht[j] - hl[j]) - s[j]);
}

}  // namespace

InkShares MeasureInkShares(const std::array<GlyphBitmap, 256>& glyphs, int advance, int lineHeight, int ascent) {
  InkShares shares{};
  // Each cell is filled evenly with its ink's share of the cell. Ink that a glyph puts beyond
  // its own cell is left out: scaled down, it would smear.
  for (std::size_t b = 0; b < glyphs.size(); ++b) {
    const GlyphBitmap& m = glyphs[b];
    for (int y = 0; y < m.rows; ++y) {
      const int cy = ascent - m.top + y;
      if (cy < 0 || cy >= lineHeight) continue;
      const std::uint8_t* alpha = m.cover.data() + std::size_t(y) * std::size_t(m.width);
      for (int x = 0; x < m.width; ++x) {
        const int cx = m.left + x;
        if (cx >= 0 && cx < advance) shares[b] += float(alpha[x] / 255.0);
      }
    }
  }
  const float most = *std::max_element(shares.begin(), shares.end());
  if (most > 0)
    for (float& k : shares) k /= most;
  return shares;
}

void DrawResampledCells(const PixelTarget& target, const PixelRect& area, const InkShares& shares,
                        const CellGeometry& geometry, const CellColours& colours, std::int64_t lineCount,
                        const CellLineSource& lineOf) {
  if (area.Empty()) return;
  // Pixels along each axis in cells (across) and lines (down).
  Footprints across, down;
  across.Build(area.left, area.right, double(geometry.scrollX) / geometry.advance,
               1 / (geometry.advance * geometry.scale));
  down.Build(area.top - geometry.originY, area.bottom - geometry.originY, double(geometry.topLine),
             1 / (geometry.lineHeight * geometry.scale));
  const int width = area.right - area.left;
  FilteredLines lines(across, width, shares, colours, lineCount, lineOf);
  std::vector<float> sum(std::size_t(width) * 3);
  for (int y = 0; y < area.bottom - area.top; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    std::int64_t line = down.first[std::size_t(y)];
    for (int w = down.start[std::size_t(y)]; w < down.start[std::size_t(y) + 1]; ++w, ++line) {
      const float weight = down.weight[std::size_t(w)];
      const std::vector<float>& in = lines.Of(line);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * in[i];
    }
    // The weights of a pixel add up to 1, so its means stay within 0 to 255.
    PutRow(target.rows[area.top + y], target.layout, area.left, width, sum.data(), 3);
  }
}

ReducedCells ReduceCells(const InkShares& shares, Rgb ink, std::int64_t widest, std::int64_t lineCount,
                         const CellLineSource& lineOf) {
  ReducedCells reduced;
  reduced.levels.push_back(FirstLevel(shares, ink, widest, lineCount, lineOf));
  while (reduced.levels.back().width > 1 || reduced.levels.back().height > 1) {
    ReducedCells::Level next = Halved(reduced.levels.back());
    reduced.levels.push_back(std::move(next));
  }
  return reduced;
}

void DrawReducedCells(const PixelTarget& target, const PixelRect& area, const ReducedCells& reduced,
                      const CellGeometry& geometry, const CellColours& colours,
                      const std::vector<CellBand>& selection) {
  if (area.Empty() || reduced.levels.empty()) return;
  // Cells per pixel each way (at least one), and the level whose texels are the smallest that
  // still cover a pixel's share the short way: each pixel then reads at most two texels each
  // way, and consecutive rows of pixels share their rows of texels.
  const double perX = 1 / (geometry.advance * geometry.scale), perY = 1 / (geometry.lineHeight * geometry.scale);
  const int level =
      std::clamp(int(std::ceil(std::log2(std::min(perX, perY)) - 1e-9)) - 1, 0, int(reduced.levels.size()) - 1);
  const double texel = std::exp2(level + 1);  // cells per texel each way
  const double left = double(geometry.scrollX) / geometry.advance;
  const double top = double(geometry.topLine);
  const float hl[3] = {float(colours.highlight.r), float(colours.highlight.g), float(colours.highlight.b)};
  const float ht[3] = {float(colours.highlightText.r), float(colours.highlightText.g), float(colours.highlightText.b)};

  const int width = area.right - area.left;
  FilteredTexels texels(reduced.levels[std::size_t(level)], area.left, width, left, perX, texel);
  std::vector<float> sum(std::size_t(width) * 4);
  for (int y = 0; y < area.bottom - area.top; ++y) {
    const double y0 = top + (area.top - geometry.originY + y) * perY, y1 = y0 + perY;
    const double a = y0 / texel, b = y1 / texel;
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (auto row = std::int64_t(std::floor(a)); double(row) < b; ++row) {
      const auto weight = float(Share(a, b, double(row), double(row + 1)));
      const std::vector<float>& in = texels.Of(row);
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += weight * in[i];
    }
    if (!selection.empty())
      for (int x = 0; x < width; ++x) {
        const double x0 = left + (area.left + x) * perX;
        ShadeSelected(sum.data() + std::size_t(x) * 4, x0, x0 + perX, y0, y1, selection, hl, ht);
      }
    PutRow(target.rows[area.top + y], target.layout, area.left, width, sum.data(), 4);
  }
}

}  // namespace gw
