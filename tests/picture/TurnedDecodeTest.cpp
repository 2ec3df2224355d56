// A JPEG turned upright as it is decoded, each decoder putting its bands of rows in their turned
// places, must give exactly the pixels of the whole decode turned afterwards the plain way
// (test::TurnedReference), for every orientation, by one decoder or two split anywhere, and
// through the one way in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Encoders.h"
#include "TestPictures.h"
#include "picture/JpegReader.h"
#include "picture/OpenPicture.h"
#include "picture/Orientation.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"
#include "tests/support/TurnReference.h"

namespace gw {
namespace {

using test::Bytes;

// Every byte of two pictures, padding included (a turn that wrote past a row would show there),
// and their formats, sizes and colour tables.
::testing::AssertionResult SamePicture(const TPicture& actual, const TPicture& expected) {
  if (actual.Format() != expected.Format() || actual.Width() != expected.Width() ||
      actual.Height() != expected.Height() || actual.ColorTable().size() != expected.ColorTable().size())
    return ::testing::AssertionFailure() << actual.Width() << " x " << actual.Height() << " against "
                                         << expected.Width() << " x " << expected.Height();
  for (std::size_t i = 0; i < expected.ColorTable().size(); ++i) {
    const TColorTriple a = actual.ColorTable()[i], e = expected.ColorTable()[i];
    if (a.Red != e.Red || a.Green != e.Green || a.Blue != e.Blue)
      return ::testing::AssertionFailure() << "colour table entry " << i;
  }
  for (int y = 0; y < expected.Height(); ++y) {
    const auto* a = actual.Row(y);
    const auto* e = expected.Row(y);
    const auto at = std::mismatch(a, a + expected.RowBytes(), e).first - a;
    if (at != std::ptrdiff_t(expected.RowBytes()))
      return ::testing::AssertionFailure() << "row " << y << ", byte " << at;
  }
  return ::testing::AssertionSuccess();
}

// Noise, so that any pixel put in another's place shows; a size that is no multiple of a band,
// of two (pairs of columns), or of a JPEG block.
test::RgbaPixels Noise(int width, int height) {
  std::mt19937 random(7);
  test::RgbaPixels p{width, height, {}};
  p.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
  for (auto& byte : p.rgba) byte = std::uint8_t(random());
  return p;
}

constexpr std::uint8_t kStartOfFrame[] = {0xFF, 0xC0};

// Two threads, the split forced: kNoSplit, or the second decoder's first row.
Parallelism SplitAt(int row) { return {.threads = 2, .splitRow = row}; }

// The rows to split at: none, the first rows, either side of a band's end (bands are counted
// from the bottom where the rows are flipped), odd rows, the last.
std::set<int> SplitRows(int height) {
  std::set<int> rows = {Parallelism::kNoSplit, 1,         2, kTurnBandRows - 1, kTurnBandRows, kTurnBandRows + 1,
                        height / 2 | 1,        height - 1};
  rows.insert(0);
  for (const int r : {height - kTurnBandRows - 1, height - kTurnBandRows, height - kTurnBandRows + 1})
    if (r > 0) rows.insert(r);
  std::erase_if(rows, [&](int r) { return r >= height; });
  return rows;
}

class TurnedDecode : public ::testing::TestWithParam<int> {
 protected:
  // The decode turned as it goes, serial and split at every kind of row, against the serial
  // decode turned afterwards.
  void ExpectTurnedAsAWhole(const Bytes& file, const std::string& what) {
    const Orientation orientation = Orientation(GetParam());
    const TPicture expected = test::TurnedReference(DecodeJpeg(file.data(), file.size()), orientation);
    EXPECT_TRUE(SamePicture(DecodeJpeg(file.data(), file.size(), Parallelism::Serial(), orientation), expected))
        << what << ", one decoder";
    const int height = JpegRowDecoder(file.data(), file.size()).Height();
    for (const int row : SplitRows(height))
      EXPECT_TRUE(SamePicture(DecodeJpeg(file.data(), file.size(), SplitAt(row), orientation), expected))
          << what << ", split at " << row;
  }
};

TEST_P(TurnedDecode, GivesThePixelsOfTheWholeDecodeTurned) {
  const Bytes file = test::EncodeJpeg(Noise(101, 67));
  ASSERT_TRUE(JpegRowDecoder(file.data(), file.size()).CanSplit());
  ExpectTurnedAsAWhole(file, "colour 101 x 67");
  // Narrower and shorter than a band, and than a pair of columns.
  for (const auto& [w, h] : {std::pair{1, 1}, {1, 30}, {2, 3}, {3, 2}, {30, 1}})
    ExpectTurnedAsAWhole(test::EncodeJpeg(Noise(w, h)), "colour " + std::to_string(w) + " x " + std::to_string(h));
}

// The decoder's other ways out: greyscale indices, CMYK and YCCK converted by our own loops,
// a progressive file read whole first.
TEST_P(TurnedDecode, GivesThePixelsOfTheWholeDecodeTurnedForEveryKindOfFile) {
  GW_REQUIRE_CORPUS();
  for (const char* name : {"gray", "cmyk", "ycck", "progressive", "testorig", "truncated"})
    ExpectTurnedAsAWhole(test::ReadBytes(test::Corpus(std::string("jpeg/") + name + ".jpg")), name);
}

// Through the one way in, the window's picture and the tool's rows (from the top, and from a
// second reader part-way down) are those of the whole decode turned.
TEST_P(TurnedDecode, OpenedFileGivesTheTurnedPictureAndRows) {
  const Orientation orientation = Orientation(GetParam());
  const Bytes file = test::EncodeJpeg(Noise(53, 41), test::ExifWithOrientation(std::uint32_t(orientation)));
  TPicture expected;
  DrawDecoded(expected, test::TurnedReference(DecodeJpeg(file.data(), file.size()), orientation));
  for (const int row : {int(Parallelism::kNoSplit), 7}) {
    PictureReading reading;
    reading.parallelism = SplitAt(row);
    EXPECT_TRUE(SamePicture(
        OpenPicture(FileBytes(file.begin(), file.end()), PictureKind::kJpeg, reading)->TakePicture(), expected))
        << "split at " << row;
    const auto source = OpenPicture(FileBytes(file.begin(), file.end()), PictureKind::kJpeg, reading);
    TPicture rows(source->Width(), source->Height(), PixelFormat::kDevice);
    ASSERT_EQ(source->ReadRows(rows.Row(0), rows.RowBytes(), rows.Height()), rows.Height());
    EXPECT_TRUE(SamePicture(rows, expected)) << "rows, split at " << row;
  }
}

// A turned file's rows can be read in two parts, the lower by a second reader on another thread,
// whichever of them reads first decoding the picture for both; a file that fails, fails both.
TEST_P(TurnedDecode, OpenedFileGivesItsRowsToTwoReadersAtOnce) {
  const Orientation orientation = Orientation(GetParam());
  const Bytes file = test::EncodeJpeg(Noise(53, 41), test::ExifWithOrientation(std::uint32_t(orientation)));
  TPicture expected;
  DrawDecoded(expected, test::TurnedReference(DecodeJpeg(file.data(), file.size()), orientation));
  PictureReading reading;
  reading.parallelism = SplitAt(Parallelism::kNoSplit);
  for (const int split : {1, 20, expected.Height() - 1}) {
    const auto source = OpenPicture(FileBytes(file.begin(), file.end()), PictureKind::kJpeg, reading);
    ASSERT_TRUE(source->CanSplit());
    TPicture rows(source->Width(), source->Height(), PixelFormat::kDevice);
    std::unique_ptr<RowSource> lower = source->RowsFrom(split);
    AsidePart part([&] { lower->ReadRows(rows.Row(split), rows.RowBytes(), rows.Height() - split); }, true);
    EXPECT_EQ(source->ReadRows(rows.Row(0), rows.RowBytes(), split), split);
    part.Join();
    EXPECT_TRUE(SamePicture(rows, expected)) << "split at " << split;
  }
  if (orientation == Orientation::kUpright) return;
  // Declared far larger than the largest picture: refused at the decode, after the header.
  Bytes huge = file;
  const auto frame = std::search(huge.begin(), huge.end(), std::begin(kStartOfFrame), std::end(kStartOfFrame));
  ASSERT_NE(frame, huge.end());
  std::fill_n(frame + 5, 4, 0xEA);  // height and width: 60138 each
  const auto source = OpenPicture(FileBytes(huge.begin(), huge.end()), PictureKind::kJpeg, reading);
  std::vector<std::uint8_t> row(std::size_t(source->Width()) * 3);
  std::unique_ptr<RowSource> lower = source->RowsFrom(5);
  std::string lowerError;
  AsidePart part([&] { lowerError = test::ErrorOf([&] { lower->ReadRows(row.data(), row.size(), 1); }); }, true);
  const std::string upperError = test::ErrorOf([&] { source->ReadRows(row.data(), row.size(), 1); });
  part.Join();
  EXPECT_EQ(upperError, SystemError(ENOMEM).what());
  EXPECT_EQ(lowerError, upperError);
}

INSTANTIATE_TEST_SUITE_P(Exif, TurnedDecode, ::testing::Range(1, 9), [](const ::testing::TestParamInfo<int>& info) {
  return "Orientation" + std::to_string(info.param);
});

// TurnedRows on its own: bands of every size placed in any order, from the last band up (a
// band that wrote past its own pixels would spoil a neighbour placed before it), on pictures of
// one byte and three a pixel, and three-byte pixels given red first where rows are reversed.
class TurnedBands : public ::testing::TestWithParam<int> {};

TEST_P(TurnedBands, PlaceEveryPixelAsThePlainTurnDoes) {
  const Orientation orientation = Orientation(GetParam());
  std::mt19937 random(11);
  for (const PixelFormat format : {PixelFormat::k24Bit, PixelFormat::k8Bit})
    for (const auto& [w, h] :
         {std::pair{1, 1}, {1, 9}, {9, 1}, {2, 5}, {3, 4}, {4, 3}, {37, 29}, {64, 50}, {37, 150}}) {
      TPicture stored(w, h, format, std::vector<TColorTriple>(256));
      for (int y = 0; y < h; ++y)
        std::generate_n(stored.Row(y), std::size_t(w) * BitsPerPixel(format) / 8, [&] { return random(); });
      const TPicture expected = test::TurnedReference(stored, orientation);
      const std::size_t rowBytes = std::size_t(w) * BitsPerPixel(format) / 8;
      for (const bool redFirst : {false, true}) {
        if (redFirst && !(ReversesRows(orientation) && format == PixelFormat::k24Bit)) continue;
        // The stored rows packed as a decoder gives them, without padding.
        std::vector<std::uint8_t> packed(rowBytes * std::size_t(h));
        for (int y = 0; y < h; ++y) {
          std::copy_n(stored.Row(y), rowBytes, packed.data() + rowBytes * std::size_t(y));
          if (redFirst)
            for (std::size_t x = 0; x < rowBytes; x += 3)
              std::swap(packed[rowBytes * std::size_t(y) + x], packed[rowBytes * std::size_t(y) + x + 2]);
        }
        for (const int band : {1, 2, 5, kTurnBandRows, kTurnBandRows + 3}) {
          TPicture seen(expected.Width(), expected.Height(), format, std::vector<TColorTriple>(256));
          const TurnedRows turned(seen, orientation);
          for (int first = (h - 1) / band * band; first >= 0; first -= band)
            turned.Place(first, packed.data() + rowBytes * std::size_t(first), rowBytes, std::min(band, h - first),
                         redFirst);
          EXPECT_TRUE(SamePicture(seen, expected)) << BitsPerPixel(format) << " bits, " << w << " x " << h
                                                   << ", bands of " << band << (redFirst ? ", red first" : "");
        }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(Exif, TurnedBands, ::testing::Range(1, 9), [](const ::testing::TestParamInfo<int>& info) {
  return "Orientation" + std::to_string(info.param);
});

}  // namespace
}  // namespace gw
