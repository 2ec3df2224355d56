// Pictures from standard input, PNG pictures, and --invert, end to end through the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "convert/CharTable.h"
#include "convert/PixelMapper.h"
#include "platform/GlyphRasteriser.h"
#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

namespace fs = std::filesystem;

std::string PngFixture(const std::string& name) { return std::string(GLYPHWEAVE_PNG_FIXTURES) + "/" + name; }
std::string JpegSeed(const std::string& name) { return std::string(GLYPHWEAVE_JPEG_SEEDS) + "/" + name; }

class StandardInput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Rgb> pixels;
    for (int i = 0; i < 12 * 7; ++i) pixels.push_back({std::uint8_t(i * 3), std::uint8_t(255 - i * 2), 40});
    WriteBmp(bmp, 12, 7, pixels);
  }
  TempDir dir;
  std::string bmp = dir.File("p.bmp");
};

TEST_F(StandardInput, EachKindIsToldByItsFirstBytes) {
  for (const std::string& file : {bmp, JpegSeed("progressive-420.jpg"), JpegSeed("grey.jpg"), PngFixture("rgba8.png"),
                                  PngFixture("palette2-trns.png")}) {
    const CliResult named = RunCli({"--seed", "7", "--hshrink", "50", "--vshrink", "50", file});
    ASSERT_EQ(named.status, 0) << file << named.err;
    RunSettings redirected;
    redirected.stdinFile = file;
    const CliResult fromFile = RunCli({"--seed", "7", "--hshrink", "50", "--vshrink", "50", "-"}, redirected);
    EXPECT_EQ(fromFile.status, 0) << file << fromFile.err;
    EXPECT_EQ(fromFile.out, named.out) << file;
    RunSettings piped;
    piped.stdinPipe = ReadFile(file);
    const CliResult fromPipe = RunCli({"--seed", "7", "--hshrink", "50", "--vshrink", "50", "-"}, piped);
    EXPECT_EQ(fromPipe.status, 0) << file << fromPipe.err;
    EXPECT_EQ(fromPipe.out, named.out) << file;
  }
  // A file whose name says another kind is read by its content.
  const std::string misnamed = dir.File("really-a-png.bmp");
  fs::copy_file(PngFixture("rgb8.png"), misnamed);
  RunSettings redirected;
  redirected.stdinFile = misnamed;
  EXPECT_EQ(RunCli({"--seed", "7", "-"}, redirected).out, RunCli({"--seed", "7", PngFixture("rgb8.png")}).out);
}

// The lines and the longest line of a text.
std::pair<int, std::size_t> Shape(const std::string& text) {
  int lines = 0;
  std::size_t longest = 0;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines)
    longest = std::max(longest, end - start);
  return {lines, longest};
}

// A phone photo stored on its side (24 x 17, tagged "turn 90 degrees") comes out standing unless
// the turn is declined; WebP is read by name and from standard input alike.
TEST(PictureKinds, TheToolTurnsPhotosAndReadsWebp) {
  const std::string turned = Seed("exif_fuzzer/orientation6.jpg");
  const std::string webp = Seed("webp_fuzzer/lossless-alpha.webp");
  const struct {
    std::vector<std::string> args;
    std::pair<int, std::size_t> shape;  // lines, characters a line
  } cases[] = {
      {{turned}, {24, 17}},
      {{"--no-autorotate", turned}, {17, 24}},
      {{webp}, {9, 13}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--seed", "3", "--chars", "@:. "};  // one byte a character
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Shape(r.out), c.shape) << c.args.front();
  }
  RunSettings piped;
  piped.stdinPipe = ReadFile(webp);
  EXPECT_EQ(RunCli({"--seed", "3", "-"}, piped).out, RunCli({"--seed", "3", webp}).out);
}

TEST_F(StandardInput, AnythingElseIsRefused) {
  const std::string png = ReadFile(PngFixture("rgb8.png"));
  const struct {
    std::string bytes;
    std::string message;
  } cases[] = {
      {"", "The picture is empty: it has no pixels."},
      {"hello\n", "Standard input holds no BMP, JPEG, PNG or WebP picture."},
      {"GIF89a\x01\x00\x01\x00", "Standard input holds no BMP, JPEG, PNG or WebP picture."},
      {std::string("\xFF\xD8", 2), "Standard input holds no BMP, JPEG, PNG or WebP picture."},
      {png.substr(0, 7), "Standard input holds no BMP, JPEG, PNG or WebP picture."},
      // The right first bytes, then nothing that reader can use.
      {"BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "Stream read error."},
      {std::string("\xFF\xD8\xFF\xD9", 4), "JPEG error #"},
      {png.substr(0, 8), "PNG error: the file ends early"},
      {png.substr(0, png.size() / 2), "PNG error: "},
  };
  for (const auto& c : cases) {
    RunSettings piped;
    piped.stdinPipe = c.bytes;
    const CliResult r = RunCli({"-"}, piped);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("glyphweave-cli: " + c.message, 0), 0u) << c.message << " | " << r.err;
  }
  // A terminal is no picture: a usage error, before anything is read from it.
  const CliResult terminal = RunCliInTerminal({"-"}, 80, 24);
  EXPECT_EQ(terminal.status, 2);
  EXPECT_NE(terminal.out.find("standard input is a terminal"), std::string::npos) << terminal.out;
}

