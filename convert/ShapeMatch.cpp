#include "convert/ShapeMatch.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace gw {

namespace {

// The [1 2 1] filter each way, edges repeated, rounded to a whole level: `in` and `out` hold
// w x h values of 0..255.
template <class In>
void Smooth(const In* in, int w, int h, std::vector<int>& across, std::int16_t* out) {
  across.resize(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y) {
    const In* row = in + std::size_t(y) * std::size_t(w);
    int* a = across.data() + std::size_t(y) * std::size_t(w);
    for (int x = 0; x < w; ++x)
      a[x] = int(row[std::max(x - 1, 0)]) + 2 * int(row[x]) + int(row[std::min(x + 1, w - 1)]);
  }
  for (int y = 0; y < h; ++y) {
    const int* up = across.data() + std::size_t(std::max(y - 1, 0)) * std::size_t(w);
    const int* mid = across.data() + std::size_t(y) * std::size_t(w);
    const int* down = across.data() + std::size_t(std::min(y + 1, h - 1)) * std::size_t(w);
    for (int x = 0; x < w; ++x)
      out[std::size_t(y) * std::size_t(w) + std::size_t(x)] = std::int16_t((up[x] + 2 * mid[x] + down[x] + 8) >> 4);
  }
}

// The same, for a cell's levels on the fast path: each pass over the whole cell as one run of
// values, its edges mended after, so that the loops are long enough for the compiler to take
// them a vector at a time (a cell's rows are a few values long); in 16 bits, where a sum
// across (at most 4 x 255) and one down (at most 16 x 255 + 8) fit.
void SmoothFast(const std::uint8_t* in, int w, int h, std::vector<int>& scratch, std::vector<std::int16_t>& across,
                std::int16_t* out) {
  if (w < 2 || h < 2) return Smooth(in, w, h, scratch, out);
  const int n = w * h;
  across.resize(std::size_t(n));
  std::int16_t* a = across.data();
  for (int k = 1; k < n - 1; ++k) a[k] = std::int16_t(in[k - 1] + 2 * in[k] + in[k + 1]);
  for (int y = 0; y < h; ++y) {
    const int first = y * w, last = first + w - 1;
    a[first] = std::int16_t(3 * in[first] + in[first + 1]);
    a[last] = std::int16_t(in[last - 1] + 3 * in[last]);
  }
  for (int k = w; k < n - w; ++k) out[k] = std::int16_t((a[k - w] + 2 * a[k] + a[k + w] + 8) >> 4);
  for (int x = 0; x < w; ++x) {
    out[x] = std::int16_t((3 * a[x] + a[x + w] + 8) >> 4);
    out[n - w + x] = std::int16_t((a[n - 2 * w + x] + 3 * a[n - w + x] + 8) >> 4);
  }
}

}  // namespace

namespace {

// The variance of a glyph's pixels (0 ink, 255 paper) tiled over a flat area and seen from a
// little way off: each averaged over a quarter of a cell each way round it.
double TextureOf(const std::uint8_t* drawn, int w, int h) {
  const int rx = w / 4, ry = h / 4;
  double sum = 0, squares = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int v = 0;
      for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx) v += drawn[std::size_t(((y + dy + h) % h) * w + (x + dx + w) % w)];
      const double mean = double(v) / double((2 * rx + 1) * (2 * ry + 1));
      sum += mean, squares += mean * mean;
    }
  const double n = double(w) * double(h);
  return squares / n - (sum / n) * (sum / n);
}

}  // namespace

CellGrid GridOf(const GlyphRasteriser& font) { return {font.Advance(), font.LineHeight()}; }

