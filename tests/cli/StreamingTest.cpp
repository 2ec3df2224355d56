// The streamed conversion of glyphweave-cli (decoder rows through the shrink, the mapping and
// the colour pass, band by band, with or without a reading thread) must give exactly what the
// engine's run gives on the picture loaded whole, for the same seed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <utility>

#include "cli/OutputTarget.h"
#include "cli/PictureSource.h"
#include "cli/TextOutput.h"
#include "convert/ConvertRun.h"
#include "picture/PictureFile.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/Corpus.h"

namespace gw::test {
namespace {

// Lines and the colour of every character, as a run leaves them in a text view.
struct RecordingView : TextView {
  void Clear() override { lines.clear(), colours.clear(); }
  void AppendLine(std::string_view line) override { lines.emplace_back(line); }
  void SelectCharacter(std::int64_t) override {}
  void SetSelectionColour(TColor) override {}
  bool CanColourDirectly() const override { return true; }
  void ColourCharacter(std::int64_t line, std::int64_t column, TColor colour) override {
    colours[{line, column}] = colour;
  }
  std::vector<std::string> lines;
  std::map<std::pair<std::int64_t, std::int64_t>, TColor> colours;
};

struct Options : OptionReader {
  OptionValues v;
  std::string AvailableCharacters() const override { return v.availableCharacters; }
  bool Colour() const override { return v.colour; }
  int HorizontalShrink() const override { return v.horizontalShrink; }
  int VerticalShrink() const override { return v.verticalShrink; }
  int Contrast() const override { return v.contrast; }
};

struct Setting {
  std::vector<std::string> args;
  int hshrink = 100, vshrink = 100, contrast = 0;
  std::string chars = kDefaultAvailableCharacters;
};

// The engine's run on the picture as the window loads it, written in `format` by the same
// writers the tool uses (the colours come from the run's colour pass).
std::string RunInProcess(const std::string& path, const Setting& s, std::uint64_t seed, cli::OutputFormat format,
                         const TempDir& dir) {
  TPicture picture;
  LoadPictureFile(picture, path);
  Options options;
  options.v.horizontalShrink = s.hshrink, options.v.verticalShrink = s.vshrink, options.v.contrast = s.contrast;
  options.v.availableCharacters = s.chars;
  options.v.colour = format == cli::OutputFormat::kAnsi;
  RecordingView view;
  Random random(seed);
  RunState state;
  static const GlyphRasteriser font;
  ConvertRun(picture.ToBitmap24(), options, font, view, random, state);

  const std::string file = dir.File("expected");
  {
    cli::OutputTarget target(file);
    const auto out = cli::MakeTextOutput(format, target);
    out->Begin("");
    for (std::size_t y = 0; y < view.lines.size(); ++y) {
      std::vector<TColor> colours;
      for (std::size_t x = 0; x < view.lines[y].size(); ++x) colours.push_back(view.colours[{y, x}]);
      if (options.v.colour) {
        EXPECT_EQ(colours.size(), view.lines[y].size());
      }
      out->Line(view.lines[y], colours.data());
    }
    out->End();
    target.Commit();
  }
  return ReadFile(file);
}

// The repository's own pictures first, then the shared corpus's.
// A full-colour BMP of 40 x 30 with every pixel different, made for the test.
std::string Gradient(const TempDir& dir) {
  std::vector<Rgb> pixels;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      pixels.push_back({std::uint8_t(6 * x), std::uint8_t(8 * y), std::uint8_t(3 * (x + y))});
  const std::string path = dir.File("gradient.bmp");
  WriteBmp(path, 40, 30, pixels);
  return path;
}

TEST(Streaming, GivesWhatTheRunGives) {
  TempDir dir;
  const std::string own[] = {
      Seed("jpeg_fuzzer/sequential-one-component-per-scan.jpg"),  // colour, baseline
      Seed("jpeg_fuzzer/grey.jpg"),                               // greyscale
      Seed("jpeg_fuzzer/progressive-420.jpg"),                    // decoded whole before the first row
      Seed("bmp_fuzzer/rle4-every-code.bmp"),                     // run-length codes
      Gradient(dir),                                              // full colour
  };
  const std::string shared[] = {
      CorpusPath("jpeg/testorig.jpg"),     // colour, 4:2:0
      CorpusPath("jpeg/gray.jpg"),         // greyscale, quantised and dithered
      CorpusPath("jpeg/progressive.jpg"),  // decoded whole before the first row
      CorpusPath("jpeg/truncated.jpg"),    // completed by the decoder
      CorpusPath("bmpsuite/g/pal8.bmp"),   // a colour table
      CorpusPath("bmpsuite/g/rgb16.bmp"),  // bit fields
  };
  const Setting settings[] = {
      {{}, 100, 100, 0},
      {{"--hshrink", "33", "--vshrink", "50", "--contrast", "40"}, 33, 50, 40},
      {{"--hshrink", "100", "--vshrink", "7", "--contrast", "3"}, 100, 7, 3},
      {{"--hshrink", "75", "--contrast", "100", "--chars", "@#=:. "}, 75, 100, 100, "@#=:. "},
  };
  std::uint64_t seed = 11;
  // The repository's pictures are a few pixels high: a 7 % shrink would leave less than a row.
  const auto check = [&](const std::string& picture, bool tiny) {
    for (const Setting& s : settings) {
      if (tiny && s.vshrink < 50) continue;
      ++seed;
      const std::string expected = RunInProcess(picture, s, seed, cli::OutputFormat::kCp1252, dir);
      ASSERT_FALSE(expected.empty()) << picture;
      for (const char* threads : {"GLYPHWEAVE_THREADS=1", "GLYPHWEAVE_THREADS=2"}) {
        std::vector<std::string> args = s.args;
        args.insert(args.end(), {"--seed", std::to_string(seed), "-f", "cp1252", picture});
        const CliResult r = RunCli(args, {{threads}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == expected) << picture << " " << ::testing::PrintToString(s.args) << " " << threads;
      }
    }
  };
  for (const std::string& picture : own) check(picture, true);
  GW_REQUIRE_CORPUS();
  for (const std::string& picture : shared) check(picture, false);
}

TEST(Streaming, ColoursAreThoseOfTheColourPass) {
  TempDir dir;
  // Unshrunk rows are coloured on the reading side, shrunk ones after the shrink.
  const Setting settings[] = {{{}, 100, 100, 0}, {{"--hshrink", "50", "--vshrink", "50"}, 50, 50, 0}};
  std::vector<std::string> pictures = {Seed("jpeg_fuzzer/sequential-one-component-per-scan.jpg"), Gradient(dir)};
  if (CorpusPresent())
    pictures.insert(pictures.end(), {CorpusPath("jpeg/testorig.jpg"), CorpusPath("bmpsuite/g/rgb24.bmp")});
  for (const std::string& picture : pictures) {
    for (const Setting& s : settings) {
      const std::string expected = RunInProcess(picture, s, 5, cli::OutputFormat::kAnsi, dir);
      std::vector<std::string> args = s.args;
      args.insert(args.end(), {"--seed", "5", "-f", "ansi", picture});
      for (const char* threads : {"GLYPHWEAVE_THREADS=1", "GLYPHWEAVE_THREADS=2"}) {
        const CliResult r = RunCli(args, {{threads}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == expected) << picture << " " << ::testing::PrintToString(s.args) << " " << threads;
      }
    }
  }
  GW_REQUIRE_CORPUS();
}

// A JPEG read in two parts, the lower one by a second decoder on a thread of its own (holding
// shrunk rows where the run shrinks), converts to the same bytes as one decoder, at any line.
TEST(Streaming, ASplitDecodeConvertsAsOneDecoderDoes) {
  GW_REQUIRE_CORPUS();
  const std::string picture = CorpusPath("jpeg/testorig.jpg");  // 227 x 149, colour, one scan
  const std::vector<std::vector<std::string>> settings = {
      {}, {"--hshrink", "33", "--vshrink", "50"}, {"-f", "ansi"}, {"-f", "ansi", "--hshrink", "50", "--vshrink", "7"}};
  for (const std::vector<std::string>& s : settings) {
    std::vector<std::string> args = s;
    args.insert(args.end(), {"--seed", "3", picture});
    const CliResult single = RunCli(args, {{"GLYPHWEAVE_SPLIT=off"}});
    ASSERT_EQ(single.status, 0) << single.err;
    for (const char* split : {"0", "1", "5", "74", "147", "148"}) {
      const CliResult r = RunCli(args, {{std::string("GLYPHWEAVE_SPLIT=") + split}});
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == single.out) << ::testing::PrintToString(s) << " split at " << split;
    }
  }
}

// A pipe is read as it comes, with the same result as the file.
TEST(Streaming, AJpegFromAPipeGivesWhatTheFileGives) {
  TempDir dir;
  const std::string file = Seed("jpeg_fuzzer/sequential-one-component-per-scan.jpg");
  const std::string pipe = dir.File("pipe.jpg");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] { WriteFile(pipe, ReadFile(file)); });
  const CliResult piped = RunCli({"--seed", "9", "--hshrink", "50", pipe});
  writer.join();
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, RunCli({"--seed", "9", "--hshrink", "50", file}).out);
}

