// EXIF orientation on raw bytes. The bytes are read three ways: as a JPEG file whose markers are
// searched for the EXIF segment, as EXIF data proper, and as the recipe of a small picture that
// is turned and turned back, which must give it back exactly. A JPEG that decodes is then opened
// turned and not: the turned one has the sides the orientation says, its picture is the whole
// decode turned afterwards, and its rows are its picture's.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "picture/JpegReader.h"
#include "picture/OpenPicture.h"
#include "picture/Orientation.h"

namespace {

using namespace gw;

// The orientation that undoes each one: the mirrors and the half turn undo themselves, and so
// do the two diagonal flips; a quarter turn is undone by the other one.
int Inverse(int orientation) { return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation; }

void CheckTurns(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return;
  const int width = data[0] % 13, height = data[1] % 11, orientation = data[2] % 10;
  const PixelFormat format = data[2] & 0x80 ? PixelFormat::k8Bit : PixelFormat::k24Bit;
  TPicture picture(width, height, format, std::vector<TColorTriple>(256));
  std::size_t at = 3;
  for (int y = 0; y < height; ++y)
    for (std::size_t i = 0; i < std::size_t(width) * BitsPerPixel(format) / 8; ++i)
      picture.Row(y)[i] = at < size ? data[at++] : std::uint8_t(i * 31 + std::size_t(y));
  const TPicture turned = Oriented(TPicture(picture), orientation);
  const bool swaps = SwapsSides(orientation);
  fuzz::Check(turned.Width() == (swaps ? height : width) && turned.Height() == (swaps ? width : height),
              "turned to the wrong size");
  const TPicture back = Oriented(TPicture(turned), Inverse(orientation));
  fuzz::Check(back.Width() == width && back.Height() == height, "turned back to the wrong size");
  if (picture.Empty()) return;
  for (int y = 0; y < height; ++y)
    fuzz::Check(std::memcmp(back.Row(y), picture.Row(y), picture.RowBytes()) == 0, "turned back differently");
}

void CheckOpened(const std::uint8_t* data, std::size_t size, int orientation) {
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
  DrawDecoded(afterwards, Oriented(DecodeJpeg(data, size), orientation));
  fuzz::Check(afterwards.Width() == whole.Width() && afterwards.Height() == whole.Height(),
              "turned afterwards to another size");
  for (int y = 0; y < whole.Height(); ++y)
    fuzz::Check(std::memcmp(afterwards.Row(y), whole.Row(y), whole.RowBytes()) == 0,
                "turned while decoding differently");
  const std::size_t rowBytes = std::size_t(whole.Width()) * 3;
  std::vector<std::uint8_t> row(rowBytes + 1);
  for (int y = 0; y < whole.Height(); ++y) {
    fuzz::Check(turned->ReadRows(row.data(), rowBytes + 1, 1) == 1, "a turned row is missing");
    fuzz::Check(std::memcmp(row.data(), whole.Row(y), rowBytes) == 0, "turned rows differ from the picture");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int inJpeg = JpegOrientation(data, size);
  fuzz::Check(inJpeg >= 1 && inJpeg <= 8, "orientation out of range");
  const int inExif = ExifOrientation(data, size);
  fuzz::Check(inExif >= 1 && inExif <= 8, "orientation out of range");
  CheckTurns(data, size);
  if (KindOfContent(data, size) == PictureKind::kJpeg) CheckOpened(data, size, inJpeg);
  return 0;
}
