// The command line's contract: exit statuses, messages, help, version and the character table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>

#include "cli/OptionTable.h"
#include "convert/CharTable.h"
#include "convert/Settings.h"
#include "platform/Cp1252.h"
#include "platform/GlyphRasteriser.h"
#include "tests/cli/CliRunner.h"
#include "tests/support/Corpus.h"

namespace gw::test {
namespace {

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBmp(picture, 3, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}});
    WriteFile(dir.File("empty.bmp"), "");
    WriteFile(dir.File("empty.png"), "");
    WriteBmp(dir.File("zero.bmp"), 0, 0, {});
    // A text chunk whose checksum fails, between the header and the image data: libpng drops
    // it with a warning and reads on.
    const std::string png = ReadFile(std::string(GLYPHWEAVE_PNG_FIXTURES) + "/rgb8.png");
    WriteFile(dir.File("damaged-chunk.png"),
              png.substr(0, 33) + std::string("\0\0\0\x04tEXta\0bc\0\0\0\0", 16) + png.substr(33));
    WriteFile(dir.File("png-named.jpg"), png);
  }
  TempDir dir;
  std::string picture = dir.File("small.bmp");
};

struct StatusCase {
  std::vector<std::string> args;  // "PIC" stands for the small picture, "DIR/" for the folder,
                                  // "CORPUS/" for the shared corpus
  int status;
  std::string stderrHas;
};

