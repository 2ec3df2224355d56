#include "cli/PictureSource.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "picture/BmpReader.h"
#include "picture/Extension.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"
#include "picture/Picture.h"
#include "picture/PngReader.h"
#include "platform/Error.h"

namespace gw::cli {

namespace {

class BmpSource : public PictureSource {
 public:
  explicit BmpSource(const FileBytes& bytes) : picture_(ReadBmp(bytes.data(), bytes.size())) {}
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    int n = 0;
    for (; n < count && next_ < picture_.Height(); ++n, ++next_)
      picture_.RowToBgr(next_, out + stride * std::size_t(n));
    return n;
  }

 private:
  TPicture picture_;
  int next_ = 0;
};

class JpegSource : public PictureSource {
 public:
  explicit JpegSource(FileBytes bytes) : bytes_(std::move(bytes)), rows_(bytes_.data(), bytes_.size()) {}
  int Width() const override { return rows_.Width(); }
  int Height() const override { return rows_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override { return rows_.ReadRows(out, stride, count); }
  bool CanSplit() const override { return rows_.CanSplit(); }
  double SplitFraction() const override { return rows_.SplitFraction(); }
  std::unique_ptr<RowSource> RowsFrom(int row) override { return rows_.RowsFrom(row); }

 private:
  // Read whole rather than mapped: another process may shorten a file while the run reads it,
  // which would end the tool with SIGBUS in the middle of a mapping, never an error; read
  // bytes stay what they were. Read into large pages, it measured no dearer than the mapping
  // on a 20-megapixel photo.
  const FileBytes bytes_;  // the decoders read from these
  JpegRows rows_;
};

class PngSource : public PictureSource {
 public:
  explicit PngSource(FileBytes bytes) : bytes_(std::move(bytes)), decoder_(bytes_.data(), bytes_.size()) {}
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return decoder_.ReadRows(out, stride, count);
  }

 private:
  const FileBytes bytes_;  // the decoder reads from these
  PngRowDecoder decoder_;
};

}  // namespace

PictureKind KindOfPicture(std::string_view fileName) {
  const std::string ext = GetExtension(fileName);
  if (ext == "bmp") return PictureKind::kBmp;
  if (ext == "jpg" || ext == "jpeg") return PictureKind::kJpeg;
  if (ext == "png") return PictureKind::kPng;
  return PictureKind::kNone;
}

PictureKind KindOfContent(const std::uint8_t* data, std::size_t size) {
  const auto startsWith = [&](std::initializer_list<std::uint8_t> bytes) {
    return size >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data);
  };
  if (startsWith({'B', 'M'})) return PictureKind::kBmp;
  if (startsWith({0xFF, 0xD8, 0xFF})) return PictureKind::kJpeg;
  if (startsWith({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return PictureKind::kPng;
  return PictureKind::kNone;
}

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, PictureKind kind) {
  // Standard input is read through its name in /dev, by the same reader as any file: a
  // redirected file and a pipe alike. Unlike the window, the tool waits on a pipe or a device
  // given by name (`<(...)`).
  const bool standardInput = path == kStandardInput;
  FileBytes bytes = ReadFileBytes(standardInput ? std::string("/dev/stdin") : path, Waiting::kAllow);
  if (standardInput) {
    kind = KindOfContent(bytes.data(), bytes.size());
    if (kind == PictureKind::kNone) throw Error(msg::kNotAPicture);
  }
  if (kind == PictureKind::kJpeg) return std::make_unique<JpegSource>(std::move(bytes));
  if (kind == PictureKind::kPng) return std::make_unique<PngSource>(std::move(bytes));
  return std::make_unique<BmpSource>(bytes);
}

}  // namespace gw::cli
