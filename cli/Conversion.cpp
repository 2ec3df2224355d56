#include "cli/Conversion.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cli/BandReader.h"
#include "cli/PictureSource.h"
#include "convert/CharTable.h"
#include "convert/ColourPass.h"
#include "convert/PixelMapper.h"
#include "convert/Shrink.h"

namespace gw::cli {

namespace {

// Rows decoded per band: small enough to stay in cache, large enough to keep the threads apart.
constexpr int kBandRows = 16;

// The colour pass's colour of a pixel, remembered for the colours met recently: neighbouring
// pixels of a photo often share a colour, and the hue round trip is the costly part of a pixel.
class ColourCache {
 public:
  TColor operator()(const std::uint8_t* bgr) {
    const std::uint32_t key = std::uint32_t(bgr[0]) | std::uint32_t(bgr[1]) << 8 | std::uint32_t(bgr[2]) << 16;
    Entry& e = entries_[(key * 0x9E3779B1u) >> (32 - kBits)];
    if (e.key != (key | kValid)) {
      e.key = key | kValid;
      e.colour = PassColour(TColorTriple{bgr[0], bgr[1], bgr[2]});
    }
    return e.colour;
  }

 private:
  static constexpr int kBits = 12;
  static constexpr std::uint32_t kValid = 1u << 24;
  struct Entry {
    std::uint32_t key = 0;
    TColor colour = 0;
  };
  std::vector<Entry> entries_ = std::vector<Entry>(std::size_t(1) << kBits);
};

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ConvertPicture(const std::string& path, const OptionValues& values, const GlyphRasteriser& font, Random& random,
                    TextOutput& out) {
  auto source = OpenPicture(path, KindOfPicture(path));
  const int width = source->Width();
  const int height = source->Height();

  // The run shrinks before it builds the table, so a shrink that cannot be done is the error
  // the user sees even when the characters would fail too.
  std::optional<RowShrinker> shrinker;
  if (values.horizontalShrink < 100 || values.verticalShrink < 100)
    shrinker.emplace(width, height, values.horizontalShrink / 100.0, values.verticalShrink / 100.0);
  const int outWidth = shrinker ? shrinker->OutWidth() : width;

  std::unique_ptr<PixelMapper> mapper;
  auto prepare = [&] {
    mapper =
        std::make_unique<PixelMapper>(InitializeCharData(values.availableCharacters, font), values.contrast / 100.0);
    out.Begin(FileNameOf(path));
  };

  std::string chars(std::size_t(outWidth), '\0');
  std::vector<TColor> colours(out.NeedsColour() ? std::size_t(outWidth) : 0);
  ColourCache colourOf;
  auto emitLine = [&](const std::uint8_t* bgr) {
    mapper->MapRow(bgr, outWidth, random, chars.data());
    if (!colours.empty())
      for (int x = 0; x < outWidth; ++x) colours[std::size_t(x)] = colourOf(bgr + 3 * x);
    out.Line(chars, colours.data());
  };
  const RowShrinker::RowSink emitShrunk = [&](int, const std::uint8_t* row) { emitLine(row); };

  const bool threaded = KindOfPicture(path) == PictureKind::kJpeg && UseReadingThread(std::int64_t(width) * height);
  ReadInBands(*source, kBandRows, threaded, prepare, [&](const std::uint8_t* rows, std::size_t stride, int count) {
    for (int r = 0; r < count; ++r) {
      const std::uint8_t* row = rows + stride * std::size_t(r);
      if (shrinker)
        shrinker->PushRow(row, emitShrunk);
      else
        emitLine(row);
    }
  });
  out.End();
}

std::string CharTableText(const std::string& chars, const GlyphRasteriser& font) {
  const TCharTable table = InitializeCharData(chars, font);
  const std::vector<int> ink = MeasureInk(chars, font);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto byte = std::uint8_t(table[i].Ch.at(0));
    char coverage[32];
    const auto end = std::to_chars(coverage, coverage + sizeof coverage, table[i].Coverage).ptr;
    text += std::to_string(i) + '\t' + kHex[byte >> 4] + kHex[byte & 0xF] + '\t' + std::to_string(ink[i]) + '\t' +
            std::string(coverage, end) + '\t' + std::to_string(table[i].Brightness) + '\n';
  }
  return text;
}

}  // namespace gw::cli
