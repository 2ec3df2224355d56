// A camera's EXIF orientation: which way a JPEG's stored pixels are to be turned to be seen
// upright. A phone held upright stores its photo on its side and says so in tag 0x0112, whose
// eight values are the four turns, each with or without a mirror.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "picture/Picture.h"

namespace gw {

// The tag's eight values. A seen pixel (x, y) is the stored pixel of column sx and row sy that
// the value's rules (RulesOf) give.
enum class Orientation : std::uint8_t {
  kUpright = 1,              // stored as it is to be seen: also a file that says nothing
  kMirrored = 2,             // each row reversed
  kHalfTurned = 3,           // turned half a turn
  kFlipped = 4,              // the rows in reverse order
  kTransposed = 5,           // mirrored about the diagonal from the top left
  kQuarterClockwise = 6,     // to be turned a quarter clockwise: a phone held upright
  kTransverse = 7,           // mirrored about the diagonal from the top right
  kQuarterAnticlockwise = 8  // to be turned a quarter anticlockwise
};

struct TurnRules {
  bool swapsSides;  // sx comes from y and sy from x: width and height exchanged (5 to 8)
  bool mirrors;     // sx is counted from the stored right end
  bool flips;       // sy is counted from the stored bottom
};

// The one place the values' meanings are written down, by value (0 names none, and is taken as
// upright): everything that turns or sizes a picture asks RulesOf.
inline constexpr TurnRules kTurnRules[9] = {
    {false, false, false},  // (none)
    {false, false, false},  // kUpright
    {false, true, false},   // kMirrored
    {false, true, true},    // kHalfTurned
    {false, false, true},   // kFlipped
    {true, false, false},   // kTransposed
    {true, false, true},    // kQuarterClockwise
    {true, true, true},     // kTransverse
    {true, true, false},    // kQuarterAnticlockwise
};

constexpr TurnRules RulesOf(Orientation orientation) {
  const auto value = std::size_t(orientation);
  return value < std::size(kTurnRules) ? kTurnRules[value] : kTurnRules[0];
}

// The orientation a tag's value names; kUpright for a value other than 1 to 8, which names
// none.
constexpr Orientation OrientationOfTag(std::uint32_t value) {
  return value >= 1 && value <= 8 ? Orientation(value) : Orientation::kUpright;
}

// The orientation that a JPEG file's first EXIF segment gives, read without libjpeg from the
// markers before the first scan; kUpright where the file has no such segment, or one that
// cannot be read, or a value other than 1 to 8.
Orientation JpegOrientation(const std::uint8_t* data, std::size_t size);

// The same over the EXIF data proper (a TIFF header and its first directory: what follows
// "Exif\0\0" in the segment).
Orientation ExifOrientation(const std::uint8_t* tiff, std::size_t size);

// The picture is seen on its side, its width and height exchanged.
constexpr bool SwapsSides(Orientation orientation) { return RulesOf(orientation).swapsSides; }

// Each stored row is seen as one row, its pixels in reverse order (2 and 3). Its 24-bit pixels
// may then be given to TurnedRows red first: reversing the row's bytes whole turns them blue
// first, and costs less than moving three bytes at a time.
constexpr bool ReversesRows(Orientation orientation) {
  const TurnRules rules = RulesOf(orientation);
  return rules.mirrors && !rules.swapsSides;
}

// The stored rows a decoder best gives TurnedRows at a time where the sides swap: each seen row
// gets a stretch of 192 bytes at 24 bits: three whole cache lines where the band starts on a
// multiple of 64 seen columns (see TurnedRows::BandRows) and the picture's rows on cache lines,
// as a large picture's do where its width makes them; whole lines are written past the cache
// without being read first. Measured on a 20-megapixel photo turned a quarter: bands of 24 rows
// written through the cache cost about a tenth more of the load.
inline constexpr int kTurnBandRows = 64;

// The program's one turn: puts a picture's stored rows in their turned places as a decoder gives
// them, a band at a time, so that a picture turned this way is never held twice, nor passed over
// a second time after its decode.
class TurnedRows {
 public:
  // `seen` is the picture as it is to be seen, of the size the orientation gives the stored
  // picture, 8 or 24 bits a pixel (std::logic_error otherwise); it must outlive this.
  TurnedRows(TPicture& seen, Orientation orientation);

  // The stored rows from `firstRow` on, `count` of them, `stride` bytes apart in `band`, their
  // 24-bit pixels blue first, or red first where the orientation ReversesRows. Bands of
  // different rows may be placed from different threads at once: each writes only its own
  // pixels.
  void Place(int firstRow, const std::uint8_t* band, std::size_t stride, int count, bool redFirst = false) const;

  // How many stored rows from `row` on to give Place next (at most kTurnBandRows; the rows left
  // are the caller's to count): fewer only where that makes the following bands' seen stretches
  // start on a multiple of kTurnBandRows seen columns.
  int BandRows(int row) const;

 private:
  std::uint8_t* pixels_;
  std::size_t rowBytes_;
  int storedWidth_;
  int storedHeight_;
  int bytes_;    // a pixel's
  bool swaps_;   // a stored row becomes a seen column
  bool mirror_;  // the stored x counted from the right (a seen row's, or column's, end)
  bool flip_;    // the stored y counted from the bottom
};

}  // namespace gw
