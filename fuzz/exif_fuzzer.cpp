// EXIF orientation on raw bytes. The bytes are read three ways: as a JPEG file whose markers are
// searched for the EXIF segment, as EXIF data proper, and as the recipe of a small picture that
// is turned (by the program's turn, which must give the plain reference's pixels) and turned
// back, which must give it back exactly. A JPEG that decodes is then opened turned and not: the
// turned one has the sides the orientation says, its picture is the whole decode turned
// afterwards the plain way, and its rows are its picture's. A WebP's EXIF chunk is read as EXIF
// data too, and the WebP opened turned and not must give the same picture: only a JPEG is turned.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "picture/JpegReader.h"
#include "picture/OpenPicture.h"
#include "picture/Orientation.h"
#include "picture/WebpReader.h"
#include "tests/support/TurnReference.h"

namespace {

using namespace gw;

// The orientation that undoes each one: the mirrors and the half turn undo themselves, and so
// do the two diagonal flips; a quarter turn is undone by the other one.
Orientation Inverse(Orientation orientation) {
  switch (orientation) {
    case Orientation::kQuarterClockwise:
      return Orientation::kQuarterAnticlockwise;
    case Orientation::kQuarterAnticlockwise:
      return Orientation::kQuarterClockwise;
    default:
      return orientation;
  }
}

bool SamePixels(const TPicture& a, const TPicture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.RowBytes(), b.Row(y))) return false;  // rows of no bytes have no pointer
  return true;
}

void CheckTurns(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const int width = data[0] % 13, height = data[1] % 11;
  const Orientation orientation = OrientationOfTag(data[2] % 10);
  const PixelFormat format = data[2] & 0x80 ? PixelFormat::k8Bit : PixelFormat::k24Bit;
  TPicture picture(width, height, format, std::vector<TColorTriple>(256));
  std::size_t at = 3;
  for (int y = 0; y < height; ++y)
    for (std::size_t i = 0; i < std::size_t(width) * BitsPerPixel(format) / 8; ++i)
      picture.Row(y)[i] = at < size ? data[at++] : std::uint8_t(i * 31 + std::size_t(y));
  const TPicture turned = test::TurnedWhole(picture, orientation);
  const bool swaps = SwapsSides(orientation);
  fuzz::Check(turned.Width() == (swaps ? height : width) && turned.Height() == (swaps ? width : height),
              "turned to the wrong size");
  fuzz::Check(SamePixels(turned, test::TurnedReference(picture, orientation)), "turned unlike the plain turn");
  const TPicture back = test::TurnedWhole(turned, Inverse(orientation));
  fuzz::Check(back.Width() == width && back.Height() == height, "turned back to the wrong size");
  fuzz::Check(SamePixels(back, picture), "turned back differently");
}