// A picture whose header promises more pixels than any bitmap may hold fails when decoding
// starts, on the reading thread; the error must still reach the user, with nothing written.
TEST(Streaming, AnErrorWhileDecodingEndsTheRunOnEitherPath) {
  TempDir dir;
  std::string jpeg = ReadFile(Seed("jpeg_fuzzer/sequential-one-component-per-scan.jpg"));
  const auto sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  jpeg.replace(sof + 5, 4, "\xEA\x60\xEA\x60");  // 60000 x 60000
  const std::string huge = dir.File("huge.jpg");
  WriteFile(huge, jpeg);
  for (const char* threads : {"GLYPHWEAVE_THREADS=1", "GLYPHWEAVE_THREADS=2"}) {
    const CliResult r = RunCli({"--hshrink", "10", huge}, {{threads}});
    EXPECT_EQ(r.status, 1) << threads;
    EXPECT_NE(r.err.find("glyphweave-cli: System Error.  Code: 12."), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Another process shortening the picture while the run decodes it (here, deterministically,
// between opening it and reading its rows) must not end the tool with a signal: the run goes
// on with the bytes it read, or fails with a message. In a child, so a signal fails the test
// instead of ending it.
TEST(Streaming, APictureShortenedDuringTheRunNeverEndsItWithASignal) {
  TempDir dir;
  const std::string file = dir.File("shrinking.jpg");
  for (const char* seed : {"jpeg_fuzzer/sequential-one-component-per-scan.jpg", "jpeg_fuzzer/grey.jpg"}) {
    WriteFile(file, ReadFile(Seed(seed)));
    EXPECT_EXIT(
        {
          try {
            const auto source = cli::OpenPicture(file, true);
            if (truncate(file.c_str(), 0) != 0) _exit(3);
            std::vector<std::uint8_t> rows(std::size_t(source->Width()) * 3 * 8);
            while (source->ReadRows(rows.data(), std::size_t(source->Width()) * 3, 8) > 0) {
            }
          } catch (const Error&) {
            _exit(1);
          }
          _exit(0);
        },
        testing::ExitedWithCode(0), "")
        << seed;
  }
}

}  // namespace
}  // namespace gw::test