// Every PNG of the fixtures converts exactly as the 24-bit BMP that another decoder made of it.
TEST(Png, EveryKindConvertsAsItsDecodeByAnotherTool) {
  std::vector<fs::path> pngs;
  for (const auto& entry : fs::directory_iterator(GLYPHWEAVE_PNG_FIXTURES))
    if (entry.path().extension() == ".png") pngs.push_back(entry.path());
  std::sort(pngs.begin(), pngs.end());
  ASSERT_GE(pngs.size(), 20u);
  for (const fs::path& png : pngs) {
    const std::string bmp = fs::path(png).replace_extension(".bmp").string();
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-f", "ansi"}, {"-f", "cp1252", "--hshrink", "50", "--vshrink", "50"}}) {
      std::vector<std::string> args{"--seed", "11"};
      args.insert(args.end(), options.begin(), options.end());
      args.push_back(png.string());
      const CliResult fromPng = RunCli(args);
      args.back() = bmp;
      const CliResult fromBmp = RunCli(args);
      ASSERT_EQ(fromPng.status, 0) << png << fromPng.err;
      ASSERT_EQ(fromBmp.status, 0) << bmp << fromBmp.err;
      EXPECT_EQ(fromPng.out, fromBmp.out) << png << " " << options[1];
    }
  }
}

// The colour sequences of an ansi or html text, without the characters between them.
std::vector<std::string> Colours(const std::string& text) {
  static const std::regex colour("\x1b\\[38;2;[0-9;]+m|color:#[0-9a-f]{6}");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), colour); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

TEST(Invert, EachCharacterIsTheOneForTheInvertedGreyWithTheSameDraws) {
  TempDir dir;
  const std::string path = dir.File("greys.bmp");
  // Every grey level, and colours whose grey level is not their channels'.
  std::vector<Rgb> pixels;
  for (int g = 0; g < 256; ++g) pixels.push_back({std::uint8_t(g), std::uint8_t(g), std::uint8_t(g)});
  for (int i = 0; i < 256; ++i) pixels.push_back({std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(255 - i)});
  WriteBmp(path, 64, 8, pixels);

  const std::string chars = "@#%+=-:. ";
  const GlyphRasteriser font;
  const TCharTable table = InitializeCharData(chars, font);
  for (int contrast : {0, 40}) {
    const CliResult r = RunCli(
        {"--invert", "--seed", "99", "--chars", chars, "--contrast", std::to_string(contrast), "-f", "cp1252", path});
    ASSERT_EQ(r.status, 0) << r.err;
    Random random(99);
    std::string expected;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      expected += detail::MapPixelPlain(table, contrast / 100.0, pixels[i].r, pixels[i].g, pixels[i].b, random, true);
      if (i % 64 == 63) expected += "\r\n";
    }
    EXPECT_EQ(r.out, expected) << contrast << "%";
  }
  // Black takes white's character and white black's (grey 255 ends row 3; 66 bytes a row).
  const CliResult plain = RunCli({"--seed", "99", "--chars", chars, "-f", "cp1252", path});
  const CliResult inverted = RunCli({"--invert", "--seed", "99", "--chars", chars, "-f", "cp1252", path});
  const std::size_t white = 3 * 66 + 63;
  EXPECT_EQ(plain.out[white], ' ');
  EXPECT_EQ(inverted.out.front(), plain.out[white]);
  EXPECT_EQ(inverted.out[white], plain.out.front());
  // The colours stay those of the picture.
  for (const char* format : {"ansi", "html"}) {
    const CliResult a = RunCli({"--seed", "3", "-f", format, path});
    const CliResult b = RunCli({"--invert", "--seed", "3", "-f", format, path});
    ASSERT_EQ(a.status, 0);
    EXPECT_NE(a.out, b.out) << format;
    EXPECT_EQ(Colours(a.out), Colours(b.out)) << format;
    EXPECT_GE(Colours(a.out).size(), 300u) << format;
  }
}

}  // namespace
}  // namespace gw::test
