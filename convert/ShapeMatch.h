// Choosing characters by the shape of the picture under them: each cell's block is sampled at
// the glyphs' own pixel grid, and the character whose drawn glyph best matches those samples,
// in structure and in tone, is placed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "convert/CharTable.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"

namespace gw {

// The pixels of one character cell as the text pane draws it at 100 %: the font's advance by
// its line height (8 x 14 for the designed font).
struct CellGrid {
  int width = 0;
  int height = 0;
  int Size() const { return width * height; }
  bool operator==(const CellGrid&) const = default;
};

// Every cell's samples of a shrunk picture, one line of cells after another, kept beside its
// shrunk rows so that a later run in shape mode starts from them rather than from the picture.
struct CellSamples {
  // The grid the run asked for ({0, 0}: none was asked for); `bytes` is empty where the blocks
  // were smaller than it, and the run was tone mode.
  CellGrid grid;
  std::vector<std::uint8_t> bytes;
};

CellGrid GridOf(const GlyphRasteriser& font);

// The measure. For a cell with samples x (its sought grey levels) and a glyph drawn as the
// pane draws it, g (paper 255, ink 0), both smoothed by a [1 2 1] filter each way so that a
// stroke one pixel off still matches:
//   structure = (2 a cov(x, g) + C2) / (a^2 var(x) + var(g) + C2)
//   score     = structure - toneWeight * ((t - b) / 255)^2
//                         - textureWeight * max(0, texture(g) - a^2 var(x)) / 255^2
// among the characters whose brightness b is within toneSpan of the one nearest to t,
// where t is the cell's mean sought level (plus the error carried to it when dithering) and b
// the character's brightness as drawn: its glyph's ink in the cell on the scale of the table
// (the darkest character 0, paper 255). The structure
// term is SSIM's contrast-structure factor: it rewards a stroke that follows an edge and, as
// its denominator holds the glyph's own variance, a plain glyph where the cell is flat. SSIM's
// own luminance factor forgives a mean far off (a blank for mid grey), so the tone is held by
// a squared difference weighed to outweigh any structure beyond a few levels. `gain` raises
// the cell's contrast before it is compared: a glyph's strokes are black on white, far
// stronger than most of a photo's detail. texture(g) is the variance of the glyph tiled over a
// flat area and averaged over a quarter of a cell, as it looks from a little way off: the
// structure term alone tells a busy glyph from a plain one too weakly to outweigh a level or
// two of tone, and a flat mid-dark area came out in a busy glyph ('D' for grey 110, where 'Z'
// is as near and far plainer).
struct ShapeWeights {
  // Tuned on the quality benchmark (bench/quality): a heavier tone weight or gain keeps the
  // tone a little better and loses structure and edges, a lighter one the other way round.
  double toneWeight = 32.0;
  double gain = 4.0;
  double c2 = 58.5225;  // (0.03 * 255)^2, SSIM's usual constant
  // Characters more than this many levels further from the cell's tone than the nearest
  // brightness are not considered.
  int toneSpan = 16;
  // Enough to prefer a plain glyph a few levels further off in a flat cell (measured on the
  // quality benchmark: structure and edges up, tone a little down); where the cell has
  // texture of its own, the glyph's is not held against it.
  double textureWeight = 40.0;
};

// How a cell's smoothed samples are multiplied with a glyph's: the widest the processor runs
// (asked once, when a matcher is made), or one way for a test to hold against the plain loop.
enum class ShapeDotPath { kBest, kPlain, kSse2, kAvx2 };
// The dot product of `padded` (a multiple of 8) values of 0..255 each, the values past the
// grid zero.
using ShapeDotFunction = std::int32_t (*)(const std::int16_t* x, const std::int16_t* glyph, int padded);
// The function for `path`; none where this build or processor cannot run it.
ShapeDotFunction ShapeDotFor(ShapeDotPath path);

// A cell's best characters before the draw among them: the first of them in table order, and
// how many there are.
struct ShapeBest {
  std::uint16_t first = 0;
  std::uint16_t ties = 0;
};

// The carried tone error of a run's shape-mode dither, cell to cell and row to row.
class ShapeDiffusion {
 public:
  ShapeDiffusion() = default;

