// What the fuzz targets share: the outcome every input must have (a result, or a gw::Error whose
// text is one of the messages that surface may give; anything else aborts, which the fuzzer
// reports as a finding), and the size above which an input is skipped.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "Tally.h"
#include "picture/Picture.h"
#include "platform/Bitmap24.h"
#include "platform/Error.h"

namespace gw::fuzz {

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// A message that is exactly one of `exact`, or starts with one of `prefixes`.
inline void ExpectMessage(const Error& error, std::initializer_list<std::string_view> exact,
                          std::initializer_list<std::string_view> prefixes = {}) {
  const std::string_view text = error.what();
  for (std::string_view m : exact)
    if (text == m) return;
  for (std::string_view p : prefixes)
    if (text.starts_with(p)) return;
  Fail("unexpected message: " + std::string(text));
}

inline const std::string& OutOfMemory() {
  static const std::string text = SystemError(ENOMEM).what();
  return text;
}

// Pictures up to the program's limits are accepted, but one of hundreds of megapixels costs
// seconds per input and would starve the search; the explicit tests cover those sizes. Inputs
// that declare a size between this and the limit are skipped. Sizes beyond the limit still
// run: they must be refused before anything is allocated, and that is cheap.
inline constexpr std::uint64_t kMaxFuzzPixels = std::uint64_t(1) << 20;

inline bool SkippedSize(std::int64_t width, std::int64_t height, std::uint64_t cap = kMaxFuzzPixels) {
  const std::uint64_t w = std::uint64_t(width < 0 ? -width : width);
  const std::uint64_t h = std::uint64_t(height < 0 ? -height : height);
  const std::uint64_t pixels = w * h, lines = std::max<std::uint64_t>(w, h);
  return (pixels > cap || lines > cap) && pixels <= kMaxBitmapPixels && lines <= kMaxPictureSide;
}

// The size a BMP's header declares, read as the reader reads it; false when the bytes hold no
// header that far.
inline bool DeclaredBmpSize(const std::uint8_t* d, std::size_t size, std::int64_t& width, std::int64_t& height) {
  const auto u16 = [&](std::size_t at) { return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8; };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (size < 26 || d[0] != 'B' || d[1] != 'M') return false;
  if (u32(14) == 12) {
    width = u16(18);
    height = u16(20);
  } else {
    width = std::int32_t(u32(18));
    height = std::int32_t(u32(22));
  }
  return true;
}

}  // namespace gw::fuzz
