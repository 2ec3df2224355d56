/*
 * Turns pixel colours into characters through tables worked out once by the constructor, which
 * folds contrast, inversion and the nearest-brightness search into one slot per grey level, a slot
 * being a range of the shared character pool. MapRow goes from grey straight to a slot;
 * MapRowDiffused stops at the sought level, adds the carried error and only then looks up a slot.
 * MapPixelPlain uses no such tables and searches anew for every pixel.
 */
#include "convert/PixelMapper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/Error.h"

namespace gw {

std::uint8_t ApplyContrast(std::uint8_t grey, double factor) {
  if (factor == 0.0) return grey;
  // With a factor of 0.5, grey 200 shifts by 27.5, cut to 27, and gives 227; grey 100 shifts by
  // -22.5, cut to -22, and gives 78.
  long double shift = static_cast<long double>(factor) * static_cast<long double>(int(grey) - 145);
  // Beyond +-255 the sum is limited anyway; bounding it keeps the conversion defined.
  shift = std::fmax(-1024.0L, std::fmin(shift, 1024.0L));
  const std::int64_t level = std::int64_t(grey) + std::int64_t(shift);
  return std::uint8_t(level < 0 ? 0 : level > 255 ? 255 : level);
}

namespace {

// The brightness nearest to a grey level: the first entry strictly nearer than the one before
// wins, and nothing beats the start (distance 255, brightness 0).
std::uint8_t NearestBrightness(const TCharTable& table, std::uint8_t grey) {
  int best = 255;
  std::uint8_t target = 0;
  for (const TCharacter& entry : table) {
    const int d = std::abs(int(grey) - int(entry.Brightness));
    // At grey 100, brightnesses 90 and 110 tie, and whichever comes earlier in the table wins.
    if (d < best) {
      best = d;
      target = entry.Brightness;
    }
  }
  return target;
}

const std::uint8_t* LowBits() { return detail::kLowBits; }

inline std::uint8_t FastGrey(const std::uint8_t* low, unsigned r, unsigned g, unsigned b) {
  const unsigned s = 30 * r + 59 * g + 11 * b;
  const unsigned q = s / 100;
  const unsigned exact = (s - 100 * q) == 0;
  // For one red and green, the blues that make s a multiple of 100 lie 100 apart, so b / 100 picks
  // the bit and `exact` masks it off for other blues. At (30, 30, 30), s is 3000, q is 30 and the
  // set bit gives 29.
  const unsigned below = (low[(r << 8) | g] >> (b / 100)) & exact;
  return std::uint8_t(q - below);
}

}  // namespace

namespace detail {

std::uint8_t FastGreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return FastGrey(LowBits(), red, green, blue);
}

char MapPixelPlain(const TCharTable& table, double contrastFactor, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue, Random& random, bool invert) {
  std::uint8_t grey = ApplyContrast(GreyLevel(red, green, blue), contrastFactor);
  if (invert) grey = std::uint8_t(255 - grey);
  const std::uint8_t target = NearestBrightness(table, grey);
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Brightness == target) candidates.push_back(std::uint32_t(i));
  if (candidates.empty()) throw Error(msg::kNoAvailableCharacters);
  return table[candidates[random.Below(std::uint32_t(candidates.size()))]].Ch[0];
}

}  // namespace detail

PixelMapper::PixelMapper(const TCharTable& table, double contrastFactor, bool invert) {
  // An infinite factor times the zero at grey 145 would be NaN, which fmin would quietly turn into
  // the limit 1024.
  if (!std::isfinite(contrastFactor)) throw Error(msg::kInvalidFloatOp);

  // The candidates of each brightness, gathered once in table order.
  std::array<Slot, 256> byBrightness{};
  for (int v = 0; v < 256; ++v) {
    byBrightness[v].offset = std::uint32_t(pool_.size());
    for (const TCharacter& entry : table)
      if (entry.Brightness == v) pool_.push_back(entry.Ch[0]);
    byBrightness[v].count = std::uint32_t(pool_.size()) - byBrightness[v].offset;
  }
  for (int g = 0; g < 256; ++g) {
    level_[g] = ApplyContrast(std::uint8_t(g), contrastFactor);
    const std::uint8_t sought = invert ? std::uint8_t(255 - level_[g]) : level_[g];
    slots_[g] = byBrightness[NearestBrightness(table, sought)];
    if (slots_[g].count == 0) everyLevelPlaced_ = false;
    sought_[g] = sought;
    nearest_[g] = NearestBrightness(table, std::uint8_t(g));
    slotsBySought_[g] = byBrightness[nearest_[g]];
  }
}

