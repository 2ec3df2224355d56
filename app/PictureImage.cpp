#include "app/PictureImage.h"

namespace gw {

namespace {

QList<QRgb> ColourTable(const TPicture& picture, int entries) {
  QList<QRgb> table;
  for (const TColorTriple& c : picture.ColorTable()) table << qRgb(c.Red, c.Green, c.Blue);
  // Indices past the end of the file's table show black.
  while (table.size() < entries) table << qRgb(0, 0, 0);
  table.resize(entries);
  return table;
}

void ReleasePicture(void* info) { delete static_cast<std::shared_ptr<const TPicture>*>(info); }

// Read-only over the picture's rows (a painter on it would detach a copy first), holding a
// reference to the picture that the last copy of the image lets go of.
QImage Borrowing(const std::shared_ptr<const TPicture>& shared, QImage::Format format) {
  const TPicture& picture = *shared;
  auto* keep = new std::shared_ptr<const TPicture>(shared);
  QImage image(picture.Row(0), picture.Width(), picture.Height(), static_cast<qsizetype>(picture.RowBytes()), format,
               ReleasePicture, keep);
  if (image.isNull()) delete keep;  // Qt calls the clean-up only for an image it made
  return image;
}

}  // namespace

QImage PictureImage(std::shared_ptr<const TPicture> shared) {
  const TPicture& picture = *shared;
  if (picture.Empty()) return QImage();
  const int width = picture.Width();
  const int height = picture.Height();
  switch (picture.Format()) {
    // Shared, not copied: a copy of a 20-megapixel photo would cost a third more CPU time
    // on every load and 58 MiB more at the peak of a conversion.
    case PixelFormat::kDevice:
    case PixelFormat::k24Bit:
      return Borrowing(shared, QImage::Format_BGR888);
    case PixelFormat::k8Bit: {
      QImage image = Borrowing(shared, QImage::Format_Indexed8);
      image.setColorTable(ColourTable(picture, 256));
      return image;
    }
    case PixelFormat::k1Bit: {
      QImage image = Borrowing(shared, QImage::Format_Mono);
      image.setColorTable(ColourTable(picture, 2));
      return image;
    }
    default: {
      QImage image(width, height, QImage::Format_BGR888);
      // Qt gives a null image when it cannot get the memory: the picture is then not shown,
      // rather than its rows written through a null scan line.
      if (image.isNull()) return image;
      for (int y = 0; y < height; ++y) picture.RowToBgr(y, image.scanLine(y));
      return image;
    }
  }
}

}  // namespace gw
