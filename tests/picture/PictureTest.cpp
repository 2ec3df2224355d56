#include <gtest/gtest.h>

#include <algorithm>

#include "TestPictures.h"
#include "picture/Picture.h"
#include "platform/Error.h"

namespace gw {
namespace {

constexpr TColorTriple kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{0, 0, 255};

// A full-colour picture of one row holding the given colours.
TPicture Colours(const std::vector<TColorTriple>& colours) {
  TPicture picture(int(colours.size()), 1, PixelFormat::k24Bit);
  for (std::size_t x = 0; x < colours.size(); ++x) {
    picture.Row(0)[x * 3] = colours[x].Blue;
    picture.Row(0)[x * 3 + 1] = colours[x].Green;
    picture.Row(0)[x * 3 + 2] = colours[x].Red;
  }
  return picture;
}

std::vector<std::uint8_t> Bgr(const TPicture& picture, int row) {
  std::vector<std::uint8_t> out(std::size_t(picture.Width()) * 3);
  picture.RowToBgr(row, out.data());
  return out;
}

TEST(Picture, StartsEmptyAndRefusesRowsOutsideIt) {
  const TPicture picture;
  EXPECT_TRUE(picture.Empty());
  EXPECT_EQ(picture.ToBitmap24()->Width(), 0);
  EXPECT_EQ(test::ErrorOf([&] { picture.Row(0); }), msg::kScanLineOutOfRange);
  const TPicture one(1, 1, PixelFormat::k8Bit);
  EXPECT_EQ(test::ErrorOf([&] { one.Row(1); }), msg::kScanLineOutOfRange);
  EXPECT_EQ(test::ErrorOf([&] { one.Row(-1); }), msg::kScanLineOutOfRange);
}

TEST(Picture, ConvertsEveryFormatToTheWorkingBitmap) {
  TPicture bits(10, 1, PixelFormat::k1Bit, {kBlack, kRed});
  bits.Row(0)[0] = 0b01000000;
  bits.Row(0)[1] = 0b01000000;  // pixel 9
  TPicture nibbles(3, 1, PixelFormat::k4Bit, {kBlack, kWhite});
  nibbles.Row(0)[0] = 0x1F;  // entry 1, then 15: past the table, black
  TPicture fields(2, 1, PixelFormat::k16Bit, {}, BitMasks{0xF800, 0x07E0, 0x001F});
  fields.Row(0)[0] = 0xFF;  // white
  fields.Row(0)[1] = 0xFF;
  fields.Row(0)[2] = 0x10;  // blue 16 of 31
  const std::unique_ptr<Bitmap24> a = bits.ToBitmap24(), b = nibbles.ToBitmap24(), c = fields.ToBitmap24();
  EXPECT_EQ(a->ScanLine(0)[1 * 3 + 2], 255);
  EXPECT_EQ(a->ScanLine(0)[0 * 3 + 2], 0);
  EXPECT_EQ(a->ScanLine(0)[9 * 3 + 2], 255);
  EXPECT_EQ(b->ScanLine(0)[0], 255);
  EXPECT_EQ(b->ScanLine(0)[3], 0);
  EXPECT_EQ(c->ScanLine(0)[0] + c->ScanLine(0)[1] + c->ScanLine(0)[2], 3 * 255);
  EXPECT_EQ(c->ScanLine(0)[3], (16 * 255 + 15) / 31);
}

TEST(Picture, SetSizeKeepsFormatTableAndTheCommonPixels) {
  TPicture picture(5, 2, PixelFormat::k1Bit, {kBlack, kWhite});
  picture.Row(0)[0] = 0b11111000;
  picture.Row(1)[0] = 0b10000000;
  picture.SetSize(3, 1);  // pixels 3 and 4 of row 0 fall away...
  picture.SetSize(6, 3);  // ...and come back as 0
  EXPECT_EQ(picture.Format(), PixelFormat::k1Bit);
  EXPECT_EQ(picture.ColorTable().size(), 2u);
  EXPECT_EQ(picture.Row(0)[0], 0b11100000);
  EXPECT_EQ(picture.Row(1)[0], 0);
  EXPECT_EQ(test::ErrorOf([&] { picture.SetSize(1 << 16, 1 << 16); }), SystemError(ENOMEM).what());
  EXPECT_EQ(picture.Width(), 6);
}

TEST(DrawDecoded, OntoNothingGivesTheDisplaysFormatWithColoursUnchanged) {
  TPicture grey(2, 1, PixelFormat::k8Bit, {{7, 7, 7}, {200, 200, 200}});
  grey.Row(0)[1] = 1;
  for (TPicture picture : {TPicture(), TPicture(0, 5, PixelFormat::k8Bit, {kRed})}) {
    DrawDecoded(picture, grey);
    EXPECT_EQ(picture.Format(), PixelFormat::kDevice);
    EXPECT_EQ(Bgr(picture, 0), (std::vector<std::uint8_t>{7, 7, 7, 200, 200, 200}));
  }
}

// Pixels start as zeros however the memory was used before: readers leave unwritten pixels
// (a run-length file's skipped ones) as they are.
TEST(Picture, EverySizeStartsAsZeros) {
  for (const int side : {3, 700, 2000}) {  // from the heap and from fresh large mappings
    for (int round = 0; round < 2; ++round) {
      TPicture picture(side, side, PixelFormat::k24Bit);
      std::uint8_t any = 0;
      for (int y = 0; y < side; ++y)
        for (std::size_t x = 0; x < picture.RowBytes(); ++x) any |= picture.Row(y)[x];
      EXPECT_EQ(any, 0) << side << " x " << side << ", round " << round;
      for (int y = 0; y < side; ++y) std::fill_n(picture.Row(y), picture.RowBytes(), 0xA5);
    }
  }
}

// A full-colour decode taken over whole is the same as one drawn pixel by pixel, in the format
// the picture had (or the display's format onto nothing); other formats are still mapped.
TEST(DrawDecoded, TakenOverOrDrawnGivesTheSamePicture) {
  const TPicture decoded = Colours({kRed, {10, 20, 30}, kWhite});
  const struct {
    TPicture target;
    PixelFormat format;
  } cases[] = {
      {TPicture(), PixelFormat::kDevice},
      {TPicture(1, 1, PixelFormat::k24Bit), PixelFormat::k24Bit},
      {TPicture(1, 1, PixelFormat::kDevice), PixelFormat::kDevice},
      {TPicture(1, 1, PixelFormat::k32Bit), PixelFormat::k32Bit},
      {TPicture(1, 1, PixelFormat::k8Bit, {kBlack, kWhite, kRed}), PixelFormat::k8Bit},
  };
  for (const auto& c : cases) {
    TPicture drawn = c.target, taken = c.target;
    DrawDecoded(drawn, decoded);
    DrawDecoded(taken, TPicture(decoded));
    EXPECT_EQ(taken.Format(), c.format);
    EXPECT_EQ(drawn.Format(), c.format);
    EXPECT_EQ(taken.ColorTable().size(), c.target.ColorTable().size());
    EXPECT_EQ(Bgr(taken, 0), Bgr(drawn, 0)) << int(c.format);
  }
}

TEST(DrawDecoded, IndexedPictureTakesTheNearestEntryOfItsTable) {
  const std::vector<TColorTriple> table = {kBlack, kWhite, kRed, {2, 2, 2}};
  TPicture picture(9, 9, PixelFormat::k4Bit, table);
  std::fill_n(picture.Row(0), picture.RowBytes(), 0x33);
  DrawDecoded(picture, Colours({{10, 10, 10}, {240, 250, 240}, {20, 30, 200}, {1, 1, 1}, {140, 140, 140}}));
  EXPECT_EQ(picture.Format(), PixelFormat::k4Bit);
  EXPECT_EQ(picture.ColorTable().size(), table.size());
  EXPECT_EQ(picture.Width(), 5);
  EXPECT_EQ(picture.Height(), 1);
  // Dark grey is nearer 2,2,2 than black; 1,1,1 lies as near to black as to 2,2,2, and the
  // lower index wins; light grey is nearest white.
  EXPECT_EQ(picture.Row(0)[0], 0x31);
  EXPECT_EQ(picture.Row(0)[1], 0x20);
  EXPECT_EQ(picture.Row(0)[2], 0x10);
}

// Far more colours than the search remembers: every pixel still gets an entry no farther
// than any other.
TEST(DrawDecoded, EveryPixelGetsANearestEntry) {
  std::vector<TColorTriple> table;
  for (int i = 0; i < 256; ++i) table.push_back({std::uint8_t(i * 37), std::uint8_t(i * 91 + 7), std::uint8_t(i * 13)});
  TPicture decoded(512, 512, PixelFormat::k24Bit);
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512 * 3; ++x) decoded.Row(y)[x] = std::uint8_t((x * 7 + y * 3) ^ (x * y >> 5));
  TPicture picture(1, 1, PixelFormat::k8Bit, table);
  DrawDecoded(picture, decoded);
  const auto distance = [](const std::uint8_t* bgr, TColorTriple c) {
    const int db = bgr[0] - c.Blue, dg = bgr[1] - c.Green, dr = bgr[2] - c.Red;
    return db * db + dg * dg + dr * dr;
  };
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      const std::uint8_t* bgr = decoded.Row(y) + x * 3;
      const int chosen = distance(bgr, table[picture.Row(y)[x]]);
      for (const TColorTriple& c : table) ASSERT_LE(chosen, distance(bgr, c)) << x << "," << y;
    }
}

TEST(DrawDecoded, BitFieldPictureRoundsEachChannelToItsBits) {
  TPicture picture(1, 1, PixelFormat::k16Bit, {}, BitMasks{0xF800, 0x07E0, 0x001F});
  DrawDecoded(picture, Colours({kWhite, {128, 64, 3}}));
  EXPECT_EQ(picture.Masks(), (BitMasks{0xF800, 0x07E0, 0x001F}));
  EXPECT_EQ(picture.Row(0)[0] | picture.Row(0)[1] << 8, 0xFFFF);
  // blue 128 -> 16 of 31, green 64 -> 16 of 63, red 3 -> 0 of 31
  EXPECT_EQ(picture.Row(0)[2] | picture.Row(0)[3] << 8, 16 | 16 << 5);

  TPicture full(1, 1, PixelFormat::k32Bit);
  const TPicture colours = Colours({{1, 2, 3}, {254, 128, 0}});
  DrawDecoded(full, colours);
  EXPECT_EQ(test::MaxDifference(full, colours), 0);
}

}  // namespace
}  // namespace gw
