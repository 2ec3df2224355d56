// Turning pixels into characters: grey level, contrast increase (and, asked for, the level
// turned for light text on dark), nearest brightness, with or without error diffusion, and the
// random choice among equally near characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/CharTable.h"
#include "platform/Random.h"

namespace gw {

// trunc((R * 0.3 + G * 0.59) + B * 0.11), every constant, product and sum held in extended
// precision (64-bit significand) in that order. Not always the whole part of the exact
// decimal value: (30, 30, 30) gives 29.
std::uint8_t GreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// g + trunc(factor * (g - 145)), limited to 0..255; the product is exact (a double times a
// small whole number fits the 64-bit significand). A factor of 0 leaves g as it is.
std::uint8_t ApplyContrast(std::uint8_t grey, double factor);

// The error carried between the rows of one run's error diffusion: made once per run and
// given every row in order, top to bottom.
class ErrorDiffusion {
 public:
  ErrorDiffusion() = default;

 private:
  friend class PixelMapper;
  std::vector<int> current_;  // this row's carried error, sixteenths of a grey level
  std::vector<int> next_;     // the next row's, gathered while this one is mapped
  std::vector<std::uint8_t> levels_;
  std::int64_t row_ = 0;
};

// The mapping of one run, built once from the character table, the contrast factor and invert: every
// pixel costs a few integer operations, table look-ups and exactly one random draw, and the
// characters placed are those of the per-pixel algorithm (detail::MapPixelPlain) for the same
// sequence of draws.
class PixelMapper {
 public:
  // Fails with "Invalid floating point operation" for a factor that is not a finite number.
  // With `invert`, a pixel whose grey level is g after the contrast increase gets a character
  // of the brightness chosen for 255 - g: light text for a dark background. The draws are
  // the same in number and order, so only the characters differ.
  PixelMapper(const TCharTable& table, double contrastFactor, bool invert = false);

  // Maps `width` pixels (blue, green, red) to `width` characters. Draws random.Below(n) once
  // per pixel, left to right, n being the number of candidates of that pixel. A pixel without
  // any candidate (an empty table) fails with kNoAvailableCharacters.
  void MapRow(const std::uint8_t* bgr, int width, Random& random, char* out) const;

  // The same with Floyd-Steinberg error diffusion. Each pixel's sought level (its grey level
  // after the contrast, or 255 minus that with invert) plus the error carried to it, limited
  // to 0..255, picks the brightness nearest to it as rounded to a whole level; the difference
  // between that limited value and the brightness goes on in sixteenths: 7 to the next pixel
  // of the row, 3, 5 and 1 to the pixels below behind, below and below ahead. Rows run left
  // to right and right to left in turn, the first left to right. With invert the error is
  // that of the sought level, which is the error of the light-on-dark tone shown with its
  // sign turned, so diffusing it keeps the tone shown as near to the picture as without
  // invert. The draws are as MapRow's: once per pixel, left to right, among the candidates
  // of the brightness chosen for it.
  void MapRowDiffused(const std::uint8_t* bgr, int width, ErrorDiffusion& diffusion, Random& random, char* out) const;

  // The grey level after the contrast increase, for a grey level before it.
  std::uint8_t Level(std::uint8_t grey) const { return level_[grey]; }
  // The level sought for a grey level before the contrast: after it, and turned with invert.
  const std::array<std::uint8_t, 256>& SoughtLevels() const { return sought_; }

 private:
  struct Slot {
    std::uint32_t offset;  // first candidate in pool_
    std::uint32_t count;   // number of candidates
  };
  std::array<std::uint8_t, 256> level_{};
  std::array<Slot, 256> slots_{};            // by grey level before contrast
  std::array<std::uint8_t, 256> sought_{};   // by grey level before contrast, inverted if asked
  std::array<std::uint8_t, 256> nearest_{};  // the nearest brightness, by sought level
  std::array<Slot, 256> slotsBySought_{};    // its candidates
  std::string pool_;                         // candidates of each brightness, contiguous, in table order
  bool everyLevelPlaced_ = true;             // every grey level has at least one candidate
};

namespace detail {

// GreyLevel from whole-number arithmetic: S = 30R + 59G + 11B is 100 times the exact value,
// so the extended result is S / 100 except where S is a multiple of 100 and the rounding
// errors leave the total just below the whole number; those colours are found once, by
// evaluating the extended formula, and kept as one bit per colour.
std::uint8_t FastGreyLevel(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Those colours: bit k of entry R * 256 + G is set when (R, G, B0 + 100k), B0 being the blue
// that makes S a multiple of 100, comes out one below S / 100. ComputeLowBits evaluates the
// extended formula for every such colour; kLowBits is its result, computed by the build.
constexpr std::size_t kLowBitsSize = 256 * 256;
std::vector<std::uint8_t> ComputeLowBits();
extern const std::uint8_t kLowBits[kLowBitsSize];

// The per-pixel algorithm as stated: grey level, contrast, a full search of the table for the
// nearest brightness (first strictly nearer wins, starting from distance 255 and brightness
// 0), a fresh candidate list, one draw. The reference the fast path is tested against.
// `invert` searches for 255 minus the grey level after the contrast increase.
char MapPixelPlain(const TCharTable& table, double contrastFactor, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue, Random& random, bool invert = false);

}  // namespace detail

}  // namespace gw
