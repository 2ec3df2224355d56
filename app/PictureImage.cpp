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

}  // namespace

QImage PictureImage(const TPicture& picture) {
  if (picture.Empty()) return QImage();
  const int width = picture.Width();
  const int height = picture.Height();
  const auto stride = static_cast<qsizetype>(picture.RowBytes());
  switch (picture.Format()) {
    // A copy of the pixels: a borrowed view would make every caller drop it before the
    // picture changes. For a 20-megapixel photo it adds about a third to the load's CPU time
    // and nothing to its peak memory (the decoder's buffers are gone by then).
    case PixelFormat::kDevice:
    case PixelFormat::k24Bit:
      return QImage(picture.Row(0), width, height, stride, QImage::Format_BGR888).copy();
    case PixelFormat::k8Bit: {
      QImage image = QImage(picture.Row(0), width, height, stride, QImage::Format_Indexed8).copy();
      image.setColorTable(ColourTable(picture, 256));
      return image;
    }
    case PixelFormat::k1Bit: {
      QImage image = QImage(picture.Row(0), width, height, stride, QImage::Format_Mono).copy();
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
