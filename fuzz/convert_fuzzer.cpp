// A picture and the option values through the whole conversion run. The input is the picture's
// bytes followed by a tail: horizontal and vertical shrink, contrast, up to 15 characters and a
// last byte holding the character count (low 4 bits) and flags. The text view checks every
// call against the run's shape: one line per row of the shrunk picture, each character one of
// the available ones, colours only for characters that exist.
#include <bitset>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "convert/ConvertRun.h"
#include "convert/Shrink.h"
#include "options/OptionValues.h"
#include "picture/BmpReader.h"
#include "picture/JpegReader.h"

namespace {

using namespace gw;

// Small pictures keep each run to milliseconds; the readers have their own targets for size.
constexpr std::uint64_t kMaxRunPixels = std::uint64_t(1) << 16;

enum Flags : std::uint8_t {
  kDefaultCharacters = 0x10,
  kColour = 0x20,
  kColourDirectly = 0x40,
  kOutOfRange = 0x80,  // ratios and contrast as signed bytes, as typed into a field not yet left
};

struct Input {
  const std::uint8_t* picture = nullptr;
  std::size_t pictureSize = 0;
  OptionValues values;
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
  in.values.horizontalShrink = raw ? int(std::int8_t(tail[0])) : kShrinkRange.min + tail[0] % 100;
  in.values.verticalShrink = raw ? int(std::int8_t(tail[1])) : kShrinkRange.min + tail[1] % 100;
  in.values.contrast = raw ? int(std::int8_t(tail[2])) : tail[2] % 101;
  if (!(in.flags & kDefaultCharacters)) in.values.availableCharacters.assign(tail + 3, tail + 3 + count);
  in.values.colour = in.flags & kColour;
  in.pictureSize = size - 4 - count;
  return in;
}

struct FixedOptions : OptionReader {
  explicit FixedOptions(const OptionValues& v) : values(v) {}
  std::string AvailableCharacters() const override { return values.availableCharacters; }
  bool Colour() const override { return values.colour; }
  int HorizontalShrink() const override { return values.horizontalShrink; }
  int VerticalShrink() const override { return values.verticalShrink; }
  int Contrast() const override { return values.contrast; }
  OptionValues values;
};

// Keeps only what the checks need, so that a run costs no more memory than its lines.
struct CheckingView : TextView {
  CheckingView(const std::string& characters, bool direct) : direct(direct) {
    for (unsigned char c : characters) allowed.set(c);
  }
  void Clear() override {
    cleared = true;
    lines = 0;
    width = -1;
  }
  void AppendLine(std::string_view line) override {
    fuzz::Check(cleared, "a line before the view was cleared");
    fuzz::Check(width < 0 || std::int64_t(line.size()) == width, "lines of different lengths");
    width = std::int64_t(line.size());
    for (unsigned char c : line) fuzz::Check(allowed.test(c), "a character that is not available");
    ++lines;
  }
  void SelectCharacter(std::int64_t position) override {
    // Line breaks count two positions; a position must fall on a character.
    fuzz::Check(width > 0 && position >= 0 && position % (width + 2) < width && position / (width + 2) < lines,
                "selection outside the text");
    selections++;
  }
  void SetSelectionColour(TColor) override { colours++; }
  bool CanColourDirectly() const override { return direct; }
  void ColourCharacter(std::int64_t line, std::int64_t column, TColor) override {
    fuzz::Check(line >= 0 && line < lines && column >= 0 && column < width, "colour outside the text");
    colours++;
  }

  std::bitset<256> allowed;
  bool direct;
  bool cleared = false;
  std::int64_t lines = 0, width = -1, selections = 0, colours = 0;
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

  const FixedOptions options(in.values);
  const std::string& characters = in.values.availableCharacters;
  CheckingView view(characters, in.flags & kColourDirectly);
  Random random(size);
  RunState state;
  const double horizontal = kShrinkRange.Clamp(in.values.horizontalShrink) / 100.0;
  const double vertical = kShrinkRange.Clamp(in.values.verticalShrink) / 100.0;
  const bool shrinks = horizontal < 1.0 || vertical < 1.0;
  try {
    ConvertRun(picture->ToBitmap24(), options, Font(), view, random, state);
  } catch (const Error& e) {
    const std::string_view text = e.what();
    // Each failure a run may end with, and only where its cause is present.
    if (text == msg::kScanLineOutOfRange)
      fuzz::Check(shrinks, "rows out of range without shrinking");
    else if (text == msg::kNoAvailableCharacters)
      fuzz::Check(characters.empty(), "characters were available");
    else if (text == msg::kInvalidFloatOp)
      fuzz::Check(!characters.empty(), "no ink in no characters");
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
  fuzz::Check(view.cleared && view.lines == height, "not one line per row");
  fuzz::Check(height == 0 || view.width == width, "not one character per pixel");
  fuzz::Check(state.CharData.size() == characters.size(), "a table entry per character");
  const std::int64_t coloured = in.values.colour ? width * height : 0;
  fuzz::Check(view.colours == coloured, "not every character coloured once");
  if (!view.direct) fuzz::Check(view.selections == coloured, "not one selection per coloured character");
  return 0;
}
