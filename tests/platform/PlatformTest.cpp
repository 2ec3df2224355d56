#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/Bitmap24.h"
#include "platform/Cp1252.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"
#include "platform/Random.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/Files.h"

namespace gw {
namespace {

TEST(Bitmap24, RowAccessFailsOutsideTheRows) {
  Bitmap24 bmp(3, 2);
  EXPECT_NO_THROW(bmp.ScanLine(0));
  EXPECT_NO_THROW(bmp.ScanLine(1));
  for (int row : {-1, 2, 1000}) {
    try {
      bmp.ScanLine(row);
      FAIL() << row;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
  }
  Bitmap24 empty;
  EXPECT_THROW(empty.ScanLine(0), Error);
}

TEST(Bitmap24, ResizeKeepsPixelsAndWhitensNewOnes) {
  Bitmap24 bmp(2, 2);
  bmp.ScanLine(1)[3] = 7;
  bmp.SetSize(3, 3);
  EXPECT_EQ(bmp.ScanLine(1)[3], 7);
  EXPECT_EQ(bmp.ScanLine(2)[8], 0xFF);
  EXPECT_EQ(bmp.RowBytes(), 9u);
}

TEST(Bitmap24, TooLargeIsTheOutOfMemorySystemError) {
  try {
    Bitmap24 huge(1 << 20, 1 << 20);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), std::string("System Error.  Code: 12.\r\n") + std::strerror(ENOMEM));
  }
}

TEST(ErrorText, MessageBoxAddsAFullStopAfterLaterCharacters) {
  EXPECT_EQ(MessageBoxText("Division by zero"), "Division by zero.");
  EXPECT_EQ(MessageBoxText("Done."), "Done.");
  EXPECT_EQ(MessageBoxText("odd!"), "odd!");  // '!' sorts before '.'
  EXPECT_EQ(MessageBoxText(""), "");
  EXPECT_EQ(CannotOpenFile("/x/y.bmp", ENOENT).what(),
            std::string("Cannot open file \"/x/y.bmp\". ") + std::strerror(ENOENT));
  EXPECT_STREQ(JpegError(53).what(), "JPEG error #53");
}

// Every builder fills its text from the table; an exhausted heap is shown as "Out of memory".
TEST(ErrorText, BuildersAndTheTextOfAnyException) {
  const struct {
    std::string built;
    std::string expected;
  } cases[] = {
      {CannotCreateFile("/x/y.txt", EACCES).what(),
       std::string("Cannot create file \"/x/y.txt\". ") + std::strerror(EACCES)},
      {CannotWriteFile("/x/y.txt", ENOSPC).what(),
       std::string("Cannot write file \"/x/y.txt\". ") + std::strerror(ENOSPC)},
      {CannotWriteFile("", EPIPE).what(), std::string("Cannot write to standard output. ") + std::strerror(EPIPE)},
      {SystemError(ENOMEM).what(), std::string("System Error.  Code: 12.\r\n") + std::strerror(ENOMEM)},
      {FontCellTooNarrow("Mono", 8).what(), "The font \"Mono\" cannot be drawn with characters 8 pixels wide"},
      {ErrorText(std::bad_alloc()), "Out of memory"},
      {ErrorText(Error(msg::kDivByZero)), "Division by zero"},
      {ErrorText(std::runtime_error("anything else")), "anything else"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST(Random, SameSeedSameSequenceAndDrawsStayBelowTheBound) {
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Next(), b.Next());
  Random r(7);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) {
    const auto v = r.Below(3);
    ASSERT_LT(v, 3u);
    ++counts[v];
  }
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
  EXPECT_EQ(r.Below(1), 0u);
}

TEST(Cp1252, RoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += char(b);
  std::string back;
  char32_t bad = 0;
  ASSERT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back, bad));
  EXPECT_EQ(back, all);
  EXPECT_EQ(Cp1252ToUtf8("\xA3\x80"), "\xC2\xA3\xE2\x82\xAC");
  EXPECT_FALSE(Utf8ToCp1252("\xE2\x96\x88", back, bad));  // a full block has no byte
  EXPECT_EQ(bad, U'\u2588');
  EXPECT_FALSE(Utf8ToCp1252("\xC3", back, bad));
}

