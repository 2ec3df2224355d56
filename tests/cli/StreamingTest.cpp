// The streamed conversion of glyphweave-cli (decoder rows through the shrink, the mapping and
// the colour pass, band by band, with or without a reading thread, in one part or two) must give
// exactly what the window's run gives on the picture loaded whole, for the same seed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>
#include <utility>

#include "cli/CliOptions.h"
#include "cli/Conversion.h"
#include "cli/OutputTarget.h"
#include "cli/PictureSource.h"
#include "convert/ConvertRun.h"
#include "export/ModelArt.h"
#include "picture/PictureFile.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/Corpus.h"
#include "text/ArtSink.h"

namespace gw::test {
namespace {

struct Setting {
  std::vector<std::string> args;
  int hshrink = 100, vshrink = 100, contrast = 0;
  std::string chars = kDefaultAvailableCharacters;

  Settings Values(cli::OutputFormat format) const {
    Settings v;
    v.shrink.horizontal = hshrink, v.shrink.vertical = vshrink, v.contrast = contrast;
    v.availableCharacters = chars;
    v.colour = format == cli::OutputFormat::kAnsi;
    return v;
  }
};

// The engine's run on the picture as the window loads and converts it, into a text model,
// written in `format` by the same writers the tool uses.
std::string RunInProcess(const std::string& path, const Setting& s, std::uint64_t seed, cli::OutputFormat format,
                         const TempDir& dir) {
  TPicture picture;
  LoadPictureFile(picture, path);
  const Settings settings = s.Values(format);
  TextModel art;
  ArtSink sink(art);
  static const GlyphRasteriser font;
  RunRequest request{settings, []() -> const GlyphRasteriser& { return font; }, Random(seed)};
  ConvertRun(picture.ToBitmap24(), request, sink);

  const std::string file = dir.File("expected");
  {
    cli::OutputTarget target(file);
    target.MakeTemporary();
    const auto out = MakeArtWriter(format, target);
    WriteModelArt(art, *out, font, "");
    target.Commit();
  }
  return ReadFile(file);
}

// The tool's own conversion, in this process, with the parallelism given.
std::string RunToolInProcess(const std::string& path, const Setting& s, std::uint64_t seed, cli::OutputFormat format,
                             const Parallelism& parallelism, const TempDir& dir) {
  const std::string file = dir.File("tool");
  {
    cli::OutputTarget target(file);
    target.MakeTemporary();
    const auto out = MakeArtWriter(format, target);
    Random random(seed);
    cli::RunParameters run;
    run.values = s.Values(format);
    run.parallelism = parallelism;
    cli::ConvertPicture(path, run, random, *out);
    target.Commit();
  }
  return ReadFile(file);
}

// Each way the tool can read: on one thread, with a reading thread even for small pictures.
const Parallelism kReadingWays[] = {Parallelism::Serial(), {.threads = 2, .readingThreadPixels = 0}};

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
      std::vector<std::string> args = s.args;
      args.insert(args.end(), {"--seed", std::to_string(seed), "-f", "cp1252", picture});
      const CliResult r = RunCli(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == expected) << picture << " " << ::testing::PrintToString(s.args);
      for (const Parallelism& way : kReadingWays)
        EXPECT_TRUE(RunToolInProcess(picture, s, seed, cli::OutputFormat::kCp1252, way, dir) == expected)
            << picture << " " << ::testing::PrintToString(s.args) << " threads " << way.threads;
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
      const CliResult r = RunCli(args);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out == expected) << picture << " " << ::testing::PrintToString(s.args);
      for (const Parallelism& way : kReadingWays)
        EXPECT_TRUE(RunToolInProcess(picture, s, 5, cli::OutputFormat::kAnsi, way, dir) == expected)
            << picture << " " << ::testing::PrintToString(s.args) << " threads " << way.threads;
    }
  }
  GW_REQUIRE_CORPUS();
}

// A JPEG read in two parts, the lower one by a second decoder on a thread of its own (holding
// shrunk rows where the run shrinks), converts to the same bytes as one decoder, at any line.
TEST(Streaming, ASplitDecodeConvertsAsOneDecoderDoes) {
  GW_REQUIRE_CORPUS();
  TempDir dir;
  const std::string picture = CorpusPath("jpeg/testorig.jpg");  // 227 x 149, colour, one scan
  const std::pair<Setting, cli::OutputFormat> settings[] = {{{{}, 100, 100, 0}, cli::OutputFormat::kText},
                                                            {{{}, 33, 50, 0}, cli::OutputFormat::kText},
                                                            {{{}, 100, 100, 0}, cli::OutputFormat::kAnsi},
                                                            {{{}, 50, 7, 0}, cli::OutputFormat::kAnsi}};
  for (const auto& [s, format] : settings) {
    const std::string single = RunToolInProcess(picture, s, 3, format, Parallelism::Serial(), dir);
    ASSERT_FALSE(single.empty());
    for (const int split : {0, 1, 5, 74, 147, 148}) {
      const Parallelism at{.threads = 2, .splitRow = split};
      EXPECT_TRUE(RunToolInProcess(picture, s, 3, format, at, dir) == single)
          << s.hshrink << "/" << s.vshrink << " split at " << split;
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
  for (const char* threads : {"1", "2"}) {
    const CliResult r = RunCli({"--threads", threads, "--hshrink", "10", huge});
    EXPECT_EQ(r.status, 1) << threads;
    EXPECT_EQ(
        r.err,
        "glyphweave-cli: The picture as shrunk is 6,000 x 60,000 pixels; at most 268,435,456 pixels can be held.\n");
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
            const auto source = cli::OpenPicture(file, PictureReading{});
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