TEST_F(CommandLine, ExitStatusesAndMessages) {
  const std::string tryHelp = "Try 'glyphweave-cli --help' for more information.\n";
  const StatusCase cases[] = {
      {{"PIC", "--seed", "1"}, 0, ""},
      {{"--hshrink", "100", "--vshrink=100", "--contrast", "0", "-fcp1252", "PIC"}, 0, ""},
      {{}, 2, "no picture given"},
      {{"PIC", "PIC"}, 2, "one too many"},
      {{"--frobnicate", "PIC"}, 2, "unknown option '--frobnicate'\n"},
      // The nearest known option: a slip of one or two keys, a unique beginning, a lost dash.
      {{"--widht", "80", "PIC"}, 2, "unknown option '--widht' (did you mean '--width'?)\n"},
      {{"--inverse", "PIC"}, 2, "unknown option '--inverse' (did you mean '--invert'?)\n"},
      {{"--hshrnik=5", "PIC"}, 2, "unknown option '--hshrnik=5' (did you mean '--hshrink'?)\n"},
      {{"--cell", "2", "PIC"}, 2, "unknown option '--cell' (did you mean '--cell-aspect'?)\n"},
      {{"-height", "9", "PIC"}, 2, "unknown option '-height' (did you mean '--height'?)\n"},
      {{"--colour", "PIC"}, 2, "unknown option '--colour'\n"},
      {{"-x", "PIC"}, 2, "unknown option '-x'"},
      {{"PIC", "--hshrink"}, 2, "--hshrink: a value is missing"},
      {{"--hshrink", "0", "PIC"}, 2, "--hshrink: 0 is out of range 1..100"},
      {{"--vshrink", "101", "PIC"}, 2, "--vshrink: 101 is out of range 1..100"},
      {{"--vshrink", "99999999999999999999", "PIC"}, 2, "out of range 1..100"},
      {{"--contrast", "-1", "PIC"}, 2, "--contrast: -1 is out of range 0..100"},
      // A font asked for by name must be installed; its size is a character height.
      {{"--font", "Liberation Mono", "--font-size", "16", "PIC"}, 0, ""},
      {{"--font", "No Such Mono", "PIC"}, 1, "No fixed-pitch font \"No Such Mono\" is installed."},
      // Names as fontconfig spells them or not; a proportional face would not line up.
      {{"--font", "liberation MONO", "PIC"}, 0, ""},
      {{"--font", "liberation sans", "PIC"},
       1,
       "glyphweave-cli: The font \"Liberation Sans\" is not fixed-pitch: its characters would not line up.\n"},
      {{"--font", "", "PIC"}, 2, "--font: the font name is empty"},
      {{"--font-size", "5", "PIC"}, 2, "--font-size: 5 is out of range 6..48"},
      {{"--font-size", "49", "PIC"}, 2, "--font-size: 49 is out of range 6..48"},
      {{"--contrast", "101", "PIC"}, 2, "out of range 0..100"},
      {{"--hshrink", "5O", "PIC"}, 2, "--hshrink: '5O' is not a whole number"},
      {{"--hshrink", "", "PIC"}, 2, "is not a whole number"},
      {{"--contrast", "2.5", "PIC"}, 2, "is not a whole number"},
      {{"--seed", "-3", "PIC"}, 2, "--seed: '-3' is not a whole number"},
      {{"--seed", "18446744073709551616", "PIC"}, 2, "--seed"},
      {{"--format", "pdf", "PIC"}, 2, "--format: unknown format 'pdf'"},
      {{"--chars", "ab\xE4\xB8\xAD", "PIC"}, 2, "--chars: U+4E2D is not a Windows-1252 character"},
      {{"--chars", "a\xFF", "PIC"}, 2, "--chars: the text is not valid UTF-8"},
      {{"--table=yes"}, 2, "--table: takes no value"},
      {{"--table", "PIC"}, 2, "--table takes no picture"},
      // An empty name would quietly mean standard output.
      {{"-o", "", "PIC"}, 2, "-o: the file name is empty"},
      {{"--output=", "PIC"}, 2, "--output: the file name is empty"},
      // After "--" a picture's name may begin with a dash.
      {{"--", "-o.bmp"}, 1, "/-o.bmp\". No such file or directory.\n"},
      {{"DIR/picture.gif"}, 2, "must end in .bmp, .jpg, .jpeg, .png or .webp; - reads standard input"},
      {{"DIR/noextension"}, 2, "must end in .bmp, .jpg, .jpeg, .png or .webp"},
      {{"DIR/missing.png"}, 1, "Cannot open file \"DIR/missing.png\". No such file or directory.\n"},
      // No picture is no art: said, not printed as nothing.
      {{"DIR/empty.png"}, 1, "glyphweave-cli: The picture is empty: it has no pixels.\n"},
      {{"DIR/empty.bmp"}, 1, "glyphweave-cli: The picture is empty: it has no pixels.\n"},
      {{"DIR/zero.bmp"}, 1, "glyphweave-cli: The picture is empty: it has no pixels.\n"},
      // The bytes decide what is read, and a note says so.
      {{"DIR/png-named.jpg"},
       0,
       "glyphweave-cli: note: \"DIR/png-named.jpg\" holds a PNG picture, not a JPEG one; it is read as PNG\n"},
      // Damage read past is told, once, and the art still comes.
      {{"DIR/damaged-chunk.png"}, 0, "glyphweave-cli: warning: tEXt: CRC error\n"},
      {{"CORPUS/jpeg/truncated.jpg"}, 0, "glyphweave-cli: warning: Premature end of JPEG file\n"},
      // A limit is named with the picture's size, not as the system's lack of memory.
      {{"BAD/png-100000x100000-header.png"},
       1,
       "glyphweave-cli: The picture is 100,000 x 100,000 pixels; at most 268,435,456 pixels can be held.\n"},
      {{"BAD/png-one-column-65537-rows.png"},
       1,
       "glyphweave-cli: The picture is 1 x 65,537 pixels; a side can be at most 65,536 pixels.\n"},
      {{"DIR/missing.bmp"}, 1, "Cannot open file \"DIR/missing.bmp\". No such file or directory.\n"},
      {{"DIR/missing.jpeg"}, 1, "Cannot open file \"DIR/missing.jpeg\". No such file or directory.\n"},
      {{"--chars", "   ", "PIC"}, 1, "glyphweave-cli: Invalid floating point operation.\n"},
      {{"--chars", "", "PIC"}, 1, "There are no available characters to draw with."},
      {{"--vshrink", "50", "PIC"}, 1, "glyphweave-cli: Scan line index out of range.\n"},
      {{"--coverage", "fine", "PIC"}, 2, "--coverage: unknown table 'fine' (grey or design)"},
      {{"--dither=yes", "PIC"}, 2, "--dither: takes no value"},
      {{"--match", "outline", "PIC"}, 2, "--match: unknown choice 'outline' (tone or shape)"},
      // The shrink comes before the table in a run, so its error is the one shown.
      {{"--vshrink", "50", "--chars", " ", "PIC"}, 1, "Scan line index out of range."},
      {{"--chars", "", "DIR/empty.bmp"}, 1, "The picture is empty"},
      {{"CORPUS/jpeg/empty.jpg"}, 1, "glyphweave-cli: The picture is empty: it has no pixels.\n"},
      {{"CORPUS/jpeg/bmp-as.jpg"}, 0, "holds a BMP picture, not a JPEG one; it is read as BMP\n"},
      // libjpeg's own words follow its code.
      {{"CORPUS/jpeg/monkey12.jpg"}, 1, "glyphweave-cli: JPEG error #15: Unsupported JPEG data precision 12.\n"},
      {{"CORPUS/jpeg/jpeg-as.bmp"}, 0, "holds a JPEG picture, not a BMP one; it is read as JPEG\n"},
  };
  bool corpusCases = false;
  for (const StatusCase& c : cases) {
    bool fromCorpus = false;
    std::vector<std::string> args;
    std::string expected = c.stderrHas;
    for (std::string a : c.args) {
      if (a == "PIC") a = picture;
      if (a.starts_with("DIR/")) a = dir.File(a.substr(4));
      if (a.starts_with("BAD/")) a = std::string(GLYPHWEAVE_BAD_INPUTS) + a.substr(3);
      if (a.starts_with("CORPUS/")) fromCorpus = true, a = CorpusPath(a.substr(7));
      args.push_back(a);
    }
    corpusCases |= fromCorpus;
    if (fromCorpus && !CorpusPresent()) continue;
    if (auto at = expected.find("DIR/"); at != std::string::npos) expected.replace(at, 4, dir.Path() + "/");
    const CliResult r = RunCli(args);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find(expected), std::string::npos) << shown << "\n" << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "") << shown;
    } else if (!c.stderrHas.empty()) {
      EXPECT_NE(r.out, "") << shown;
    }
    // A terminal shows what it is given: no carriage return at a line's end.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << shown;
    // A usage error says why in one line and then where to read more, no more; other failures
    // say nothing of the help.
    EXPECT_EQ(r.err.find("--help") != std::string::npos, c.status == 2) << shown;
    if (c.status == 2) {
      EXPECT_TRUE(r.err.starts_with("glyphweave-cli: ")) << shown << r.err;
      EXPECT_EQ(r.err.find('\n') + 1, r.err.size() - tryHelp.size()) << shown << r.err;
      EXPECT_TRUE(r.err.ends_with(tryHelp)) << shown << r.err;
    }
  }
  if (corpusCases) GW_REQUIRE_CORPUS();
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    const CliResult r = RunCli({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("Usage: glyphweave-cli [OPTIONS] PICTURE\n")) << r.out;
    EXPECT_EQ(r.err, "");
    // Every option of the table is listed at the start of its own line, where a reader looks
    // for it, with its argument and help beside it.
    for (const cli::OptionRow& option : cli::Options()) {
      const std::string shortName = option.shortName ? std::string{'-', option.shortName, ','} : "   ";
      const std::string argument = option.argument.empty() ? "" : " " + std::string(option.argument);
      const std::regex line("\n  " + shortName + " " + std::string(option.longName) + argument + "  +[a-z.(]");
      EXPECT_TRUE(std::regex_search(r.out, line)) << option.longName;
    }
    // Read in an 80-column terminal, no line wraps.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // Examples show it in use, and PNG's transparency is explained.
    for (const char* shown : {"not enlarged", "\nExamples:\n", "  glyphweave-cli photo.jpg ", "| glyphweave-cli",
                              "onto white", "Exit status"})
      EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
  }
  const CliResult v = RunCli({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, "glyphweave-cli " GLYPHWEAVE_VERSION "\n");
}