 private:
  friend class ShapeMatcher;
  std::vector<int> current_;  // sixteenths of a grey level, one guard cell each side
  std::vector<int> next_;
  std::int64_t row_ = 0;
};

class ShapeMatcher {
 public:
  // `sought` turns a sample's grey level into the level sought (the contrast increase, then
  // invert), as tone mode does for a pixel. Every character of `table` is drawn in `font`.
  // The table gives the characters, not their tones: each character's tone is measured here
  // on the very bitmap it is matched and drawn with (1 bit a pixel, alone in its cell). Fine
  // tones measure anti-aliased ink, which the pane does not draw at 100 %, so they would put
  // the cell's tone off by as much as they differ; the choice of table changes nothing here.
  ShapeMatcher(const TCharTable& table, const GlyphRasteriser& font, const std::array<std::uint8_t, 256>& sought,
               const ShapeWeights& weights = {});

  CellGrid Grid() const { return grid_; }

  // Maps `width` cells to characters: `samples` holds each cell's Grid().Size() grey levels,
  // row by row, one cell after another. One draw per cell, left to right, among the
  // characters of the best score (those with the same glyph and brightness tie). An empty
  // table fails with kNoAvailableCharacters.
  void MapRow(const std::uint8_t* samples, int width, Random& random, char* out) const;
  // MapRow in two steps, so that the costly one may run on another thread, rows ahead: the
  // best characters of each of `width` cells, without a draw (from any number of threads at
  // once)...
  void BestOfRow(const std::uint8_t* samples, int width, ShapeBest* best) const;
  // ... then MapRow's draws among them, over the same samples.
  void DrawRow(const std::uint8_t* samples, const ShapeBest* best, int width, Random& random, char* out) const;

  // The same with Floyd-Steinberg diffusion of each cell's tone error (its mean sought level
  // plus the error carried to it, limited to 0..255, minus the chosen character's drawn
  // brightness)
  // over serpentine rows of cells. A cell's choice needs the error carried to it, so its draw
  // is made when it is reached: one per cell, in the serpentine's order.
  void MapRowDiffused(const std::uint8_t* samples, int width, ShapeDiffusion& diffusion, Random& random,
                      char* out) const;

  // The index in the table of the character chosen for one cell whose tone is taken as `tone`
  // (0..255) rather than its own mean, or -1 for its own mean; the fast path.
  int Choose(const std::uint8_t* samples, int tone, Random& random) const;
  // The same, every glyph scored by a plain loop: the reference the fast path is held against.
  int ChoosePlain(const std::uint8_t* samples, int tone, Random& random) const;

 private:
  struct Cell;
  // `plainLoop`: smoothed by the plain loop, for the reference.
  void Prepare(const std::uint8_t* samples, Cell& cell, bool plainLoop = false) const;
  double Score(const Cell& cell, std::size_t glyph, std::int32_t dot, int tone) const;
  int Pick(Cell& cell, const std::int32_t* dots, int tone, Random& random) const;
  // The fast path: only the characters that can take part at the cell's tone are scored, into
  // the cell's scores; their best.
  ShapeBest ScoreAmong(Cell& cell, int tone) const;
  // The character of draw `r` among the best that ScoreAmong found.
  int NthBest(const Cell& cell, int tone, std::uint32_t r) const;
  int PickAmong(Cell& cell, int tone, Random& random) const;

  CellGrid grid_;
  int padded_ = 0;  // grid size rounded up to 8 samples
  ShapeWeights weights_;
  std::array<std::uint8_t, 256> sought_{};
  std::vector<char> chars_;
  std::vector<std::uint8_t> brightness_;
  std::vector<std::int16_t> glyphs_;  // each glyph smoothed, `padded_` values, zeros after the grid
  std::vector<double> glyphMean_;     // of each smoothed glyph
  std::vector<double> glyphVariance_;
  std::vector<double> glyphTexture_;  // TextureOf each glyph as drawn
  // By tone 0..255: the characters within reach of it, in table order.
  std::array<std::vector<std::uint16_t>, 256> among_;
  ShapeDotFunction dot_;
};

}  // namespace gw