TEST(GlyphRasteriser, LiberationMonoAdvancesOneCellOfEightPixels) {
  const GlyphRasteriser font;
  EXPECT_EQ(font.FamilyName(), "Liberation Mono");
  // Version 1.07 from its own file, whatever other versions fontconfig knows of.
  EXPECT_EQ(font.FilePath(), kPreferredFile);
  EXPECT_TRUE(font.FaceName().starts_with("Liberation Mono 1.07")) << font.FaceName();
  EXPECT_EQ(font.CellWidth(), 8);
  EXPECT_EQ(font.Advance(), 8);
  EXPECT_GE(font.LineHeight(), 11);
  EXPECT_GT(font.Glyph('M').cover.size(), 0u);
  const auto& space = font.Glyph(' ').cover;
  EXPECT_TRUE(std::all_of(space.begin(), space.end(), [](std::uint8_t v) { return v == 0; }));
}

// A missing preferred face is reported to the caller, never printed: the program and the tool
// decide how to tell the user.
TEST(GlyphRasteriser, ReportsAStandInFontWithoutPrintingIt) {
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const GlyphRasteriser standIn(11, 96, "Glyphweave No Such Family");
  const GlyphRasteriser preferred;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(standIn.Substituted());
  EXPECT_EQ(standIn.PreferredFamily(), "Glyphweave No Such Family");
  EXPECT_NE(standIn.FamilyName(), "");
  EXPECT_EQ(standIn.Advance(), standIn.CellWidth());
  EXPECT_FALSE(preferred.Substituted());
  EXPECT_EQ(preferred.PreferredFamily(), kPreferredFamily);
  EXPECT_EQ(preferred.PreferredFace(), "Liberation Mono 1.07");
  EXPECT_EQ(standIn.PreferredFace(), "Glyphweave No Such Family");
  EXPECT_EQ(FontSubstitutedText("A", "B"), "the font \"A\" is not installed; using \"B\" instead.");
}

// Every start looks the face up in the font directories alone; the whole configuration must
// agree, or the quick look-up would give another face than fontconfig's rules.
TEST(GlyphRasteriser, FontDirectoriesAloneFindTheFaceTheWholeConfigurationFinds) {
  const std::string whole = detail::FaceFromWholeConfiguration("Liberation Mono");
  ASSERT_FALSE(whole.empty()) << "Liberation Mono is not installed";
  EXPECT_EQ(detail::FaceFromFontDirectories("Liberation Mono"), whole);
  EXPECT_EQ(GlyphRasteriser().FilePath(), whole);
  EXPECT_EQ(whole, kPreferredFile);
  EXPECT_EQ(detail::FaceFromFontDirectories("No Such Family Anywhere"), "");
}

// A configuration named by the user is obeyed even where the font directories alone would
// find the preferred face: here one that lists no fonts at all.
TEST(GlyphRasteriser, AConfigurationNamedByTheEnvironmentDecides) {
  char path[] = "/tmp/glyphweave-fonts-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const char kNoFonts[] = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  ASSERT_EQ(write(fd, kNoFonts, sizeof kNoFonts - 1), ssize_t(sizeof kNoFonts - 1));
  close(fd);
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  setenv("FONTCONFIG_FILE", path, 1);
  const std::string error = test::ErrorOf([] { GlyphRasteriser font; });
  if (before)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  unlink(path);
  EXPECT_EQ(error, "No fixed-pitch font could be loaded for the text pane");
  EXPECT_FALSE(detail::FaceFromFontDirectories("Liberation Mono").empty());
}

// A configuration in the user's own folder is obeyed too: one that rejects the preferred file
// gets the nearest face that is left, named as a stand-in, rather than the rejected file.
TEST(GlyphRasteriser, AConfigurationInTheUsersFolderDecides) {
  char home[] = "/tmp/glyphweave-home-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr) << std::strerror(errno);
  std::filesystem::create_directories(std::string(home) + "/.config/fontconfig");
  test::Write(std::string(home) + "/.config/fontconfig/fonts.conf",
              "<?xml version=\"1.0\"?>\n<fontconfig><selectfont><rejectfont><glob>" + std::string(kPreferredFile) +
                  "</glob></rejectfont></selectfont></fontconfig>\n");
  // Saved and put back as they were, set or not.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH"}) {
    const char* value = std::getenv(name);
    saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("HOME", home, 1);
  for (const char* name : {"XDG_CONFIG_HOME", "FONTCONFIG_FILE", "FONTCONFIG_PATH"}) unsetenv(name);
  std::string path;
  bool substituted = false;
  const std::string error = test::ErrorOf([&] {
    const GlyphRasteriser font;
    path = font.FilePath();
    substituted = font.Substituted();
  });
  for (const auto& [name, value] : saved)
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  std::filesystem::remove_all(home);
  // Without another monospaced face the error is the one of no font at all.
  if (error.empty()) {
    EXPECT_NE(path, kPreferredFile);
    EXPECT_TRUE(substituted);
  } else {
    EXPECT_EQ(error, "No fixed-pitch font could be loaded for the text pane");
  }
}