struct ShapeMatcher::Cell {
  std::vector<std::int16_t> smooth;  // padded_ values
  std::vector<std::uint8_t> levels;  // the sought levels, before smoothing
  std::vector<int> scratch;
  std::vector<std::int16_t> across;
  std::vector<std::int32_t> dots;
  std::vector<double> scores;
  std::int64_t sum = 0;
  std::int64_t squares = 0;
  int mean = 0;           // of the sought levels, before smoothing
  double smoothMean = 0;  // of the smoothed levels
  double base = 0;        // the structure term's denominator without the glyph's variance
  double best = 0;        // the best score ScoreAmong found
};

ShapeMatcher::ShapeMatcher(const TCharTable& table, const GlyphRasteriser& font,
                           const std::array<std::uint8_t, 256>& sought, const ShapeWeights& weights)
    : grid_(GridOf(font)), weights_(weights), sought_(sought), dot_(ShapeDotFor(ShapeDotPath::kBest)) {
  const int n = grid_.Size();
  padded_ = (n + 7) / 8 * 8;
  std::vector<std::uint8_t> drawn(static_cast<std::size_t>(n));
  std::vector<int> scratch;
  std::vector<std::int64_t> ink;
  glyphs_.assign(table.size() * std::size_t(padded_), 0);
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto byte = std::uint8_t(table[i].Ch[0]);
    chars_.push_back(char(byte));

    // The glyph as the pane paints it in its cell: ink black on white, clipped to the cell.
    std::fill(drawn.begin(), drawn.end(), std::uint8_t(255));
    const GlyphBitmap& g = font.Glyph(byte);
    for (int gy = 0; gy < g.rows; ++gy) {
      const int y = font.Ascent() - g.top + gy;
      if (y < 0 || y >= grid_.height) continue;
      for (int gx = 0; gx < g.width; ++gx) {
        const int x = g.left + gx;
        if (x >= 0 && x < grid_.width && g.cover[std::size_t(gy) * std::size_t(g.width) + std::size_t(gx)])
          drawn[std::size_t(y) * std::size_t(grid_.width) + std::size_t(x)] = 0;
      }
    }
    ink.push_back(std::count(drawn.begin(), drawn.end(), std::uint8_t(0)));
    std::int16_t* out = glyphs_.data() + i * std::size_t(padded_);
    Smooth(drawn.data(), grid_.width, grid_.height, scratch, out);
    std::int64_t sum = 0, squares = 0;
    for (int k = 0; k < n; ++k) sum += out[k], squares += std::int64_t(out[k]) * out[k];
    const double mean = double(sum) / n;
    glyphMean_.push_back(mean);
    glyphVariance_.push_back(double(squares) / n - mean * mean);
    glyphTexture_.push_back(TextureOf(drawn.data(), grid_.width, grid_.height));
  }
  // The tone each character shows as the pane draws it, on the table's scale (the darkest
  // character 0, paper 255): a table measured otherwise (the designed one draws the whole text
  // at once, in other cells) can call a character darker than it is drawn, and a choice that
  // keeps to such a character would shift the tone of a whole area.
  const std::int64_t darkest = ink.empty() ? 0 : *std::max_element(ink.begin(), ink.end());
  for (std::int64_t k : ink)
    brightness_.push_back(darkest > 0 ? std::uint8_t(255 - (2 * 255 * k + darkest) / (2 * darkest)) : 255);
  for (int tone = 0; tone < 256; ++tone) {
    int nearest = 255;
    for (std::uint8_t b : brightness_) nearest = std::min(nearest, std::abs(tone - int(b)));
    for (std::size_t i = 0; i < brightness_.size(); ++i)
      if (std::abs(tone - int(brightness_[i])) <= nearest + weights_.toneSpan)
        among_[std::size_t(tone)].push_back(std::uint16_t(i));
  }
}

