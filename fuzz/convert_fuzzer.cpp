// A picture and the option values through the whole conversion run. The input is the picture's
// bytes followed by a tail: horizontal and vertical shrink, contrast, up to 15 characters and a
// last byte holding the character count (low 4 bits) and flags. The sink checks every line
// against the run's shape: one line per row of the shrunk picture, as wide as announced, each
// character one of the available ones, colours exactly where the run is coloured.
#include <bitset>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "convert/CharTable.h"
#include "convert/ConvertRun.h"
#include "convert/Settings.h"
#include "convert/Shrink.h"
#include "picture/BmpReader.h"
#include "picture/JpegReader.h"

namespace {

using namespace gw;

// Small pictures keep each run to milliseconds; the readers have their own targets for size.
constexpr std::uint64_t kMaxRunPixels = std::uint64_t(1) << 16;

enum Flags : std::uint8_t {
  kDefaultCharacters = 0x10,
  kColour = 0x20,
  kReadingThread = 0x40,
  kOutOfRange = 0x80,  // ratios and contrast as signed bytes, as typed into a field not yet left
};

struct Input {
  const std::uint8_t* picture = nullptr;
  std::size_t pictureSize = 0;
  Settings values;
  std::uint8_t flags = 0;
};

Input Split(const std::uint8_t* data, std::size_t size) {
  Input in{data, size, {}, 0};
  if (size < 4) return in;
  const std::uint8_t last = data[size - 1];
  const std::size_t count = last & 15;
  if (size < 4 + count) return in;
  const std::uint8_t* tail = data + size - 4 - count;
  in.flags = last & 0xF0;
  const bool raw = in.flags & kOutOfRange;
  in.values.shrink.horizontal = raw ? int(std::int8_t(tail[0])) : kShrinkRange.min + tail[0] % 100;
  in.values.shrink.vertical = raw ? int(std::int8_t(tail[1])) : kShrinkRange.min + tail[1] % 100;
  in.values.contrast = raw ? int(std::int8_t(tail[2])) : tail[2] % 101;
  if (!(in.flags & kDefaultCharacters)) in.values.availableCharacters.assign(tail + 3, tail + 3 + count);
  in.values.colour = in.flags & kColour;
  in.pictureSize = size - 4 - count;
  return in;
}

// Keeps only what the checks need, so that a run costs no more memory than its lines.
struct CheckingSink : LineSink {
  explicit CheckingSink(const std::string& characters) {
    for (unsigned char c : characters) allowed.set(c);
  }
  void Begin(int w, int h, bool c) override {
    fuzz::Check(!begun, "begun twice");
    begun = true;
    width = w, height = h, coloured = c;
  }
  void Line(std::string_view line, const TColor* colours) override {
    fuzz::Check(begun, "a line before the run began");
    fuzz::Check(std::int64_t(line.size()) == width, "a line not as wide as announced");
    fuzz::Check(line.empty() || (colours != nullptr) == coloured,
                "colours where the run is not coloured, or none where it is");
    for (unsigned char c : line) fuzz::Check(allowed.test(c), "a character that is not available");
    ++lines;
  }
  void End() override {
    fuzz::Check(lines == height, "not as many lines as announced");
    ended = true;
  }

  std::bitset<256> allowed;
  bool begun = false, ended = false, coloured = false;
  std::int64_t lines = 0, width = -1, height = -1;
};

// The picture as the desktop program holds it after loading the bytes: by their first two
// bytes, a bitmap or a JPEG drawn onto an empty picture. Nothing when the input is skipped.
std::optional<TPicture> Load(const std::uint8_t* data, std::size_t size) {
  std::int64_t width = 0, height = 0;
  if (size == 0 || (data[0] == 'B' && size > 1 && data[1] == 'M')) {
    if (fuzz::DeclaredBmpSize(data, size, width, height) && fuzz::SkippedSize(width, height, kMaxRunPixels))
      return std::nullopt;
    return ReadBmp(data, size);
  }
  const JpegRowDecoder header(data, size);
  if (fuzz::SkippedSize(header.Width(), header.Height(), kMaxRunPixels)) return std::nullopt;
  TPicture picture;
  DrawDecoded(picture, DecodeJpeg(data, size));
  return picture;
}

const GlyphRasteriser& Font() {
  static const GlyphRasteriser font;
  return font;
}

bool NoInk(const std::string& characters) {
  for (int ink : MeasureInk(characters, Font()))
    if (ink > 0) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input in = Split(data, size);
  std::optional<TPicture> picture;
  try {
    picture = Load(in.picture, in.pictureSize);
  } catch (const Error& e) {
    fuzz::ExpectMessage(e, {msg::kBitmapNotValid, msg::kStreamRead, fuzz::OutOfMemory()}, {"JPEG error #"});
    return 0;
  }
  if (!picture) return 0;

  // As the window makes them from its fields.
  const Settings settings = in.values.Clamped();
  const std::string& characters = settings.availableCharacters;
  CheckingSink sink(characters);
  const double horizontal = settings.shrink.horizontal / 100.0;
  const double vertical = settings.shrink.vertical / 100.0;
  const bool shrinks = horizontal < 1.0 || vertical < 1.0;
  const Parallelism parallelism =
      in.flags & kReadingThread ? Parallelism{.threads = 2, .readingThreadPixels = 0} : Parallelism::Serial();
  try {
    RunRequest request{settings, Font, Random(size)};
    ConvertRun(picture->ToBitmap24(), request, sink, {parallelism, nullptr});
  } catch (const Error& e) {
    const std::string_view text = e.what();
    // Each failure a run may end with, and only where its cause is present.
    if (text == msg::kScanLineOutOfRange)
      fuzz::Check(shrinks, "rows out of range without shrinking");
    else if (text == msg::kNoAvailableCharacters)
      fuzz::Check(characters.empty(), "characters were available");
    else if (text == msg::kInvalidFloatOp)
      fuzz::Check(!characters.empty() && NoInk(characters), "no darkest character, yet some have ink");
    else
      fuzz::ExpectMessage(e, {fuzz::OutOfMemory()});
    return 0;
  }

  std::int64_t width = picture->Width(), height = picture->Height();
  if (shrinks) {
    const RowShrinker shrunk(picture->Width(), picture->Height(), horizontal, vertical);
    width = shrunk.OutWidth();
    height = shrunk.OutHeight();
  }
  fuzz::Check(sink.ended && sink.lines == height, "not one line per row");
  fuzz::Check(sink.width == width, "not one character per pixel");
  fuzz::Check(sink.coloured == settings.colour, "coloured unlike the setting");
  return 0;
}
