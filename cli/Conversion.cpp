#include "cli/Conversion.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli/BandReader.h"
#include "cli/PassColourFast.h"
#include "cli/PictureSource.h"
#include "convert/CharTable.h"
#include "convert/PixelMapper.h"
#include "convert/Shrink.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"

namespace gw::cli {

namespace {

// Rows decoded per band: small enough to stay in cache, large enough to keep the threads apart.
constexpr int kBandRows = 16;

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The tool tells of a stand-in font on its error stream, where the window's program does too.
void TellFontSubstitution(const GlyphRasteriser& font) {
  if (font.Substituted())
    std::cerr << "glyphweave: " << FontSubstitutedText(font.PreferredFamily(), font.FamilyName()) << '\n';
}

}  // namespace

void ConvertPicture(const std::string& path, const RunParameters& run, Random& random, TextOutput& out) {
  auto source = OpenPicture(path, KindOfPicture(path));
  const int width = source->Width();
  const int height = source->Height();
  OptionValues values = run.values;
  if (run.size.Bounds()) FitToSize(values, run.size, width, height);

  // The run shrinks before it builds the table, so a shrink that cannot be done is the error
  // the user sees even when the characters would fail too.
  std::optional<RowShrinker> shrinker;
  if (values.horizontalShrink < 100 || values.verticalShrink < 100)
    shrinker.emplace(width, height, values.horizontalShrink / 100.0, values.verticalShrink / 100.0);
  const int outWidth = shrinker ? shrinker->OutWidth() : width;

  // Loading the font and measuring the characters overlap the decoding of the first bands.
  std::unique_ptr<PixelMapper> mapper;
  auto prepare = [&] {
    const GlyphRasteriser font(values.availableCharacters);  // only what is measured
    TellFontSubstitution(font);
    mapper = std::make_unique<PixelMapper>(InitializeCharData(values.availableCharacters, font),
                                           values.contrast / 100.0, run.invert);
    out.Begin(path == kStandardInput ? "" : FileNameOf(path));
  };

  // Unshrunk rows get their colours as band work, shared between the two sides; shrunk rows
  // are few, and get them as they come out of the shrink.
  const bool coloured = out.NeedsColour();
  const PassColourFast colourOf;
  std::vector<CachedPassColour> cache;  // one per side
  if (coloured) cache.insert(cache.end(), 2, CachedPassColour(colourOf));
  auto colourRow = [&](const std::uint8_t* bgr, int count, TColor* colours, int side) {
    for (int x = 0; x < count; ++x, bgr += 3) colours[x] = cache[side](bgr[0], bgr[1], bgr[2]);
  };
  BandWork work;
  if (coloured && !shrinker) {
    work = [&](Band& band, int side) {
      band.colours.resize(std::size_t(band.rows) * std::size_t(width));
      for (int r = 0; r < band.rows; ++r)
        colourRow(band.Row(r), width, band.colours.data() + std::size_t(r) * width, side);
    };
  }

  std::string chars(std::size_t(outWidth), '\0');
  std::vector<TColor> shrunkColours(coloured && shrinker ? std::size_t(outWidth) : 0);
  auto emitLine = [&](const std::uint8_t* bgr, const TColor* colours) {
    mapper->MapRow(bgr, outWidth, random, chars.data());
    out.Line(chars, colours);
  };
  const RowShrinker::RowSink emitShrunk = [&](int, const std::uint8_t* row) {
    if (coloured) colourRow(row, outWidth, shrunkColours.data(), 1);
    emitLine(row, shrunkColours.data());
  };

  const bool threaded = UseReadingThread(std::int64_t(width) * height);
  ReadInBands(*source, kBandRows, threaded, prepare, work, [&](const Band& band) {
    for (int r = 0; r < band.rows; ++r) {
      if (shrinker)
        shrinker->PushRow(band.Row(r), emitShrunk);
      else
        emitLine(band.Row(r), coloured ? band.colours.data() + std::size_t(r) * width : nullptr);
    }
  });
  out.End();
}

std::string CharTableText(const std::string& chars) {
  const GlyphRasteriser font(chars);
  TellFontSubstitution(font);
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
