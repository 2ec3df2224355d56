// PNG decoding on raw bytes: the whole picture, then the same file through the row decoder in
// odd bands, which must give exactly the same rows.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "picture/PngReader.h"

namespace {

using namespace gw;

void ExpectPngMessage(const Error& e) { fuzz::ExpectMessage(e, {fuzz::OutOfMemory()}, {"PNG error: "}); }

void CheckPicture(const TPicture& picture, const std::uint8_t* data, std::size_t size) {
  fuzz::Check(picture.Format() == PixelFormat::k24Bit, "not 24-bit colour");
  // Odd bands, so that band ends fall anywhere, also inside an interlaced file's passes.
  constexpr int kBand = 7;
  PngRowDecoder rows(data, size);
  const std::size_t rowBytes = std::size_t(picture.Width()) * 3;
  const std::size_t stride = rowBytes + 5;
  std::vector<std::uint8_t> band(stride * kBand);
  int y = 0;
  for (int got; (got = rows.ReadRows(band.data(), stride, kBand)) > 0; y += got)
    for (int i = 0; i < got; ++i)
      fuzz::Check(y + i < picture.Height() && std::memcmp(band.data() + stride * i, picture.Row(y + i), rowBytes) == 0,
                  "bands differ from the whole picture");
  fuzz::Check(y == picture.Height(), "bands gave another number of rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Tally::Get().Ran();
  TPicture picture;
  try {
    const PngRowDecoder header(data, size);
    if (fuzz::SkippedSize(header.Width(), header.Height())) return 0;
    picture = DecodePng(data, size);
  } catch (const Error& e) {
    ExpectPngMessage(e);
    return 0;
  }
  // A file that decoded once decodes again the same way: an error from here on is a finding.
  CheckPicture(picture, data, size);
  fuzz::Tally::Get().Decoded();
  return 0;
}
