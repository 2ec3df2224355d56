#include "convert/PixelMapper.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/Error.h"

namespace gw {

// The grey level, the contrast shift, the shrink's block boundaries and the character table's
// brightness are all computed in x87 extended precision and truncated: with a 53-bit long double
// the truncations land differently and the same picture gives other characters, silently.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the conversion needs long double to be the 80-bit extended format (64-bit mantissa): "
              "other formats truncate grey levels and block boundaries differently and change the characters");

std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const long double grey = (red * 0.3L + green * 0.59L) + blue * 0.11L;
  return std::uint8_t(grey);
}

std::uint8_t ApplyContrast(std::uint8_t grey, double factor) {
  if (factor == 0.0) return grey;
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
    if (d < best) {
      best = d;
      target = entry.Brightness;
    }
  }
  return target;
}

// Bit k of entry R * 256 + G is set when the colour (R, G, B0 + 100k), B0 being the blue that
// makes 30R + 59G + 11B a multiple of 100, comes out one below S / 100.
struct LowTable {
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(256 * 256, 0);
  LowTable() {
    for (int r = 0; r < 256; ++r)
      for (int g = 0; g < 256; ++g) {
        // 91 is the inverse of 11 modulo 100.
        const int b0 = (((100 - (30 * r + 59 * g) % 100) % 100) * 91) % 100;
        for (int b = b0, k = 0; b < 256; b += 100, ++k) {
          const int s = 30 * r + 59 * g + 11 * b;
          if (GreyLevel(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)) != s / 100)
            bits[std::size_t(r) * 256 + std::size_t(g)] |= std::uint8_t(1u << k);
        }
      }
  }
};

const std::uint8_t* LowBits() {
  static const LowTable table;
  return table.bits.data();
}

inline std::uint8_t FastGrey(const std::uint8_t* low, unsigned r, unsigned g, unsigned b) {
  const unsigned s = 30 * r + 59 * g + 11 * b;
  const unsigned q = s / 100;
  const unsigned exact = (s - 100 * q) == 0;
  const unsigned below = (low[(r << 8) | g] >> (b / 100)) & exact;
  return std::uint8_t(q - below);
}

}  // namespace

namespace detail {

std::uint8_t FastGreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return FastGrey(LowBits(), red, green, blue);
}

char MapPixelPlain(const TCharTable& table, double contrastFactor, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue, Random& random) {
  const std::uint8_t grey = ApplyContrast(GreyLevel(red, green, blue), contrastFactor);
  const std::uint8_t target = NearestBrightness(table, grey);
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Brightness == target) candidates.push_back(std::uint32_t(i));
  if (candidates.empty()) throw Error(msg::kNoAvailableCharacters);
  return table[candidates[random.Below(std::uint32_t(candidates.size()))]].Ch[0];
}

}  // namespace detail

PixelMapper::PixelMapper(const TCharTable& table, double contrastFactor) {
  if (!std::isfinite(contrastFactor)) throw Error(msg::kInvalidFloatOp);
  LowBits();  // built here, not inside the first row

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
    slots_[g] = byBrightness[NearestBrightness(table, level_[g])];
    if (slots_[g].count == 0) everyLevelPlaced_ = false;
  }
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
    out[x] = pool[slot.offset + random.Below(slot.count)];
  }
}

}  // namespace gw