// The font engine only reports a stand-in face; the tool is the one that tells the user, once,
// on its error stream, and goes on.
TEST_F(CommandLine, AStandInFontIsToldOnceAndTheRunGoesOn) {
  const std::string fonts = "/usr/share/fonts/truetype/dejavu";
  if (access(fonts.c_str(), R_OK) != 0) GTEST_SKIP() << "needs the DejaVu fonts in " << fonts;
  const std::string config = dir.File("fonts.conf");
  WriteFile(config, "<?xml version=\"1.0\"?><fontconfig><dir>" + fonts + "</dir><cachedir>" + dir.File("cache") +
                        "</cachedir></fontconfig>");
  // Which face stands in is fontconfig's choice among those it was given.
  const std::string told = "glyphweave: the font \"Liberation Mono 1.07\" is not installed; using \"DejaVu ";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--table"}, {"--seed", "1", picture}}) {
    const CliResult r = RunCli(args, {{"FONTCONFIG_FILE=" + config}});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with(told)) << r.err;
    EXPECT_TRUE(r.err.ends_with("\" instead.\n")) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.out, "");
  }
  EXPECT_EQ(RunCli({"--table"}).err, "") << "with the preferred font installed, nothing is told";
}

// Each line: index, byte in hex, ink pixels, Coverage, Brightness; the same table the run builds.
TEST_F(CommandLine, TableListsTheMeasuredCharacters) {
  const GlyphRasteriser font;
  for (const std::string& chars : {kDefaultAvailableCharacters, std::string("\xA3@ .\xA0")}) {
    const CliResult r = RunCli({"--table", "--chars", Cp1252ToUtf8(chars)});
    ASSERT_EQ(r.status, 0) << r.err;
    const TCharTable table = InitializeCharData(chars, font);
    const std::vector<int> ink = MeasureInk(chars, font);
    const int cellPixels = font.CellWidth() * (font.CellWidth() + 3);
    std::istringstream lines(r.out);
    std::string line;
    std::size_t i = 0;
    for (; std::getline(lines, line); ++i) {
      ASSERT_LT(i, table.size());
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      ASSERT_EQ(f.size(), 5u) << line;
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", unsigned(std::uint8_t(chars[i])));
      EXPECT_EQ(f[0], std::to_string(i));
      EXPECT_EQ(f[1], hex);
      EXPECT_EQ(f[2], std::to_string(ink[i]));
      double coverage = -1;
      std::from_chars(f[3].data(), f[3].data() + f[3].size(), coverage);
      EXPECT_EQ(coverage, table[i].Coverage) << line;
      EXPECT_EQ(coverage, double(ink[i]) / cellPixels) << line;
      // The shortest text that reads back as the same double: no padding zeros, no exponent.
      if (ink[i] == 0) {
        EXPECT_EQ(f[3], "0");
      }
      if (ink[i] == 20 && cellPixels == 88) {
        EXPECT_EQ(f[3], "0.22727272727272727");
      }
      EXPECT_EQ(f[3].find_first_of("eE"), std::string::npos) << line;
      EXPECT_EQ(f[4], std::to_string(table[i].Brightness));
    }
    EXPECT_EQ(i, table.size());
  }
  const CliResult spaces = RunCli({"--table", "--chars", "  "});
  EXPECT_EQ(spaces.status, 1);
  EXPECT_EQ(spaces.out, "");
  EXPECT_EQ(RunCli({"--table", "--chars", ""}).out, "");
}

}  // namespace
}  // namespace gw::test
