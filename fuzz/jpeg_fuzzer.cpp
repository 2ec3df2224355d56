// JPEG decoding on raw bytes: the whole picture, then the same file through the row decoder in
// bands, which must give exactly the same colours.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "picture/JpegReader.h"

namespace {

using namespace gw;

void ExpectJpegMessage(const Error& e) { fuzz::ExpectMessage(e, {fuzz::OutOfMemory()}, {"JPEG error #"}); }

void CheckPicture(const TPicture& picture, bool greyscale, const std::uint8_t* data, std::size_t size) {
  fuzz::Check(picture.Format() == (greyscale ? PixelFormat::k8Bit : PixelFormat::k24Bit), "unexpected format");
  fuzz::Check(picture.ColorTable().size() <= (greyscale ? 236u : 0u), "more than 236 grey levels");
  const std::unique_ptr<Bitmap24> whole = picture.ToBitmap24();

  // Odd bands, so that band ends fall anywhere in the decoder's own row groups.
  constexpr int kBand = 7;
  JpegRowDecoder rows(data, size);
  const std::size_t stride = whole->RowBytes() + 5;
  std::vector<std::uint8_t> band(stride * kBand);
  int y = 0;
  for (int got; (got = rows.ReadRows(band.data(), stride, kBand)) > 0; y += got)
    for (int i = 0; i < got; ++i)
      fuzz::Check(y + i < whole->Height() &&
                      std::memcmp(band.data() + stride * i, whole->ScanLine(y + i), whole->RowBytes()) == 0,
                  "bands differ from the whole picture");
  fuzz::Check(y == whole->Height(), "bands gave another number of rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Tally::Get().Ran();
  TPicture picture;
  bool greyscale = false;
  try {
    const JpegRowDecoder header(data, size);
    if (fuzz::SkippedSize(header.Width(), header.Height())) return 0;
    greyscale = header.Greyscale();
    picture = DecodeJpeg(data, size);
  } catch (const Error& e) {
    ExpectJpegMessage(e);
    return 0;
  }
  // A file that decoded once decodes again the same way: an error from here on is a finding.
  CheckPicture(picture, greyscale, data, size);
  fuzz::Tally::Get().Decoded();
  return 0;
}
