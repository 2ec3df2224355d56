#include <gtest/gtest.h>

#include <cerrno>

#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "picture/JpegReader.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"
#include "tests/support/PictureFiles.h"

namespace gw {
namespace {

using test::Corpus;
using test::LoadBmpFile;
using test::LoadJpegFile;

// Each equals the reference decode made with the same parameters: a floating-point transform
// (the integer one differs in about 1000 pixels), and block smoothing (the truncated
// progressive file differs in about 30,000 pixels without it).
TEST(JpegReader, DecodesLikeTheReferences) {
  GW_REQUIRE_CORPUS();
  for (const char* name :
       {"testorig", "testimgint", "testimgari", "progressive", "gray", "truncated", "truncated-progressive"}) {
    SCOPED_TRACE(name);
    const TPicture decoded = LoadJpegFile(Corpus("jpeg/") + name + ".jpg");
    const TPicture reference = LoadBmpFile(Corpus("jpeg/") + name + ".ref.bmp");
    EXPECT_EQ(test::MaxDifference(decoded, reference), 0);
  }
}

// Four-component files are converted to RGB, each channel scaled by the black channel.
TEST(JpegReader, ConvertsCmykAndYcckToRgb) {
  GW_REQUIRE_CORPUS();
  for (const char* name : {"cmyk", "ycck"}) {
    SCOPED_TRACE(name);
    const TPicture decoded = LoadJpegFile(Corpus("jpeg/") + name + ".jpg");
    EXPECT_EQ(decoded.Format(), PixelFormat::k24Bit);
    EXPECT_EQ(test::MaxDifference(decoded, LoadBmpFile(Corpus("jpeg/") + name + ".ref.bmp")), 0);
  }
}

TEST(JpegReader, GreyscaleComesOutAsAtMost236DitheredGreys) {
  GW_REQUIRE_CORPUS();
  const TPicture grey = LoadJpegFile(Corpus("jpeg/gray.jpg"));
  ASSERT_EQ(grey.Format(), PixelFormat::k8Bit);
  ASSERT_LE(grey.ColorTable().size(), 236u);
  ASSERT_GE(grey.ColorTable().size(), 200u);
  for (const TColorTriple& c : grey.ColorTable()) {
    EXPECT_EQ(c.Red, c.Green);
    EXPECT_EQ(c.Green, c.Blue);
  }
}

TEST(JpegReader, FailsWithTheDecodersCode) {
  GW_REQUIRE_CORPUS();
  const struct {
    const char* file;
    int code;
  } cases[] = {{"jpeg/monkey12.jpg", 15}, {"jpeg/empty.jpg", 42}, {"jpeg/bmp-as.jpg", 53}};
  for (const auto& c : cases)
    EXPECT_EQ(test::ErrorOf([&] { LoadJpegFile(Corpus(c.file)); }), JpegError(c.code).what()) << c.file;
}

TEST(JpegReader, RefusesAHugeDeclaredSizeBeforeDecoding) {
  GW_REQUIRE_CORPUS();
  std::vector<std::uint8_t> bytes = test::ReadBytes(Corpus("jpeg/testorig.jpg"));
  // The frame header: FF C0, length, precision, then height and width big-endian.
  std::size_t sof = 0;
  while (!(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0)) ++sof;
  for (std::size_t i : {sof + 5, sof + 7}) {
    bytes[i] = 0xEA;  // 60000 x 60000
    bytes[i + 1] = 0x60;
  }
  EXPECT_EQ(test::ErrorOf([&] { DecodeJpeg(bytes.data(), bytes.size()); }), SystemError(ENOMEM).what());
}

TEST(JpegReader, AnyCutOfAFileLoadsOrFailsWithAJpegError) {
  GW_REQUIRE_CORPUS();
  const std::vector<std::uint8_t> bytes = test::ReadBytes(Corpus("jpeg/progressive.jpg"));
  for (std::size_t size = 0; size < bytes.size(); size += 97) {
    const std::string error = test::ErrorOf([&] { DecodeJpeg(bytes.data(), size); });
    EXPECT_TRUE(error.empty() || error.starts_with("JPEG error #")) << size << ": " << error;
  }
}

// The row decoder, read in bands, gives exactly what the whole load gives.
TEST(JpegRowDecoder, BandsMatchTheWholeLoad) {
  GW_REQUIRE_CORPUS();
  for (const char* name : {"testorig", "gray", "truncated", "cmyk"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = test::ReadBytes(Corpus("jpeg/") + name + ".jpg");
    const TPicture whole = DecodeJpeg(bytes.data(), bytes.size());
    JpegRowDecoder decoder(bytes.data(), bytes.size());
    ASSERT_EQ(decoder.Width(), whole.Width());
    ASSERT_EQ(decoder.Height(), whole.Height());
    const std::size_t stride = std::size_t(decoder.Width()) * 3;
    std::vector<std::uint8_t> band(stride * 7), expected(stride);
    int row = 0;
    while (int got = decoder.ReadRows(band.data(), stride, 7)) {
      for (int i = 0; i < got; ++i, ++row) {
        whole.RowToBgr(row, expected.data());
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), band.begin() + i * stride)) << "row " << row;
      }
    }
    EXPECT_EQ(row, whole.Height());
    EXPECT_EQ(decoder.RowsRead(), whole.Height());
    EXPECT_EQ(decoder.ReadRows(band.data(), stride, 7), 0);
  }
}

// A progressive file whose second scan names a component the frame lacks fails when decoding
// starts; asking for rows afterwards fails the same way.
TEST(JpegRowDecoder, StaysFailedAfterAnError) {
  GW_REQUIRE_CORPUS();
  std::vector<std::uint8_t> bytes = test::ReadBytes(Corpus("jpeg/progressive.jpg"));
  std::size_t sos = 0;
  for (int seen = 0; seen < 2; ++sos)
    if (bytes[sos] == 0xFF && bytes[sos + 1] == 0xDA) ++seen;
  bytes[sos + 4] = 99;  // FF DA, length, count, then the first component's id
  JpegRowDecoder decoder(bytes.data(), bytes.size());
  const std::string first = test::ErrorOf([&] { decoder.Start(); });
  EXPECT_TRUE(first.starts_with("JPEG error #")) << first;
  std::vector<std::uint8_t> row(std::size_t(decoder.Width()) * 3);
  EXPECT_EQ(test::ErrorOf([&] { decoder.ReadRows(row.data(), row.size(), 1); }), first);
}

TEST(JpegRowDecoder, ReportsHeaderErrorsAtOnce) {
  GW_REQUIRE_CORPUS();
  const std::vector<std::uint8_t> bmp = test::ReadBytes(Corpus("jpeg/bmp-as.jpg"));
  EXPECT_EQ(test::ErrorOf([&] { JpegRowDecoder d(bmp.data(), bmp.size()); }), JpegError(53).what());
  EXPECT_EQ(test::ErrorOf([&] { JpegRowDecoder d(nullptr, 0); }), JpegError(42).what());
}

}  // namespace
}  // namespace gw