void PixelMapper::MapRowDiffused(const std::uint8_t* bgr, int width, ErrorDiffusion& diffusion, Random& random,
                                 char* out) const {
  if (width <= 0) return;
  const std::size_t cells = std::size_t(width) + 2;  // one guard each side
  if (diffusion.current_.size() != cells) {
    diffusion.current_.assign(cells, 0);
    diffusion.next_.assign(cells, 0);
    diffusion.levels_.assign(std::size_t(width), 0);
  }
  int* const cur = diffusion.current_.data() + 1;
  int* const next = diffusion.next_.data() + 1;
  std::uint8_t* const levels = diffusion.levels_.data();
  const std::uint8_t* low = LowBits();
  const bool forward = diffusion.row_ % 2 == 0;
  const int step = forward ? 1 : -1;
  for (int i = 0; i < width; ++i) {
    const int x = forward ? i : width - 1 - i;
    const std::uint8_t* p = bgr + 3 * std::size_t(x);
    int value = 16 * int(sought_[FastGrey(low, p[2], p[1], p[0])]) + cur[x];
    value = value < 0 ? 0 : value > 16 * 255 ? 16 * 255 : value;
    // Rounds to the nearest level: 1607 sixteenths give 100, 1608 give 101. The limit above keeps
    // the index within 255.
    const int level = (value + 8) >> 4;
    levels[x] = std::uint8_t(level);
    const int error = value - 16 * int(nearest_[level]);
    const int ahead = error * 7 / 16, behindBelow = error * 3 / 16, below = error * 5 / 16;
    cur[x + step] += ahead;
    next[x - step] += behindBelow;
    next[x] += below;
    // The last share takes what truncation left, so the four add up to the error: 100 splits into
    // 43, 18, 31 and 8. Shares past either edge land in the guards, which are never read.
    next[x + step] += error - ahead - behindBelow - below;
  }
  // Characters are drawn in a second pass because odd rows were levelled right to left, while the
  // draws must run left to right.
  for (int x = 0; x < width; ++x) {
    const Slot slot = slotsBySought_[levels[x]];
    if (slot.count == 0) throw Error(msg::kNoAvailableCharacters);
    out[x] = pool_[slot.offset + random.Below(slot.count)];
  }
  diffusion.current_.swap(diffusion.next_);
  // The swapped-out buffer still holds this row's errors, and the coming row adds to what it finds
  // there.
  std::fill(diffusion.next_.begin(), diffusion.next_.end(), 0);
  ++diffusion.row_;
}

void PixelMapper::MapRow(const std::uint8_t* bgr, int width, Random& random, char* out) const {
  if (width <= 0) return;
  const std::uint8_t* low = LowBits();
  const char* pool = pool_.data();
  if (!everyLevelPlaced_) {
    // Only a table without a brightness 0 entry (never one that InitializeCharData built)
    // leaves some grey level without a candidate.
    for (int x = 0; x < width; ++x, bgr += 3) {
      const Slot slot = slots_[FastGrey(low, bgr[2], bgr[1], bgr[0])];
      if (slot.count == 0) throw Error(msg::kNoAvailableCharacters);
      out[x] = pool[slot.offset + random.Below(slot.count)];
    }
    return;
  }
  for (int x = 0; x < width; ++x, bgr += 3) {
    const Slot slot = slots_[FastGrey(low, bgr[2], bgr[1], bgr[0])];
    // Below is called even for a single candidate, so the number of calls depends on the width
    // alone.
    out[x] = pool[slot.offset + random.Below(slot.count)];
  }
}

}  // namespace gw
