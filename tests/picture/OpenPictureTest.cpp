// The one way in for pictures: the table of kinds by name and by content, the reader a name and
// its content choose together, EXIF orientation, WebP, and names that would make a reader wait.
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "Encoders.h"
#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "picture/JpegReader.h"
#include "picture/OpenPicture.h"
#include "picture/Orientation.h"
#include "picture/PictureFile.h"
#include "picture/PngReader.h"
#include "platform/Error.h"
#include "tests/support/TurnReference.h"

namespace gw {
namespace {

using test::Bytes;
using test::RgbaPixels;

// Six flat colours far apart, so that a JPEG keeps each recognisable.
const std::map<char, std::array<std::uint8_t, 3>> kColours = {
    {'A', {220, 30, 30}},  {'B', {30, 200, 40}},  {'C', {40, 40, 220}},
    {'D', {230, 230, 40}}, {'E', {230, 40, 230}}, {'F', {40, 220, 220}},
};

// A grid of colour letters, rows separated by '/', each cell `cell` pixels square.
RgbaPixels Grid(const std::string& rows, int cell) {
  // Splits on '/', one string for each row. For the last row find() gives npos, and npos - start
  // is still a huge length, which substr cuts to what is left, so the text after the last slash is
  // kept before the loop breaks.
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t slash = rows.find('/', start);
    lines.push_back(rows.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // The width comes from the first row alone, so every row must be at least as long as it.
  // "ABC/DEF" with a cell of 8 gives 24 x 16 pixels.
  RgbaPixels p{int(lines[0].size()) * cell, int(lines.size()) * cell, {}};
  p.rgba.resize(std::size_t(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Integer division maps a pixel to its cell: with a cell of 8, x = 9 falls in column 1. A
      // letter that is not in kColours makes at() throw.
      const auto& c = kColours.at(lines[std::size_t(y / cell)][std::size_t(x / cell)]);
      std::copy(c.begin(), c.end(), p.At(x, y));
      p.At(x, y)[3] = 255;
    }
  return p;
}

// The letter of the colour nearest to the picture's pixel at each cell's centre, as a grid.
std::string GridOf(const TPicture& picture, int cell) {
  std::string out;
  // RowToBgr writes blue, green, red for each pixel, so one row needs three bytes a pixel whatever
  // the picture's own format is.
  std::vector<std::uint8_t> bgr(std::size_t(picture.Width()) * 3);
  for (int row = 0; row * cell < picture.Height(); ++row) {
    if (row > 0) out += '/';
    picture.RowToBgr(row * cell + cell / 2, bgr.data());
    for (int col = 0; col * cell < picture.Width(); ++col) {
      const std::uint8_t* px = &bgr[std::size_t(col * cell + cell / 2) * 3];
      char best = '?';
      // Squared distances are compared. The test below is strict, so a pixel that is off by 40 in
      // all three channels scores 4800 and stays '?', which shows up in the failing grid instead
      // of passing as a near colour.
      int bestDistance = 3 * 40 * 40;  // farther than that from every colour is no match
      for (const auto& [letter, c] : kColours) {
        // The picture's pixel is blue first and the table's colour is red first, hence px[2]
        // against c[0].
        const int d =
            (px[2] - c[0]) * (px[2] - c[0]) + (px[1] - c[1]) * (px[1] - c[1]) + (px[0] - c[2]) * (px[0] - c[2]);
        if (d < bestDistance) best = letter, bestDistance = d;
      }
      out += best;
    }
  }
  return out;
}

// Every row a source gives, as one picture.
TPicture ReadAllRows(PictureSource& source) {
  // Rows are always collected as 24-bit, so a result can be compared by pixel with a loaded
  // picture that has another format.
  TPicture picture(source.Width(), source.Height(), PixelFormat::k24Bit);
  // An empty picture has no Row(0) to read into, so the source is not asked for rows. Otherwise
  // one call asks for the full height, and a source that gives fewer rows fails the expectation.
  if (!picture.Empty()) {
    EXPECT_EQ(source.ReadRows(picture.Row(0), picture.RowBytes(), picture.Height()), picture.Height());
  }
  return picture;
}

// Only pixel values count here. A test that also cares about the storage format has to compare
// Format() itself.
bool SamePixels(const TPicture& a, const TPicture& b) { return test::MaxDifference(a, b) == 0; }

// The encoders give Bytes, while the OpenPicture that works from memory takes FileBytes, so the
// content is copied across.
FileBytes AsFileBytes(const Bytes& b) { return FileBytes(b.begin(), b.end()); }

// GoogleTest builds a new fixture object for each test, so each test has its own scratch folder
// and file names cannot clash between tests.
class OpenPictureTest : public testing::Test {
 protected:
  // Returns the full path, ready to load. Several tests write one name repeatedly in a loop and
  // rely on the new content replacing the old.
  std::string Write(const std::string& name, const Bytes& bytes) {
    test::WriteBytes(dir_.Path(name), bytes);
    return dir_.Path(name);
  }
  test::TempDir dir_;
};

// --- the table of kinds ---------------------------------------------------------------------

TEST(PictureKinds, TellEachKindByItsNameInAnyCase) {
  // The odd names fix the edges of the rule: a trailing backslash does not hide the extension,
  // only the last extension counts (g.webp.txt is no picture), and a bare final dot gives no kind.
  const struct {
    const char* name;
    PictureKind kind;
  } cases[] = {
      {"a.bmp", PictureKind::kBmp},       {"a.BMP", PictureKind::kBmp},   {"b.jpg", PictureKind::kJpeg},
      {"b.Jpeg", PictureKind::kJpeg},     {"c.png", PictureKind::kPng},   {"c.PNG", PictureKind::kPng},
      {"d.webp", PictureKind::kWebp},     {"d.WebP", PictureKind::kWebp}, {"x.bmp\\", PictureKind::kBmp},
      {"e.gif", PictureKind::kNone},      {"f.tif", PictureKind::kNone},  {"noext", PictureKind::kNone},
      {"g.webp.txt", PictureKind::kNone}, {"h.", PictureKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfName(c.name), c.kind) << c.name;
  // The whole string is compared, so a new kind, another extension or a changed order has to be
  // repeated here.
  EXPECT_EQ(PictureNamePatterns(), "*.bmp *.jpg *.jpeg *.png *.webp");
}

TEST(PictureKinds, TellEachKindByItsFirstBytes) {
  const RgbaPixels pixels = Grid("AB/CD", 2);
  // The cut cases stop one byte before a match is possible: a WebP needs "WEBP" at offset 8, thus
  // 12 bytes, and gets 11; the PNG signature has 8 bytes and gets 7. RIFF alone is not enough, as
  // the WAVE case shows, nor are the two bytes that start a JPEG.
  const struct {
    std::string what;
    Bytes bytes;
    PictureKind kind;
  } cases[] = {
      {"bmp", test::MakeBmp({}), PictureKind::kBmp},
      {"jpeg", test::EncodeJpeg(pixels), PictureKind::kJpeg},
      {"png", test::EncodePng(pixels), PictureKind::kPng},
      {"webp lossless", test::EncodeWebpLossless(pixels), PictureKind::kWebp},
      {"webp lossy", test::EncodeWebpLossy(pixels), PictureKind::kWebp},
      {"riff of another kind", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, PictureKind::kNone},
      {"riff cut short", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B'}, PictureKind::kNone},
      {"png signature cut short", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, PictureKind::kNone},
      {"start of image alone", {0xFF, 0xD8}, PictureKind::kNone},
      {"gif", {'G', 'I', 'F', '8', '9', 'a'}, PictureKind::kNone},
      {"nothing", {}, PictureKind::kNone},
  };
  // The "nothing" case passes a size of 0 with a pointer that may be null, so KindOfContent must
  // look at the size before it reads.
  for (const auto& c : cases) EXPECT_EQ(KindOfContent(c.bytes.data(), c.bytes.size()), c.kind) << c.what;
}

// Only a PNG or WebP name gives way to content of another known kind; BMP and JPEG names are
// read by their own reader whatever they hold.
TEST(PictureKinds, ContentDecidesOnlyForPngAndWebpNames) {
  const RgbaPixels pixels = Grid("AB/CD", 2);
  const Bytes bmp = test::MakeBmp({}), jpeg = test::EncodeJpeg(pixels), png = test::EncodePng(pixels),
              webp = test::EncodeWebpLossless(pixels), other = {'h', 'e', 'l', 'l', 'o'};
  // The rows hold references to the contents above, so those locals must outlive the table. A name
  // of no known kind stays kNone even over valid PNG bytes: content never rescues it at this
  // level.
  const struct {
    PictureKind byName;
    const Bytes& content;
    PictureKind read;
  } cases[] = {
      {PictureKind::kPng, jpeg, PictureKind::kJpeg},   {PictureKind::kPng, webp, PictureKind::kWebp},
      {PictureKind::kPng, bmp, PictureKind::kBmp},     {PictureKind::kPng, other, PictureKind::kPng},
      {PictureKind::kWebp, png, PictureKind::kPng},    {PictureKind::kWebp, jpeg, PictureKind::kJpeg},
      {PictureKind::kWebp, other, PictureKind::kWebp}, {PictureKind::kJpeg, png, PictureKind::kJpeg},
      {PictureKind::kJpeg, webp, PictureKind::kJpeg},  {PictureKind::kBmp, png, PictureKind::kBmp},
      {PictureKind::kBmp, jpeg, PictureKind::kBmp},    {PictureKind::kNone, png, PictureKind::kNone},
  };
  // The failure text looks up the name of the expected kind; for kNone it uses the BMP entry, so a
  // row labelled as BMP may be the kNone one.
  for (const auto& c : cases)
    EXPECT_EQ(KindToRead(c.byName, c.content.data(), c.content.size()), c.read)
        << InfoOf(c.read == PictureKind::kNone ? PictureKind::kBmp : c.read).name;
}

// --- every kind, by name and by bytes -------------------------------------------------------

struct KindCase {
  // Serves both as the name of the file written, whose extension chooses the reader, and as the
  // base of the test's name, so it must be unique among the cases.
  std::string name;
  // A function rather than ready bytes, so that encoding happens when the test runs and not while
  // the suite is being registered.
  std::function<Bytes()> make;
  PictureKind kind;
  bool lossless;  // the very pixels encoded, or only each cell's colour recognisable
  // GoogleTest finds this by argument-dependent lookup and prints the name in failures; without it
  // the parameter would be shown as raw bytes.
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class EveryKind : public OpenPictureTest, public testing::WithParamInterface<KindCase> {};

// Built on the first call and then shared, so the encoders in the suite's parameters and the
// checks in the test body work from the same 24 x 16 pixels.
const RgbaPixels& Opaque() {
  static const RgbaPixels pixels = Grid("ABC/DEF", 8);
  return pixels;
}

// Loads one file by three routes: into a picture by path, as rows from a source opened by path,
// and as a whole picture taken from a source opened on bytes. The first result is checked against
// the grid, and the other two against the first.
TEST_P(EveryKind, LoadsByNameAndByBytesTheSamePixelsTheRowsGive) {
  const KindCase& c = GetParam();
  const Bytes bytes = c.make();
  const std::string path = Write(c.name, bytes);

  TPicture loaded;
  ASSERT_TRUE(LoadPictureFile(loaded, path));
  EXPECT_EQ(GridOf(loaded, 8), "ABC/DEF");
  // A lossy kind cannot give back the exact pixels, so for it the grid of nearest colours above is
  // the whole check.
  if (c.lossless) {
    EXPECT_EQ(test::MaxDifference(loaded, test::Rgba{Opaque().width, Opaque().height, Opaque().rgba}), 0);
  }

  const auto byName = OpenPicture(path, PictureReading{});
  ASSERT_TRUE(byName);
  EXPECT_EQ(byName->Kind(), c.kind);
  EXPECT_TRUE(SamePixels(ReadAllRows(*byName), loaded));

  // With kNone for the name's kind, this overload finds the kind from the bytes alone, unlike
  // KindToRead, which leaves kNone as it is.
  const auto byContent = OpenPicture(AsFileBytes(bytes), PictureKind::kNone, PictureReading{});
  ASSERT_TRUE(byContent);
  EXPECT_EQ(byContent->Kind(), c.kind);
  EXPECT_TRUE(SamePixels(byContent->TakePicture(), loaded));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryKind,
    testing::Values(KindCase{"grid.bmp",
                             [] {
                               // A negative height marks a BMP whose rows run from the top down,
                               // so the loop below can append them in the order y = 0, 1, 2
                               // without flipping.
                               test::BmpLayout layout{Opaque().width, -Opaque().height, 1, 24, 0, {}, {}, {}};
                               // BMP rows are padded to a multiple of four bytes. Testing the
                               // total size is enough, because each earlier row already ended on
                               // such a multiple. Here a row is 24 * 3 = 72 bytes and needs no
                               // padding, but another grid width might.
                               for (int y = 0; y < Opaque().height; ++y) {
                                 for (int x = 0; x < Opaque().width; ++x)
                                   for (int c = 2; c >= 0; --c) layout.pixels.push_back(Opaque().At(x, y)[c]);
                                 while (layout.pixels.size() % 4) layout.pixels.push_back(0);
                               }
                               return test::MakeBmp(layout);
                             },
                             PictureKind::kBmp, true},
                    KindCase{"grid.jpg", [] { return test::EncodeJpeg(Opaque()); }, PictureKind::kJpeg, false},
                    KindCase{"grid.png", [] { return test::EncodePng(Opaque()); }, PictureKind::kPng, true},
                    KindCase{"grid.webp", [] { return test::EncodeWebpLossless(Opaque()); }, PictureKind::kWebp, true},
                    KindCase{"lossy.webp", [] { return test::EncodeWebpLossy(Opaque()); }, PictureKind::kWebp, false}),
    [](const testing::TestParamInfo<KindCase>& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter's name, so
      // "grid.bmp" becomes "grid_bmp".
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// A name that says PNG or WebP over another kind's bytes is read for what it is; a name that
// says BMP or JPEG is not, and fails in its own reader.
TEST_F(OpenPictureTest, MismatchedNameAndContent) {
  const Bytes jpeg = test::EncodeJpeg(Opaque()), png = test::EncodePng(Opaque()),
              webp = test::EncodeWebpLossless(Opaque());
  // The references come straight from the decoders, without the choice of reader that is being
  // tested.
  const TPicture fromJpeg = DecodeJpeg(jpeg.data(), jpeg.size());
  const TPicture fromPng = DecodePng(png.data(), png.size());
  const struct {
    std::string name;
    const Bytes& bytes;
    const TPicture* same;  // the picture it must load as, or none where it fails
    std::string message;
  } cases[] = {
      {"photo.png", jpeg, &fromJpeg, ""},
      {"photo.webp", jpeg, &fromJpeg, ""},
      {"drawing.webp", png, &fromPng, ""},
      {"drawing.png", webp, &fromPng, ""},  // lossless: the same pixels as the PNG
      {"drawing.jpg", png, nullptr, JpegError(53).what()},
      {"drawing.bmp", webp, nullptr, msg::kBitmapNotValid},
      {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, nullptr, "PNG error: "},
      {"text.webp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, nullptr, "WebP error: "},
  };
  for (const auto& c : cases) {
    TPicture picture;
    // ErrorOf gives an empty string when nothing is thrown, which is what the cases that should
    // load expect.
    const std::string error = test::ErrorOf([&] { LoadPictureFile(picture, Write(c.name, c.bytes)); });
    if (c.same) {
      EXPECT_EQ(error, "") << c.name;
      EXPECT_TRUE(SamePixels(picture, *c.same)) << c.name;
    } else {
      // rfind with position 0 can match only at the start, so this tests for a prefix. That lets a
      // case give just "PNG error: " and leave the library's own wording open.
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
      EXPECT_TRUE(picture.Empty()) << c.name;
    }
  }
}

// --- WebP -----------------------------------------------------------------------------------

// Every alpha level over every colour level that matters, in one small picture.
RgbaPixels Translucent() {
  // 64 x 16 is 1024 pixels, so the alpha formula runs through 0 to 255 four times, once every four
  // rows. Pixel (0, 4) has 0 + 4 * 64 = 256, which wraps to 0. Each repeat meets the same red and
  // green but a blue 68 higher.
  RgbaPixels p{64, 16, {}};
  p.rgba.resize(std::size_t(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      std::uint8_t* px = p.At(x, y);
      px[0] = std::uint8_t(x * 4);
      px[1] = std::uint8_t(255 - x * 4);
      px[2] = std::uint8_t(y * 17);
      px[3] = std::uint8_t((x + y * p.width) % 256);
    }
  return p;
}

TEST_F(OpenPictureTest, WebpAlphaGoesOntoWhiteExactlyAsPngAlphaDoes) {
  const RgbaPixels pixels = Translucent();
  TPicture webp, png;
  ASSERT_TRUE(LoadPictureFile(webp, Write("a.webp", test::EncodeWebpLossless(pixels))));
  ASSERT_TRUE(LoadPictureFile(png, Write("a.png", test::EncodePng(pixels))));
  EXPECT_TRUE(SamePixels(webp, png));
  // The stored pixel at (0, 0) is red 0, green 255, blue 0 with alpha 0, so any of its colour
  // leaking through would leave a channel below 255.
  std::vector<std::uint8_t> bgr(std::size_t(webp.Width()) * 3);
  webp.RowToBgr(0, bgr.data());
  EXPECT_EQ(bgr[0], 255);  // alpha 0 at (0, 0): white whatever the colour
  EXPECT_EQ(bgr[1], 255);
  EXPECT_EQ(bgr[2], 255);
}

TEST_F(OpenPictureTest, LossyWebpGivesWhatLibwebpDecodes) {
  const Bytes file = test::EncodeWebpLossy(Translucent());
  int width = 0, height = 0;
  // libwebp allocates this buffer and returns null when it cannot decode. Its rows are packed
  // without padding, so row y starts at y * width * 3.
  std::uint8_t* reference = WebPDecodeBGR(file.data(), file.size(), &width, &height);
  ASSERT_NE(reference, nullptr);
  TPicture picture;
  ASSERT_TRUE(LoadPictureFile(picture, Write("lossy.webp", file)));
  ASSERT_EQ(picture.Width(), width);
  ASSERT_EQ(picture.Height(), height);
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> bgr(std::size_t(width) * 3);
    picture.RowToBgr(y, bgr.data());
    EXPECT_TRUE(std::equal(bgr.begin(), bgr.end(), reference + std::size_t(y) * width * 3)) << "row " << y;
  }
  // The buffer came from libwebp's allocator and must go back through WebPFree, after the last row
  // has been compared.
  WebPFree(reference);
}

TEST_F(OpenPictureTest, BadWebpFilesFailWithAReason) {
  const Bytes good = test::EncodeWebpLossless(Translucent());
  // The RIFF size of 22 counts what follows it: 4 bytes of "WEBP", 8 of chunk header and 10 of
  // VP8X payload, 30 bytes in all. The canvas sides are stored less one, so 3 stands for 4.
  Bytes animated = {
      'R', 'I', 'F', 'F', 22, 0,    0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8',
      'X', 10,  0,   0,   0,  0x02, 0, 0, 0,   3,   0,   0,   3,   0,   0};  // VP8X with the animation flag, 4 x 4
  // The full text is given where the reader has a specific reason; elsewhere only the prefix is
  // fixed.
  const struct {
    std::string what;
    Bytes bytes;
    std::string message;
  } cases[] = {
      {"cut after its header", Bytes(good.begin(), good.begin() + 30), "WebP error: the file ends early"},
      {"cut in half", Bytes(good.begin(), good.begin() + long(good.size() / 2)), "WebP error: "},
      {"only RIFF", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}, "WebP error: "},
      {"animated", animated, "WebP error: animated pictures are not read"},
      {"empty", {}, "WebP error: "},
  };
  for (const auto& c : cases) {
    TPicture picture;
    const std::string error = test::ErrorOf([&] { LoadPictureFile(picture, Write("bad.webp", c.bytes)); });
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
  }
}

// --- EXIF orientation -----------------------------------------------------------------------

// What a camera stores for the upright grid "ABC/DEF" under each orientation value: the grid
// turned the other way, so that turning it as the tag says shows it upright.
struct Stored {
  int orientation;
  const char* grid;
};
// Values 5 to 8 swap the sides, so their grids are two cells wide and three high. For 6 the stored
// picture is turned clockwise: the first column of "CF/BE/AD", read from the bottom up, becomes
// the top row "ABC".
constexpr Stored kStored[] = {
    {1, "ABC/DEF"},  {2, "CBA/FED"},  {3, "FED/CBA"},  {4, "DEF/ABC"},
    {5, "AD/BE/CF"}, {6, "CF/BE/AD"}, {7, "FC/EB/DA"}, {8, "DA/EB/FC"},
};

class EveryOrientation : public OpenPictureTest, public testing::WithParamInterface<Stored> {};

TEST_P(EveryOrientation, JpegIsTurnedUprightInTheWindowAndInTheRows) {
  // Sixteen pixels are whole 8 x 8 JPEG blocks even where colour is stored at half resolution, so
  // no block mixes two cells.
  constexpr int kCell = 16;
  const Stored& s = GetParam();
  // The tag is read by its own byte order, so each orientation is tried in both. The window's load
  // and the row source are checked separately, since either could miss the turn.
  for (const bool bigEndian : {false, true}) {
    const std::string path =
        Write("phone.jpg", test::EncodeJpeg(Grid(s.grid, kCell), test::ExifWithOrientation(s.orientation, bigEndian)));
    TPicture picture;
    ASSERT_TRUE(LoadPictureFile(picture, path));
    EXPECT_EQ(GridOf(picture, kCell), "ABC/DEF") << "big-endian " << bigEndian;
    const auto rows = OpenPicture(path, PictureReading{});
    EXPECT_EQ(GridOf(ReadAllRows(*rows), kCell), "ABC/DEF") << "big-endian " << bigEndian;
  }
  // Not turned when asked not to.
  const std::string path =
      Write("phone.jpg", test::EncodeJpeg(Grid(s.grid, kCell), test::ExifWithOrientation(s.orientation)));
  // The first field switches turning off, so the grid must come out as the file stores it, sides
  // unswapped.
  const auto asStored = OpenPicture(path, PictureReading{false, Waiting::kRefuse});
  EXPECT_EQ(GridOf(ReadAllRows(*asStored), kCell), s.grid);
}

// The same turns on pixels of one byte (a greyscale JPEG's indices) and of three.
TEST_P(EveryOrientation, TurnsIndexedAndFullColourPixelsAlike) {
  const Stored& s = GetParam();
  // One pixel for each cell makes a picture of 3 x 2 or 2 x 3, where a single misplaced pixel
  // already changes the grid.
  const RgbaPixels stored = Grid(s.grid, 1);
  TPicture full(stored.width, stored.height, PixelFormat::k24Bit);
  std::vector<TColorTriple> table;
  // The map is walked in letter order, so index 0 is A and index 5 is F. The triple takes blue
  // first, hence the reversed channels.
  for (const auto& [letter, c] : kColours) table.push_back({c[2], c[1], c[0]});
  TPicture indexed(stored.width, stored.height, PixelFormat::k8Bit, table);
  for (int y = 0; y < stored.height; ++y)
    for (int x = 0; x < stored.width; ++x) {
      const std::uint8_t* c = stored.At(x, y);
      // The temporary array lives until the end of this statement, long enough for the copy from
      // its data().
      std::copy_n(std::array<std::uint8_t, 3>{c[2], c[1], c[0]}.data(), 3, full.Row(y) + x * 3);
      for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].Red == c[0] && table[i].Green == c[1] && table[i].Blue == c[2])
          indexed.Row(y)[x] = std::uint8_t(i);
    }
  // The product's turn, and the plain one the product is held against elsewhere.
  const Orientation orientation = Orientation(s.orientation);
  for (const auto& turn : {test::TurnedWhole, test::TurnedReference}) {
    EXPECT_EQ(GridOf(turn(full, orientation), 1), "ABC/DEF");
    // A turn must move the indices and keep 8 bits rather than expand to full colour. GridOf then
    // reads through the colour table, so a table lost on the way would show as wrong letters.
    const TPicture turned = turn(indexed, orientation);
    EXPECT_EQ(turned.Format(), PixelFormat::k8Bit);
    EXPECT_EQ(GridOf(turned, 1), "ABC/DEF");
  }
}

INSTANTIATE_TEST_SUITE_P(Exif, EveryOrientation, testing::ValuesIn(kStored),
                         [](const testing::TestParamInfo<Stored>& info) {
                           return "Orientation" + std::to_string(info.param.orientation);
                         });

// A JPEG that says nothing of its orientation, or says it is upright, loads exactly as the
// decoder gives it, and its rows still come from the streaming decoder.
TEST_F(OpenPictureTest, JpegWithoutATurnIsTheDecodersPictureByteForByte) {
  const RgbaPixels pixels = Grid("ABC/DEF", 8);
  // No EXIF at all, the upright value 1, and 9, which lies outside 1 to 8 and counts as upright.
  for (const auto& app1 : {std::optional<Bytes>(), std::optional<Bytes>(test::ExifWithOrientation(1)),
                           std::optional<Bytes>(test::ExifWithOrientation(9))}) {
    const Bytes file = test::EncodeJpeg(pixels, app1);
    TPicture expected;
    // The decoder's picture goes through DrawDecoded first, because the loaded picture is compared
    // by format and raw row bytes and not just by colour.
    DrawDecoded(expected, DecodeJpeg(file.data(), file.size()));
    TPicture loaded;
    ASSERT_TRUE(LoadPictureFile(loaded, Write("plain.jpg", file)));
    // These stop the test on a mismatch, since the loop below uses the loaded picture's height and
    // row size to read the expected one.
    ASSERT_EQ(loaded.Format(), expected.Format());
    ASSERT_EQ(loaded.Height(), expected.Height());
    for (int y = 0; y < loaded.Height(); ++y)
      ASSERT_TRUE(std::equal(loaded.Row(y), loaded.Row(y) + loaded.RowBytes(), expected.Row(y))) << "row " << y;
  }
}

TEST(ExifOrientation, ReadsTheTagAndIgnoresWhatCannotBeRead) {
  // Skips the six bytes "Exif" and two zeros that open the segment, since ExifOrientation starts
  // at the TIFF header. The offsets patched below count from the segment's start and so include
  // those six.
  const auto orientationOf = [](const Bytes& exif) { return int(ExifOrientation(exif.data() + 6, exif.size() - 6)); };
  const auto cut = [](Bytes b, std::size_t drop) {
    b.resize(b.size() - drop);
    return b;
  };
  // Each patch spoils one field of a little-endian block: byte 6 is the first byte-order letter,
  // byte 8 the low byte of the TIFF magic 42, and byte 10 the low byte of the first directory's
  // offset, which becomes at least 240 and points past the end.
  Bytes badOrder = test::ExifWithOrientation(6);
  badOrder[6] = 'X';
  Bytes badMagic = test::ExifWithOrientation(6);
  badMagic[8] = 43;
  Bytes farDirectory = test::ExifWithOrientation(6);
  farDirectory[10] = 0xF0;
  Bytes twoValues = test::ExifWithOrientation(6);
  // Past the six-byte prefix come 8 bytes of TIFF header, 2 for the number of entries, and 4 for
  // the entry's tag and type, which leads to its count.
  twoValues[6 + 8 + 2 + 4] = 2;  // the entry's count
  // Whatever cannot be used falls back to 1, upright, and is never an error. The value 0x0106 has
  // 6 in its low byte, so a reader that looked at that byte alone would wrongly turn the picture.
  const struct {
    std::string what;
    Bytes exif;
    int orientation;
  } cases[] = {
      {"little-endian", test::ExifWithOrientation(6), 6},
      {"big-endian", test::ExifWithOrientation(8, true), 8},
      {"after other entries", test::ExifWithOrientation(3, false, 3, 5), 3},
      {"as a LONG", test::ExifWithOrientation(5, true, 4), 5},
      {"of another type", test::ExifWithOrientation(6, false, 7), 1},
      {"zero", test::ExifWithOrientation(0), 1},
      {"nine", test::ExifWithOrientation(9), 1},
      {"beyond a SHORT's byte", test::ExifWithOrientation(0x0106), 1},
      {"neither byte order", badOrder, 1},
      {"not TIFF", badMagic, 1},
      {"directory past the end", farDirectory, 1},
      {"two values", twoValues, 1},
      {"entry cut off", cut(test::ExifWithOrientation(6), 8), 1},
      {"header only", cut(test::ExifWithOrientation(6), 18), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(orientationOf(c.exif), c.orientation) << c.what;
}

// The EXIF segment is found among the markers before the first scan, wherever it is.
TEST(ExifOrientation, IsFoundInTheFirstExifSegmentOfAJpeg) {
  const RgbaPixels pixels = Grid("AB", 8);
  const Bytes tagged = test::EncodeJpeg(pixels, test::ExifWithOrientation(6));
  EXPECT_EQ(int(JpegOrientation(tagged.data(), tagged.size())), 6);
  const Bytes untagged = test::EncodeJpeg(pixels);
  EXPECT_EQ(int(JpegOrientation(untagged.data(), untagged.size())), 1);

  // An APP1 that is XMP, not EXIF, comes first and is passed over; fill bytes before a marker
  // are allowed.
  const std::string xmp = "http://ns.adobe.com/xap/1.0/";
  Bytes both = test::EncodeJpeg(pixels, Bytes(xmp.begin(), xmp.end() + 1));
  const Bytes exif = test::ExifWithOrientation(8);
  // The first 0xFF is the fill byte and 0xFF 0xE1 is the marker. The length is big-endian and
  // counts its own two bytes: 32 bytes of EXIF would be written as 0, 34.
  Bytes segment = {0xFF, 0xFF, 0xE1, std::uint8_t((exif.size() + 2) >> 8), std::uint8_t(exif.size() + 2)};
  segment.insert(segment.end(), exif.begin(), exif.end());
  const Bytes tables = {0xFF, 0xDB};  // the first marker after the application segments
  both.insert(std::search(both.begin(), both.end(), tables.begin(), tables.end()), segment.begin(), segment.end());
  EXPECT_EQ(int(JpegOrientation(both.data(), both.size())), 8);
  TPicture picture;
  EXPECT_NO_THROW(picture = OpenPicture(AsFileBytes(both), PictureKind::kJpeg, PictureReading{})->TakePicture());
  EXPECT_EQ(picture.Width(), 8);  // turned: 16 x 8 stored
  EXPECT_EQ(picture.Height(), 16);

  // A segment whose length runs past the end, and a file cut inside the markers.
  Bytes overlong = tagged;
  // Bytes 0 to 3 are the start of image and the first segment's marker, so byte 4 is the high byte
  // of that segment's length. It now claims at least 65280 bytes, far more than this small file
  // holds.
  overlong[4] = 0xFF;
  EXPECT_EQ(int(JpegOrientation(overlong.data(), overlong.size())), 1);
  // Three bytes end inside the first marker, so the search must stop there without reading on.
  EXPECT_EQ(int(JpegOrientation(tagged.data(), 3)), 1);
  const Bytes notJpeg = test::EncodePng(pixels);
  EXPECT_EQ(int(JpegOrientation(notJpeg.data(), notJpeg.size())), 1);
}

// The files a real EXIF writer made (exiftool: several directories, either byte order).
TEST(ExifOrientation, ReadsWhatAnExifWriterWrote) {
  // The loop takes the files in name order, each with the value it must give. The last two add a
  // little-endian file and a greyscale one to the plain run from 1 to 8.
  for (const auto& [file, orientation] : std::map<std::string, int>{{"orientation1.jpg", 1},
                                                                    {"orientation2.jpg", 2},
                                                                    {"orientation3.jpg", 3},
                                                                    {"orientation4.jpg", 4},
                                                                    {"orientation5.jpg", 5},
                                                                    {"orientation6.jpg", 6},
                                                                    {"orientation7.jpg", 7},
                                                                    {"orientation8.jpg", 8},
                                                                    {"orientation6-little-endian.jpg", 6},
                                                                    {"orientation8-grey.jpg", 8}}) {
    const std::vector<std::uint8_t> bytes =
        test::ReadBytes(std::string(GLYPHWEAVE_FUZZ_CORPUS) + "/exif_fuzzer/" + file);
    EXPECT_EQ(int(JpegOrientation(bytes.data(), bytes.size())), orientation) << file;
  }
}

}  // namespace
}  // namespace gw