void ShapeMatcher::Prepare(const std::uint8_t* samples, Cell& cell, bool plainLoop) const {
  const int n = grid_.Size();
  cell.scratch.resize(std::size_t(n));
  std::int64_t plain = 0;
  std::vector<std::uint8_t>& levels = cell.levels;
  levels.resize(std::size_t(n));
  for (int k = 0; k < n; ++k) plain += levels[std::size_t(k)] = sought_[samples[k]];
  cell.mean = int(plain / n);
  cell.smooth.resize(std::size_t(padded_), 0);
  if (plainLoop)
    Smooth(levels.data(), grid_.width, grid_.height, cell.scratch, cell.smooth.data());
  else
    SmoothFast(levels.data(), grid_.width, grid_.height, cell.scratch, cell.across, cell.smooth.data());
  cell.sum = cell.squares = 0;
  if (plainLoop) {
    for (int k = 0; k < n; ++k)
      cell.sum += cell.smooth[std::size_t(k)],
          cell.squares += std::int64_t(cell.smooth[std::size_t(k)]) * cell.smooth[std::size_t(k)];
  } else {
    // In 32 bits, which the sums of a cell of at most 64 x 128 levels fit, a vector at a time.
    const std::int16_t* smooth = cell.smooth.data();
    std::int32_t sum = 0;
    for (int k = 0; k < padded_; ++k) sum += smooth[k];
    cell.sum = sum;
    cell.squares = dot_(smooth, smooth, padded_);
  }
  const double count = n;
  cell.smoothMean = double(cell.sum) / count;
  const double variance = double(cell.squares) / count - cell.smoothMean * cell.smoothMean;
  cell.base = weights_.gain * weights_.gain * variance + weights_.c2;
}

// A glyph's score from the cell's sums and its dot product with the glyph; the fast path and
// the plain one both come here with the same whole numbers, so they give the same doubles and
// tie on the same characters.
double ShapeMatcher::Score(const Cell& cell, std::size_t i, std::int32_t dot, int tone) const {
  const ShapeWeights& w = weights_;
  const double cov = double(dot) / double(grid_.Size()) - cell.smoothMean * glyphMean_[i];
  const double d = double(tone - brightness_[i]) / 255.0;
  // Texture the cell does not have: a flat area drawn with a busy glyph.
  const double excess = std::max(0.0, glyphTexture_[i] - (cell.base - w.c2)) / (255.0 * 255.0);
  return (2.0 * w.gain * cov + w.c2) / (cell.base + glyphVariance_[i]) - w.toneWeight * d * d -
         w.textureWeight * excess;
}

int ShapeMatcher::Pick(Cell& cell, const std::int32_t* dots, int tone, Random& random) const {
  const std::size_t count = chars_.size();
  if (count == 0) throw Error(msg::kNoAvailableCharacters);
  if (tone < 0) tone = cell.mean;
  const ShapeWeights& w = weights_;
  std::vector<double>& scores = cell.scores;
  scores.resize(count);
  double best = -1e300;
  std::uint32_t ties = 0;
  // Only characters whose brightness is within the span of the nearest one take part: a flat
  // cell's structure otherwise pays for a blank far lighter than the cell.
  int nearest = 255;
  for (std::size_t i = 0; i < count; ++i) nearest = std::min(nearest, std::abs(tone - int(brightness_[i])));
  const int reach = nearest + w.toneSpan;
  for (std::size_t i = 0; i < count; ++i) {
    if (std::abs(tone - int(brightness_[i])) > reach) {
      scores[i] = -1e300;
      continue;
    }
    scores[i] = Score(cell, i, dots[i], tone);
    if (scores[i] > best) {
      best = scores[i];
      ties = 1;
    } else if (scores[i] == best) {
      ++ties;
    }
  }
  std::uint32_t r = random.Below(ties);
  for (std::size_t i = 0; i < count; ++i)
    if (scores[i] == best && r-- == 0) return int(i);
  return 0;  // not reached
}