// Through a configuration of the user's own, the face is looked for by its family and version:
// found wherever fontconfig lists it, and where it is missing the nearest stands in, named.
TEST(GlyphRasteriser, AConfigurationOfTheUsersOwnFindsTheSameFace) {
  const std::string liberation = "/usr/share/fonts/truetype/liberation";
  const std::string liberation2 = "/usr/share/fonts/truetype/liberation2";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
  struct Case {
    std::vector<std::string> folders;
    bool substituted;
    std::string face;  // what FaceName() begins with
  };
  const Case cases[] = {
      {{liberation2, dejavu, liberation}, false, "Liberation Mono 1.07"},
      {{liberation2, dejavu}, true, "Liberation Mono 2."},
      {{dejavu}, true, "DejaVu "},  // which of them is fontconfig's choice
  };
  char folder[] = "/tmp/glyphweave-fonts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr) << std::strerror(errno);
  const std::string config = std::string(folder) + "/fonts.conf";
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  int run = 0;
  for (const Case& c : cases) {
    if (!std::all_of(c.folders.begin(), c.folders.end(),
                     [](const std::string& f) { return access(f.c_str(), R_OK) == 0; }))
      continue;  // CI installs them all
    ++run;
    std::string text = "<?xml version=\"1.0\"?>\n<fontconfig>";
    for (const std::string& f : c.folders) text += "<dir>" + f + "</dir>";
    text += "<cachedir>" + std::string(folder) + "/cache</cachedir></fontconfig>\n";
    test::Write(config, text);
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    const GlyphRasteriser font;
    EXPECT_EQ(font.Substituted(), c.substituted) << c.face;
    EXPECT_TRUE(font.FaceName().starts_with(c.face)) << font.FaceName();
    if (!c.substituted) {
      EXPECT_EQ(font.FilePath(), kPreferredFile);
    }
  }
  if (before)
    setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else
    unsetenv("FONTCONFIG_FILE");
  std::filesystem::remove_all(folder);
  if (run == 0) GTEST_SKIP() << "needs the fonts of fonts-liberation, fonts-liberation2 and fonts-dejavu";
}

// The tool rasterises only its characters; each must come out as in the window's rasteriser
// of every byte, whichever others are left out.
TEST(GlyphRasteriser, ASelectionOfBytesGivesTheSameGlyphs) {
  const GlyphRasteriser all;
  const std::string_view selections[] = {"M", "W.", " .:-=+*#%@", "\x80\xA3\xFF\x01", "zyxwvutsrqponmlkjihgfedcba"};
  for (std::string_view bytes : selections) {
    const GlyphRasteriser some(bytes);
    EXPECT_EQ(some.FilePath(), all.FilePath());
    EXPECT_EQ(some.Ascent(), all.Ascent());
    EXPECT_EQ(some.LineHeight(), all.LineHeight());
    for (char c : bytes) {
      const GlyphBitmap& a = all.Glyph(std::uint8_t(c));
      const GlyphBitmap& b = some.Glyph(std::uint8_t(c));
      EXPECT_EQ(std::tie(b.left, b.top, b.width, b.rows, b.cover), std::tie(a.left, a.top, a.width, a.rows, a.cover))
          << "byte " << int(std::uint8_t(c)) << " of \"" << bytes << '"';
    }
  }
  const GlyphRasteriser some("M.");
  EXPECT_THROW(some.Glyph('N'), std::logic_error);
  InkCanvas canvas(40, 14);
  EXPECT_THROW(some.DrawText(canvas, 0, 0, "MN"), std::logic_error);
}

TEST(GlyphRasteriser, DrawTextIsOpaqueAndClipped) {
  const GlyphRasteriser font;
  InkCanvas canvas(20, 12);
  canvas.pixels.assign(canvas.pixels.size(), 1);
  font.DrawText(canvas, -1, -2, "  ");  // spaces: paper over the cells, no ink
  int ink = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 15; ++x) ink += canvas.at(x, y);
  EXPECT_EQ(ink, 0);
  EXPECT_EQ(canvas.at(19, 0), 1);  // beyond the text: untouched
}

}  // namespace
}  // namespace gw
