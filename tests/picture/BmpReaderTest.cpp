#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>

#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "platform/Error.h"

namespace gw {
namespace {

using test::BmpLayout;
using test::MakeBmp;

std::string ErrorReading(const std::vector<std::uint8_t>& bytes) {
  return test::ErrorOf([&] { ReadBmp(bytes.data(), bytes.size()); });
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint8_t> With(BmpLayout layout, const std::function<void(BmpLayout&)>& change) {
  change(layout);
  return MakeBmp(layout);
}

const BmpLayout kPal8{2, 2, 1, 8, 0, {}, {{0, 0, 0}, {255, 255, 255}}, {0, 1, 0, 0, 1, 0, 0, 0}};
const BmpLayout kBitFields{2, 1, 1, 16, 3, {0xF800, 0x07E0, 0x001F}, {}, {0xFF, 0xFF, 0, 0}};

TEST(BmpReader, RefusesWithTheMessageForEachFault) {
  const std::vector<std::uint8_t> pal8 = MakeBmp(kPal8), fields = MakeBmp(kBitFields);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"shorter than the file header", Cut(pal8, 13), msg::kStreamRead},
      {"only the signature", Cut(pal8, 2), msg::kStreamRead},
      {"BA, an array of bitmaps",
       [&] {
         auto b = pal8;
         b[1] = 'A';
         return b;
       }(),
       msg::kBitmapNotValid},
      {"a JPEG's first bytes",
       [&] {
         auto b = pal8;
         b[0] = 0xFF;
         b[1] = 0xD8;
         return b;
       }(),
       msg::kBitmapNotValid},
      {"planes 0", With(kPal8, [](BmpLayout& s) { s.planes = 0; }), msg::kBitmapNotValid},
      {"planes 2", With(kPal8, [](BmpLayout& s) { s.planes = 2; }), msg::kBitmapNotValid},
      {"ends inside the header size", Cut(pal8, 16), msg::kStreamRead},
      {"ends inside the information header", Cut(pal8, 14 + 30), msg::kStreamRead},
      {"ends inside the masks", Cut(fields, 14 + 40 + 6), msg::kStreamRead},
      {"ends inside the colour table", Cut(pal8, 14 + 40 + 5), msg::kStreamRead},
      {"2 bits per pixel", With(kPal8, [](BmpLayout& s) { s.bits = 2; }), msg::kBitmapNotValid},
      {"64 bits per pixel", With(kPal8, [](BmpLayout& s) { s.bits = 64; }), msg::kBitmapNotValid},
      {"bit fields at 24 bits", With(kBitFields, [](BmpLayout& s) { s.bits = 24; }), msg::kBitmapNotValid},
      {"RLE8 at 4 bits", With(kPal8, [](BmpLayout& s) { s.bits = 4, s.compression = 1; }), msg::kBitmapNotValid},
      {"RLE4 at 8 bits", With(kPal8, [](BmpLayout& s) { s.compression = 2; }), msg::kBitmapNotValid},
      {"an embedded PNG", With(kPal8, [](BmpLayout& s) { s.compression = 5; }), msg::kBitmapNotValid},
      {"negative width", With(kPal8, [](BmpLayout& s) { s.width = -2; }), msg::kBitmapNotValid},
      {"height of -2^31", With(kPal8, [](BmpLayout& s) { s.height = INT32_MIN; }), msg::kBitmapNotValid},
      {"a 20-byte header",
       [&] {
         auto b = pal8;
         b[14] = 20;
         return b;
       }(),
       msg::kBitmapNotValid},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorReading(c.bytes), c.message) << c.what;
}

TEST(BmpReader, EmptyFileGivesAnEmptyPicture) {
  const TPicture picture = ReadBmp(nullptr, 0);
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.Width(), 0);
  EXPECT_EQ(picture.Height(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// A few bytes that declare a picture beyond any bitmap fail before anything is allocated: the
// child process gets far too little address space to try.
TEST(BmpReader, HugeDeclaredSizeFailsWithoutAllocating) {
  const std::vector<std::uint8_t> huge = With(kPal8, [](BmpLayout& s) { s.width = 100000, s.height = -100000; });
  const std::string outOfMemory = SystemError(ENOMEM).what();
  EXPECT_EQ(ErrorReading(huge), outOfMemory);
  if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  const auto readWithLittleMemory = [&] {
    const rlimit limit{std::uint64_t(1) << 30, std::uint64_t(1) << 30};
    setrlimit(RLIMIT_AS, &limit);
    std::_Exit(ErrorReading(huge) == outOfMemory ? 0 : 1);
  };
  EXPECT_EXIT(readWithLittleMemory(), testing::ExitedWithCode(0), "");
}

TEST(BmpReader, TakesFormatTableAndRowsFromTheFile) {
  const TPicture picture = ReadBmp(MakeBmp(kPal8).data(), MakeBmp(kPal8).size());
  EXPECT_EQ(picture.Format(), PixelFormat::k8Bit);
  ASSERT_EQ(picture.ColorTable().size(), 2u);
  // Stored bottom-up: the file's first row is the picture's last.
  EXPECT_EQ(picture.Row(1)[0], 0);
  EXPECT_EQ(picture.Row(1)[1], 1);
  EXPECT_EQ(picture.Row(0)[0], 1);
  EXPECT_EQ(picture.Row(0)[1], 0);
}

TEST(BmpReader, HonoursTheDataOffsetAndFallsBackWhenItPointsNowhere) {
  std::vector<std::uint8_t> gap = MakeBmp(kPal8);
  gap.insert(gap.begin() + 14 + 40 + 8, {9, 9, 9, 9});  // four stray bytes after the table
  gap[10] += 4;
  const TPicture shifted = ReadBmp(gap.data(), gap.size());
  EXPECT_EQ(shifted.Row(1)[1], 1);
  EXPECT_EQ(shifted.Row(0)[1], 0);

  for (std::uint8_t offset : {0, 20, 255}) {  // none, inside the header, past the file's end
    std::vector<std::uint8_t> bytes = MakeBmp(kPal8);
    bytes[10] = offset;
    const TPicture picture = ReadBmp(bytes.data(), bytes.size());
    EXPECT_EQ(picture.Row(1)[1], 1) << int(offset);
  }
}

TEST(BmpReader, PixelsPastTheEndOfTheFileAreZero) {
  BmpLayout layout = kPal8;
  layout.pixels = {1, 1, 0, 0, 1};  // the bottom row and one pixel of the top one
  const TPicture picture = ReadBmp(MakeBmp(layout).data(), MakeBmp(layout).size());
  EXPECT_EQ(picture.Row(1)[0], 1);
  EXPECT_EQ(picture.Row(0)[0], 1);
  EXPECT_EQ(picture.Row(0)[1], 0);
}

std::vector<std::uint8_t> Bgr(const TPicture& picture, int row) {
  std::vector<std::uint8_t> out(std::size_t(picture.Width()) * 3);
  picture.RowToBgr(row, out.data());
  return out;
}

// Runs that pass the right edge, moves past the picture and indices past the table are cut
// off or black, never written outside the picture.
TEST(BmpReader, RunLengthDataIsClippedAndComesOutInFullColour) {
  BmpLayout layout{3, 2, 1, 8, 1, {}, {{10, 20, 30}, {40, 50, 60}}, {}};
  layout.pixels = {5, 1,                  // five pixels of entry 1 on a row of three
                   0, 0,                  // end of line
                   0, 3, 7,   1,   0, 0,  // absolute: index 7 (past the table), 1, 0, padded
                   0, 2, 200, 200,        // a move far past the picture
                   2, 1, 0,   1};
  const TPicture picture = ReadBmp(MakeBmp(layout).data(), MakeBmp(layout).size());
  EXPECT_EQ(picture.Format(), PixelFormat::kDevice);
  EXPECT_EQ(Bgr(picture, 1), (std::vector<std::uint8_t>{40, 50, 60, 40, 50, 60, 40, 50, 60}));
  EXPECT_EQ(Bgr(picture, 0), (std::vector<std::uint8_t>{0, 0, 0, 40, 50, 60, 10, 20, 30}));

  layout.bits = 4;
  layout.compression = 2;
  layout.pixels = {3, 0x10,                     // 1, 0, 1
                   0, 0,    0, 3, 0xF1, 0x00};  // absolute: 15 (past the table), 1, 0
  const TPicture four = ReadBmp(MakeBmp(layout).data(), MakeBmp(layout).size());
  EXPECT_EQ(Bgr(four, 1), (std::vector<std::uint8_t>{40, 50, 60, 10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(Bgr(four, 0), (std::vector<std::uint8_t>{0, 0, 0, 40, 50, 60, 10, 20, 30}));
}

// The first index past the table (equal to its size) is black, in a run and in an absolute run,
// at 8 and at 4 bits: the table holds exactly its entries, so a bound off by one reads past it.
TEST(BmpReader, RunLengthIndexEqualToTheTableSizeIsBlack) {
  BmpLayout layout{4, 1, 1, 8, 1, {}, {{10, 20, 30}, {40, 50, 60}}, {}};
  layout.pixels = {1, 2,              // a run of index 2, the table's size
                   0, 3, 1, 2, 1, 0,  // absolute: indices 1, 2, 1, padded
                   0, 1};
  const TPicture eight = ReadBmp(MakeBmp(layout).data(), MakeBmp(layout).size());
  EXPECT_EQ(Bgr(eight, 0), (std::vector<std::uint8_t>{0, 0, 0, 40, 50, 60, 0, 0, 0, 40, 50, 60}));

  layout.bits = 4;
  layout.compression = 2;
  layout.width = 5;
  layout.pixels = {2, 0x21,              // a run of 2, 1
                   0, 3,    0x12, 0x20,  // absolute: 1, 2, 2
                   0, 1};
  const TPicture four = ReadBmp(MakeBmp(layout).data(), MakeBmp(layout).size());
  EXPECT_EQ(Bgr(four, 0), (std::vector<std::uint8_t>{0, 0, 0, 40, 50, 60, 40, 50, 60, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace gw