int ShapeMatcher::ChoosePlain(const std::uint8_t* samples, int tone, Random& random) const {
  Cell cell;
  Prepare(samples, cell, true);
  cell.dots.resize(chars_.size());
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    const std::int16_t* g = glyphs_.data() + i * std::size_t(padded_);
    std::int64_t dot = 0;
    for (int k = 0; k < grid_.Size(); ++k) dot += std::int64_t(cell.smooth[std::size_t(k)]) * g[k];
    cell.dots[i] = std::int32_t(dot);
  }
  return Pick(cell, cell.dots.data(), tone, random);
}

namespace {

// A cell's smoothed samples against one glyph's: values of 0..255 in 16 bits, whose pairwise
// products summed over a cell of at most 64 x 128 pixels fit 32 bits. `padded` is a multiple
// of 8, the values past the grid zero.
std::int32_t DotPlain(const std::int16_t* x, const std::int16_t* g, int padded) {
  std::int32_t dot = 0;
  for (int k = 0; k < padded; ++k) dot += std::int32_t(x[k]) * g[k];
  return dot;
}

#if defined(__SSE2__)
std::int32_t DotSse2(const std::int16_t* x, const std::int16_t* g, int padded) {
  __m128i a = _mm_setzero_si128();
  for (int k = 0; k < padded; k += 8)
    a = _mm_add_epi32(a, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + k))));
  a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
  a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
  return std::int32_t(_mm_cvtsi128_si32(a));
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GW_SHAPE_AVX2 1
// Sixteen products a step, the last eight (when the padded grid is not a multiple of 16) on
// the lower half.
__attribute__((target("avx2"))) std::int32_t DotAvx2(const std::int16_t* x, const std::int16_t* g, int padded) {
  __m256i a = _mm256_setzero_si256();
  int k = 0;
  for (; k + 16 <= padded; k += 16)
    a = _mm256_add_epi32(a, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + k)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g + k))));
  __m128i h = _mm_add_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
  if (k < padded)
    h = _mm_add_epi32(h, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + k))));
  h = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(1, 0, 3, 2)));
  h = _mm_add_epi32(h, _mm_shuffle_epi32(h, _MM_SHUFFLE(2, 3, 0, 1)));
  return std::int32_t(_mm_cvtsi128_si32(h));
}
#endif

}  // namespace

ShapeDotFunction ShapeDotFor(ShapeDotPath path) {
  switch (path) {
    case ShapeDotPath::kPlain:
      return DotPlain;
    case ShapeDotPath::kSse2:
#if defined(__SSE2__)
      return DotSse2;
#else
      return nullptr;
#endif
    case ShapeDotPath::kAvx2:
#if defined(GW_SHAPE_AVX2)
      return __builtin_cpu_supports("avx2") ? DotAvx2 : nullptr;
#else
      return nullptr;
#endif
    case ShapeDotPath::kBest:
      break;
  }
  if (ShapeDotFunction avx2 = ShapeDotFor(ShapeDotPath::kAvx2)) return avx2;
  if (ShapeDotFunction sse2 = ShapeDotFor(ShapeDotPath::kSse2)) return sse2;
  return DotPlain;
}

ShapeBest ShapeMatcher::ScoreAmong(Cell& cell, int tone) const {
  if (chars_.empty()) throw Error(msg::kNoAvailableCharacters);
  const std::vector<std::uint16_t>& among = among_[std::size_t(tone)];
  std::vector<double>& scores = cell.scores;
  scores.resize(among.size());
  double best = -1e300;
  ShapeBest found;
  for (std::size_t k = 0; k < among.size(); ++k) {
    const std::size_t i = among[k];
    const std::int32_t dot = dot_(cell.smooth.data(), glyphs_.data() + i * std::size_t(padded_), padded_);
    scores[k] = Score(cell, i, dot, tone);
    if (scores[k] > best) {
      best = scores[k];
      found = {among[k], 1};
    } else if (scores[k] == best) {
      ++found.ties;
    }
  }
  cell.best = best;
  return found;
}

