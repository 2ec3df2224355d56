// What each output format writes, byte for byte, on pictures small enough to work out by hand.
#include <gtest/gtest.h>

#include <set>

#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kMagenta{255, 0, 255};

class Formats : public ::testing::Test {
 protected:
  // Black and white pixels, so that with a character that has ink and one that has none the
  // text is known: black takes the inked one (brightness 0), white the empty one (255).
  void SetUp() override {
    WriteBmp(checks, 3, 2, {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite});
    WriteBmp(colours, 3, 2, {kRed, kRed, kWhite, kWhite, kBlack, kMagenta});
    WriteFile(empty, "");
  }
  CliResult Convert(const std::string& picture, std::vector<std::string> options) {
    options.push_back(picture);
    CliResult r = RunCli(options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return r;
  }

  TempDir dir;
  std::string checks = dir.File("checks.bmp");
  std::string colours = dir.File("colours.bmp");
  std::string empty = dir.File("empty.bmp");
};

TEST_F(Formats, TextAndWindows1252AreExact) {
  struct Case {
    std::string chars;  // UTF-8 on the command line
    std::string format;
    std::string expected;
  };
  const Case cases[] = {
      {"@ ", "text", "@ @\n @ \n"},
      {"@ ", "cp1252", "@ @\r\n @ \r\n"},
      // The pound sign is one byte (A3) in the program's character set, two in UTF-8.
      {"\xC2\xA3 ", "text", "\xC2\xA3 \xC2\xA3\n \xC2\xA3 \n"},
      {"\xC2\xA3 ", "cp1252", "\xA3 \xA3\r\n \xA3 \r\n"},
      {"\xE2\x82\xAC ", "cp1252", "\x80 \x80\r\n \x80 \r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(checks, {"--chars", c.chars, "--format", c.format}).out, c.expected) << c.chars << c.format;
  }
  // The default is UTF-8 text, and writing to a file gives the same bytes.
  EXPECT_EQ(Convert(checks, {"--chars", "@ "}).out, "@ @\n @ \n");
  const std::string file = dir.File("out.txt");
  Convert(checks, {"--chars", "@ ", "-f", "cp1252", "-o", file});
  EXPECT_EQ(ReadFile(file), "@ @\r\n @ \r\n");
}

// Every line starts with its first character's colour; a new escape only where the colour
// changes; each line ends with a reset. Colours are those of the hue round trip.
TEST_F(Formats, AnsiColoursEachRunOfCharacters) {
  const std::string expected =
      "\x1b[38;2;253;1;1m@@\x1b[38;2;255;255;255m@\x1b[0m\n"
      "\x1b[38;2;255;255;255m@\x1b[38;2;0;0;0m@\x1b[38;2;253;1;243m@\x1b[0m\n";
  EXPECT_EQ(Convert(colours, {"--chars", "@", "-f", "ansi"}).out, expected);
}

TEST_F(Formats, HtmlIsAStandalonePageWithEscapedText) {
  const std::string named = dir.File("a<b&c.bmp");
  WriteBmp(named, 3, 2, {kRed, kRed, kWhite, kWhite, kBlack, kMagenta});
  struct Case {
    std::string chars;
    std::string shown;
  };
  for (const Case& c :
       {Case{"&", "&amp;"}, Case{"<", "&lt;"}, Case{">", "&gt;"}, Case{"\"", "&quot;"}, Case{"\xC2\xA3", "\xC2\xA3"}}) {
    const std::string page = Convert(named, {"--chars", c.chars, "-f", "html"}).out;
    const std::string& s = c.shown;
    const std::string body =
        "<pre>\n"
        "<span style=\"color:#fd0101\">" +
        s + s +
        "</span>"
        "<span style=\"color:#ffffff\">" +
        s +
        "</span>\n"
        "<span style=\"color:#ffffff\">" +
        s +
        "</span>"
        "<span style=\"color:#000000\">" +
        s +
        "</span>"
        "<span style=\"color:#fd01f3\">" +
        s +
        "</span>\n"
        "</pre>\n</body>\n</html>\n";
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n")) << page;
    EXPECT_TRUE(page.ends_with(body)) << page;
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("monospace"), std::string::npos);
    EXPECT_NE(page.find("<title>a&lt;b&amp;c.bmp</title>"), std::string::npos) << page;
  }
}

// A picture without a pixel is said to be empty in every format, and a file asked for is left
// as it was: art of no lines would look like a run that went wrong without a word.
TEST_F(Formats, AnEmptyPictureIsAnErrorInEveryFormat) {
  const std::string file = dir.File("out.txt");
  WriteFile(file, "earlier art\n");
  for (const char* format : {"text", "cp1252", "ansi", "html", "svg", "png"}) {
    const CliResult r = RunCli({"-f", format, "-o", file, empty});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.err, "glyphweave-cli: The picture is empty: it has no pixels.\n") << format;
    EXPECT_EQ(ReadFile(file), "earlier art\n") << format;
  }
}

// A space and a no-break space both carry no ink, so every white pixel is a random choice
// between the two: the seed alone decides which.
TEST_F(Formats, TheSeedDecidesTheRandomChoice) {
  const std::string white = dir.File("white.bmp");
  WriteBmp(white, 40, 10, std::vector<Rgb>(400, kWhite));
  const std::vector<std::string> options = {"--chars", "@ \xC2\xA0", "-f", "cp1252"};
  auto run = [&](std::vector<std::string> extra) {
    extra.insert(extra.begin(), options.begin(), options.end());
    return Convert(white, extra).out;
  };
  const std::string first = run({"--seed", "7"});
  EXPECT_EQ(run({"--seed", "7"}), first);
  EXPECT_NE(run({"--seed", "8"}), first);
  EXPECT_NE(run({}), run({}));  // from the clock
  std::set<char> used;
  for (char c : first)
    if (c != '\r' && c != '\n') used.insert(c);
  EXPECT_EQ(used, (std::set<char>{' ', '\xA0'}));
}

}  // namespace
}  // namespace gw::test
