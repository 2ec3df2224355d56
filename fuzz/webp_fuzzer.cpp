// WebP decoding on raw bytes, through the one way in for pictures: the whole picture, and the
// same file read as rows, which must give exactly the same pixels; the size is the header's.
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "picture/OpenPicture.h"
#include "picture/WebpReader.h"

namespace {

using namespace gw;

void ExpectWebpMessage(const Error& e) { fuzz::ExpectMessage(e, {fuzz::OutOfMemory()}, {"WebP error: "}); }

std::unique_ptr<PictureSource> Open(const std::uint8_t* data, std::size_t size) {
  auto source = OpenPicture(FileBytes(data, data + size), PictureKind::kWebp, PictureReading{});
  fuzz::Check(source != nullptr, "a WebP name opened nothing");
  return source;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Tally::Get().Ran();
  // A name that says WebP over another kind's bytes goes to that kind's reader; those have
  // fuzz targets of their own.
  if (KindToRead(PictureKind::kWebp, data, size) != PictureKind::kWebp) return 0;
  TPicture whole;
  WebpHeader header;
  try {
    header = ReadWebpHeader(data, size);
    if (fuzz::SkippedSize(header.width, header.height)) return 0;
    whole = DecodeWebp(data, size);
  } catch (const Error& e) {
    ExpectWebpMessage(e);
    return 0;
  }
  fuzz::Check(whole.Format() == PixelFormat::k24Bit, "not 24-bit colour");
  fuzz::Check(whole.Width() == header.width && whole.Height() == header.height, "not the header's size");

  // A file that decoded once decodes again the same way: an error from here on is a finding.
  const auto source = Open(data, size);
  fuzz::Check(source->Width() == whole.Width() && source->Height() == whole.Height(), "rows of another size");
  constexpr int kBand = 7;
  const std::size_t rowBytes = std::size_t(whole.Width()) * 3, stride = rowBytes + 5;
  std::vector<std::uint8_t> band(stride * kBand);
  int y = 0;
  for (int got; (got = source->ReadRows(band.data(), stride, kBand)) > 0; y += got)
    for (int i = 0; i < got; ++i)
      fuzz::Check(y + i < whole.Height() && std::memcmp(band.data() + stride * i, whole.Row(y + i), rowBytes) == 0,
                  "rows differ from the whole picture");
  fuzz::Check(y == whole.Height(), "rows gave another number of rows");
  const TPicture shown = Open(data, size)->TakePicture();
  for (int r = 0; r < whole.Height(); ++r)
    fuzz::Check(std::memcmp(shown.Row(r), whole.Row(r), rowBytes) == 0, "the window's picture differs");
  fuzz::Tally::Get().Decoded();
  return 0;
}