int ShapeMatcher::NthBest(const Cell& cell, int tone, std::uint32_t r) const {
  const std::vector<std::uint16_t>& among = among_[std::size_t(tone)];
  for (std::size_t k = 0; k < among.size(); ++k)
    if (cell.scores[k] == cell.best && r-- == 0) return int(among[k]);
  return 0;  // not reached
}

int ShapeMatcher::PickAmong(Cell& cell, int tone, Random& random) const {
  if (tone < 0) tone = cell.mean;
  const ShapeBest best = ScoreAmong(cell, tone);
  return NthBest(cell, tone, random.Below(best.ties));
}

int ShapeMatcher::Choose(const std::uint8_t* samples, int tone, Random& random) const {
  Cell cell;
  Prepare(samples, cell);
  return PickAmong(cell, tone, random);
}

void ShapeMatcher::MapRow(const std::uint8_t* samples, int width, Random& random, char* out) const {
  Cell cell;
  const std::size_t n = std::size_t(grid_.Size());
  for (int x = 0; x < width; ++x) {
    Prepare(samples + n * std::size_t(x), cell);
    out[x] = chars_[std::size_t(PickAmong(cell, -1, random))];
  }
}

void ShapeMatcher::BestOfRow(const std::uint8_t* samples, int width, ShapeBest* best) const {
  Cell cell;
  const std::size_t n = std::size_t(grid_.Size());
  for (int x = 0; x < width; ++x) {
    Prepare(samples + n * std::size_t(x), cell);
    best[x] = ScoreAmong(cell, cell.mean);
  }
}

void ShapeMatcher::DrawRow(const std::uint8_t* samples, const ShapeBest* best, int width, Random& random,
                           char* out) const {
  Cell cell;
  const std::size_t n = std::size_t(grid_.Size());
  for (int x = 0; x < width; ++x) {
    const std::uint32_t r = random.Below(best[x].ties);
    if (r == 0) {
      out[x] = chars_[best[x].first];
      continue;
    }
    // Ties are rare (characters drawn alike): the cell is scored again to find the one drawn.
    Prepare(samples + n * std::size_t(x), cell);
    ScoreAmong(cell, cell.mean);
    out[x] = chars_[std::size_t(NthBest(cell, cell.mean, r))];
  }
}

void ShapeMatcher::MapRowDiffused(const std::uint8_t* samples, int width, ShapeDiffusion& diffusion, Random& random,
                                  char* out) const {
  if (width <= 0) return;
  const std::size_t cells = std::size_t(width) + 2;
  if (diffusion.current_.size() != cells) {
    diffusion.current_.assign(cells, 0);
    diffusion.next_.assign(cells, 0);
  }
  int* const cur = diffusion.current_.data() + 1;
  int* const next = diffusion.next_.data() + 1;
  const bool forward = diffusion.row_ % 2 == 0;
  const int step = forward ? 1 : -1;
  const std::size_t n = std::size_t(grid_.Size());
  Cell cell;
  for (int i = 0; i < width; ++i) {
    const int x = forward ? i : width - 1 - i;
    Prepare(samples + n * std::size_t(x), cell);
    int value = 16 * cell.mean + cur[x];
    value = value < 0 ? 0 : value > 16 * 255 ? 16 * 255 : value;
    const int chosen = PickAmong(cell, (value + 8) >> 4, random);
    out[x] = chars_[std::size_t(chosen)];
    const int error = value - 16 * int(brightness_[std::size_t(chosen)]);
    const int ahead = error * 7 / 16, behindBelow = error * 3 / 16, below = error * 5 / 16;
    cur[x + step] += ahead;
    next[x - step] += behindBelow;
    next[x] += below;
    next[x + step] += error - ahead - behindBelow - below;
  }
  diffusion.current_.swap(diffusion.next_);
  std::fill(diffusion.next_.begin(), diffusion.next_.end(), 0);
  ++diffusion.row_;
}

}  // namespace gw
