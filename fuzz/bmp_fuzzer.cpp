// The BMP reader on raw bytes, then the picture as the working bitmap and as the target of a
// decoded picture, so that every format, colour table and bit-field mask a file can declare
// reaches the code that reads the pixels back.
#include <cstring>

#include "FuzzSupport.h"
#include "picture/BmpReader.h"

namespace {

using namespace gw;

// A small decoded picture of varied colours, drawn onto whatever the file gave.
TPicture Swatch() {
  TPicture swatch(5, 3, PixelFormat::k24Bit);
  for (int y = 0; y < swatch.Height(); ++y)
    for (int x = 0; x < swatch.Width() * 3; ++x) swatch.Row(y)[x] = std::uint8_t(37 * x + 101 * y);
  return swatch;
}

void CheckPicture(const TPicture& picture) {
  fuzz::Check(picture.Width() >= 0 && picture.Height() >= 0, "negative size");
  const std::size_t bits = std::size_t(BitsPerPixel(picture.Format()));
  fuzz::Check(picture.RowBytes() * 8 >= bits * std::size_t(picture.Width()), "rows narrower than their pixels");
  fuzz::Check(picture.ColorTable().size() <= (IsIndexed(picture.Format()) ? std::size_t(1) << bits : 0),
              "a colour table larger than its format indexes");

  const std::unique_ptr<Bitmap24> working = picture.ToBitmap24();
  fuzz::Check(working->Width() == picture.Width() && working->Height() == picture.Height(),
              "working bitmap of another size");

  TPicture target = picture;
  const TPicture swatch = Swatch();
  DrawDecoded(target, swatch);
  fuzz::Check(target.Width() == swatch.Width() && target.Height() == swatch.Height(), "drawing kept the old size");
  fuzz::Check(picture.Empty() || target.Format() == picture.Format(), "drawing changed the format");
  if (BitsPerPixel(target.Format()) == 24) {
    // Full colour takes the decoded colours unchanged.
    const std::unique_ptr<Bitmap24> drawn = target.ToBitmap24();
    for (int y = 0; y < swatch.Height(); ++y)
      fuzz::Check(std::memcmp(drawn->ScanLine(y), swatch.Row(y), drawn->RowBytes()) == 0, "full colour changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Tally::Get().Ran();
  std::int64_t width = 0, height = 0;
  if (fuzz::DeclaredBmpSize(data, size, width, height) && fuzz::SkippedSize(width, height)) return 0;
  TPicture picture;
  try {
    picture = ReadBmp(data, size);
  } catch (const Error& e) {
    fuzz::ExpectMessage(e, {msg::kBitmapNotValid, msg::kStreamRead, fuzz::OutOfMemory()});
    return 0;
  }
  CheckPicture(picture);
  fuzz::Tally::Get().Decoded();
  return 0;
}
