#include "cli/PictureSource.h"

#include <vector>

#include "picture/BmpReader.h"
#include "picture/Extension.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"
#include "picture/Picture.h"

namespace gw::cli {

namespace {

class BmpSource : public PictureSource {
 public:
  explicit BmpSource(const std::string& path) : picture_(Read(path)) {}
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    int n = 0;
    for (; n < count && next_ < picture_.Height(); ++n, ++next_)
      picture_.RowToBgr(next_, out + stride * std::size_t(n));
    return n;
  }

 private:
  static TPicture Read(const std::string& path) {
    const FileBytes bytes = ReadFileBytes(path);
    return ReadBmp(bytes.data(), bytes.size());
  }

  TPicture picture_;
  int next_ = 0;
};

class JpegSource : public PictureSource {
 public:
  explicit JpegSource(const std::string& path) : bytes_(ReadFileBytes(path)), decoder_(bytes_.data(), bytes_.size()) {}
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return decoder_.ReadRows(out, stride, count);
  }

 private:
  // Read whole rather than mapped: another process may shorten a file while the run reads it,
  // which would end the tool with SIGBUS in the middle of a mapping, never an error; read
  // bytes stay what they were. Read into large pages, it measured no dearer than the mapping
  // on a 20-megapixel photo.
  const FileBytes bytes_;  // the decoder reads from these
  JpegRowDecoder decoder_;
};

}  // namespace

PictureKind KindOfPicture(std::string_view fileName) {
  const std::string ext = GetExtension(fileName);
  if (ext == "bmp") return PictureKind::kBmp;
  if (ext == "jpg" || ext == "jpeg") return PictureKind::kJpeg;
  return PictureKind::kNone;
}

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, PictureKind kind) {
  if (kind == PictureKind::kJpeg) return std::make_unique<JpegSource>(path);
  return std::make_unique<BmpSource>(path);
}

}  // namespace gw::cli
