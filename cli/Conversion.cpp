#include "cli/Conversion.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/PictureSource.h"
#include "convert/CharTable.h"
#include "convert/ConvertRun.h"
#include "export/ModelArt.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"
#include "text/ArtSink.h"

namespace gw::cli {

namespace {

std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The tool tells of a stand-in font on its error stream, where the window's program does too.
void TellFontSubstitution(const GlyphRasteriser& font) {
  if (font.Substituted())
    std::cerr << "glyphweave: " << FontSubstitutedText(font.PreferredFace(), font.FaceName()) << '\n';
}

// The font the characters are measured in. One asked for by name must be there: a stand-in
// would give other art than the one asked for, where the default face only has a notice.
const GlyphRasteriser& MakeFont(std::optional<GlyphRasteriser>& font, const std::string& chars,
                                const std::string& family, int size, Coverage coverage) {
  const GlyphRasteriser& made =
      font.emplace(chars, size, 96, family.empty() ? std::string(kPreferredFamily) : family,
                   coverage == Coverage::kGrey ? Smoothing::kAlsoSmooth : Smoothing::kMonochromeOnly);
  if (!family.empty() && made.Substituted()) throw FontNotInstalled(family);
  TellFontSubstitution(made);
  return made;
}

// A decoder's warnings, each said once on the error stream (libpng warns once per damaged chunk,
// and both of a split JPEG's decoders may meet the same cut), from whichever thread decodes.
class Warnings {
 public:
  void operator()(const std::string& words) {
    const std::lock_guard lock(mutex_);
    if (!told_.insert(words).second) return;
    std::cerr << "glyphweave-cli: " << DecoderWarningText(words) << std::endl;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> told_;
};

// The run's lines straight into the writer, as they are made.
class OutputSink : public LineSink {
 public:
  OutputSink(ArtWriter& out, ArtFrame frame, const std::optional<GlyphRasteriser>& font)
      : out_(out), frame_(std::move(frame)), font_(font) {}
  void Begin(int width, int height, bool) override {
    // Every line is `width` characters, each a cell: the widest line is known before the first.
    frame_.columns = width;
    frame_.lines = height;
    frame_.font = &*font_;
    out_.Begin(frame_);
  }
  void Line(std::string_view chars, const TColor* colours) override { out_.Line(chars, colours); }
  void End() override { out_.End(); }

 private:
  ArtWriter& out_;
  ArtFrame frame_;
  const std::optional<GlyphRasteriser>& font_;
};

// The run's lines held as the window's pane holds them, then written as the window's Export
// writes them: with a tab among the characters a line's width in cells is known only once it
// is made, and an image's size comes before its first row.
class HeldOutputSink : public LineSink {
 public:
  HeldOutputSink(ArtWriter& out, std::string title, const std::optional<GlyphRasteriser>& font)
      : out_(out), title_(std::move(title)), font_(font) {}
  void Begin(int width, int height, bool coloured) override { fill_.Begin(width, height, coloured); }
  void Line(std::string_view chars, const TColor* colours) override { fill_.Line(chars, colours); }
  void End() override { WriteModelArt(art_, out_, *font_, title_); }

 private:
  TextModel art_;
  ArtSink fill_{art_};
  ArtWriter& out_;
  std::string title_;
  const std::optional<GlyphRasteriser>& font_;
};

}  // namespace

double FontCellAspect(const std::string& family, int size) {
  // Nothing rasterised: only the metrics are wanted.
  return GlyphRasteriser(std::string_view(), size, 96, family.empty() ? std::string(kPreferredFamily) : family)
      .CellAspect();
}

void ConvertPicture(const std::string& path, const RunParameters& run, Random& random, ArtWriter& out) {
  auto warnings = std::make_shared<Warnings>();
  PictureReading reading{run.autorotate, Waiting::kAllow, run.parallelism};
  reading.warn = [warnings](const std::string& words) { (*warnings)(words); };
  const auto source =
      OpenPicture(path, reading, [](const std::string& note) { std::cerr << "glyphweave-cli: " << note << '\n'; });
  Settings settings = run.values;
  if (run.size.Bounds())
    FitToSize(settings, run.size, source->Width(), source->Height(),
              run.size.cellAspect ? *run.size.cellAspect : FontCellAspect(run.fontFamily, run.fontSize));
  settings.colour = out.NeedsColour();
  settings = settings.Clamped();
  // Loaded only when the table is built, while the first rows are decoded; only the characters
  // that are measured are rasterised.
  std::optional<GlyphRasteriser> font;
  std::string title = path == kStandardInput ? "" : FileNameOf(path);
  std::optional<OutputSink> streamed;
  std::optional<HeldOutputSink> held;
  LineSink& sink = settings.availableCharacters.find('\t') == std::string::npos
                       ? static_cast<LineSink&>(streamed.emplace(out, ArtFrame{0, 0, nullptr, std::move(title)}, font))
                       : held.emplace(out, std::move(title), font);
  const FontSource measured = [&]() -> const GlyphRasteriser& {
    return font ? *font : MakeFont(font, settings.availableCharacters, run.fontFamily, run.fontSize, settings.coverage);
  };
  RunRequest request{settings, measured, random};
  ConvertRows(*source, request, sink, {run.parallelism, run.control});
  random = request.random;
}

std::string CharTableText(const std::string& chars, Coverage coverage, const std::string& fontFamily, int fontSize) {
  std::optional<GlyphRasteriser> made;
  const GlyphRasteriser& font = MakeFont(made, chars, fontFamily, fontSize, coverage);
  const TCharTable table = BuildCharTable(coverage, chars, font);
  std::vector<std::int64_t> ink;
  if (coverage == Coverage::kGrey) {
    ink = MeasureSmoothInk(chars, font);
  } else {
    const std::vector<int> black = MeasureInk(chars, font);
    ink.assign(black.begin(), black.end());
  }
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