void CheckOpened(const std::uint8_t* data, std::size_t size, Orientation orientation) {
  std::unique_ptr<PictureSource> turned, stored;
  TPicture whole;
  try {
    const JpegRowDecoder header(data, size);
    if (fuzz::SkippedSize(header.Width(), header.Height(), fuzz::kMaxFuzzPixels / 4)) return;
    stored = OpenPicture(FileBytes(data, data + size), PictureKind::kJpeg, PictureReading{false, Waiting::kRefuse});
    turned = OpenPicture(FileBytes(data, data + size), PictureKind::kJpeg, PictureReading{true, Waiting::kRefuse});
    whole = OpenPicture(FileBytes(data, data + size), PictureKind::kJpeg, PictureReading{true, Waiting::kRefuse})
                ->TakePicture();
  } catch (const Error& e) {
    fuzz::ExpectMessage(e, {fuzz::OutOfMemory()}, {"JPEG error #"});
    return;
  }
  const bool swaps = SwapsSides(orientation);
  fuzz::Check(turned->Width() == (swaps ? stored->Height() : stored->Width()) &&
                  turned->Height() == (swaps ? stored->Width() : stored->Height()),
              "turned source of the wrong size");
  fuzz::Check(whole.Width() == turned->Width() && whole.Height() == turned->Height(),
              "turned picture of the wrong size");
  // Turned as it was decoded, a band at a time: the whole decode turned afterwards.
  TPicture afterwards;
  DrawDecoded(afterwards, test::TurnedReference(DecodeJpeg(data, size), orientation));
  fuzz::Check(afterwards.Width() == whole.Width() && afterwards.Height() == whole.Height(),
              "turned afterwards to another size");
  for (int y = 0; y < whole.Height(); ++y)
    fuzz::Check(std::equal(whole.Row(y), whole.Row(y) + whole.RowBytes(), afterwards.Row(y)),
                "turned while decoding differently");
  const std::size_t rowBytes = std::size_t(whole.Width()) * 3;
  std::vector<std::uint8_t> row(rowBytes + 1);
  for (int y = 0; y < whole.Height(); ++y) {
    fuzz::Check(turned->ReadRows(row.data(), rowBytes + 1, 1) == 1, "a turned row is missing");
    fuzz::Check(std::equal(whole.Row(y), whole.Row(y) + rowBytes, row.data()), "turned rows differ from the picture");
  }
  fuzz::Tally::Get().Decoded();
}

// The payload of a RIFF WebP's first EXIF chunk, after the "Exif\0\0" that some writers put
// before the TIFF header; empty where there is none.
std::span<const std::uint8_t> WebpExif(const std::uint8_t* data, std::size_t size) {
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
  };
  for (std::size_t at = 12; at + 8 <= size;) {
    const std::size_t length = std::min<std::size_t>(u32(at + 4), size - at - 8);
    if (std::memcmp(data + at, "EXIF", 4) == 0) {
      const std::span<const std::uint8_t> exif(data + at + 8, length);
      return exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? exif.subspan(6) : exif;
    }
    at += 8 + length + (length & 1);
  }
  return {};
}

void CheckWebp(const std::uint8_t* data, std::size_t size) {
  const auto exif = WebpExif(data, size);
  const int orientation = int(ExifOrientation(exif.data(), exif.size()));
  fuzz::Check(orientation >= 1 && orientation <= 8, "orientation out of range");
  TPicture turned, stored;
  try {
    const WebpHeader header = ReadWebpHeader(data, size);
    if (fuzz::SkippedSize(header.width, header.height, fuzz::kMaxFuzzPixels / 4)) return;
    stored = OpenPicture(FileBytes(data, data + size), PictureKind::kWebp, PictureReading{false, Waiting::kRefuse})
                 ->TakePicture();
    turned = OpenPicture(FileBytes(data, data + size), PictureKind::kWebp, PictureReading{true, Waiting::kRefuse})
                 ->TakePicture();
  } catch (const Error& e) {
    fuzz::ExpectMessage(e, {fuzz::OutOfMemory()}, {"WebP error: "});
    return;
  }
  fuzz::Check(turned.Width() == stored.Width() && turned.Height() == stored.Height(), "a WebP was turned");
  for (int y = 0; y < stored.Height(); ++y)
    fuzz::Check(std::equal(stored.Row(y), stored.Row(y) + stored.RowBytes(), turned.Row(y)), "a WebP was turned");
  fuzz::Tally::Get().Decoded();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Tally::Get().Ran();
  const Orientation inJpeg = JpegOrientation(data, size);
  fuzz::Check(int(inJpeg) >= 1 && int(inJpeg) <= 8, "orientation out of range");
  const int inExif = int(ExifOrientation(data, size));
  fuzz::Check(inExif >= 1 && inExif <= 8, "orientation out of range");
  CheckTurns(data, size);
  const PictureKind kind = KindOfContent(data, size);
  if (kind == PictureKind::kJpeg) CheckOpened(data, size, inJpeg);
  if (kind == PictureKind::kWebp) CheckWebp(data, size);
  return 0;
}
