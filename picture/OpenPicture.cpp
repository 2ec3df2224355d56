#include "picture/OpenPicture.h"

#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "picture/BmpReader.h"
#include "picture/JpegReader.h"
#include "picture/Orientation.h"
#include "picture/PngReader.h"
#include "picture/WebpReader.h"

namespace gw {

namespace {

// A picture decoded whole, as the window holds one.
TPicture Shown(TPicture&& decoded) {
  TPicture shown;
  DrawDecoded(shown, std::move(decoded));
  return shown;
}

// Rows of a picture held whole, made at the first read.
class WholeRows {
 public:
  template <class Decode>
  int Read(Decode&& decode, std::uint8_t* out, std::size_t stride, int count) {
    if (!rows_) rows_.emplace(picture_.emplace(decode()));
    return rows_->ReadRows(out, stride, count);
  }

 private:
  std::optional<TPicture> picture_;
  std::optional<PictureRows> rows_;
};

// A picture decoded whole at the first read of any of its readers, the others waiting for it:
// a turned JPEG, whose first seen row needs every stored row. Its rows are then in memory, so a
// second reader takes the lower ones as fast as the first takes the upper, and the decode
// itself is left to whichever reader needs it first (the conversion's second reader, while the
// first makes ready its table of characters).
class SharedWhole {
 public:
  explicit SharedWhole(std::function<TPicture()> decode) : decode_(std::move(decode)) {}

  // The picture, decoded now if no reader did yet; a failed decode fails every reader alike.
  const TPicture& Picture() {
    const std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    if (!picture_) {
      try {
        picture_.emplace(decode_());
      } catch (...) {
        error_ = std::current_exception();
        throw;
      }
    }
    return *picture_;
  }

 private:
  std::function<TPicture()> decode_;
  std::mutex mutex_;
  std::optional<TPicture> picture_;
  std::exception_ptr error_;
};

// The rows of a SharedWhole from `firstRow` on.
class SharedWholeRows : public RowSource {
 public:
  SharedWholeRows(SharedWhole& whole, int width, int height, int firstRow = 0)
      : whole_(whole), width_(width), height_(height), firstRow_(firstRow) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    if (!rows_) rows_.emplace(whole_.Picture(), firstRow_);
    return rows_->ReadRows(out, stride, count);
  }

 private:
  SharedWhole& whole_;
  int width_;
  int height_;
  int firstRow_;
  std::optional<PictureRows> rows_;
};

class BmpSource : public PictureSource {
 public:
  // BMP is stored whole, so it is read whole at once.
  explicit BmpSource(const FileBytes& bytes) : picture_(ReadBmp(bytes.data(), bytes.size())), rows_(picture_) {}
  PictureKind Kind() const override { return PictureKind::kBmp; }
  int Width() const override { return picture_.Width(); }
  int Height() const override { return picture_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override { return rows_.ReadRows(out, stride, count); }
  TPicture TakePicture() override { return std::move(picture_); }

 private:
  TPicture picture_;
  PictureRows rows_;
};

class JpegSource : public PictureSource {
 public:
  JpegSource(FileBytes bytes, bool autorotate, const Parallelism& parallelism, Warn warn)
      : parallelism_(parallelism),
        warn_(std::move(warn)),
        bytes_(std::move(bytes)),
        rows_(bytes_.data(), bytes_.size(), 0, warn_),
        orientation_(autorotate ? JpegOrientation(bytes_.data(), bytes_.size()) : Orientation::kUpright),
        turned_([this] { return Decode(); }),
        turnedRows_(turned_, Width(), Height()) {}
  PictureKind Kind() const override { return PictureKind::kJpeg; }
  int Width() const override { return SwapsSides(orientation_) ? rows_.Height() : rows_.Width(); }
  int Height() const override { return SwapsSides(orientation_) ? rows_.Width() : rows_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    if (orientation_ == Orientation::kUpright) return rows_.ReadRows(out, stride, count);
    return turnedRows_.ReadRows(out, stride, count);
  }
  // A turned picture is decoded whole (on both cores, turned as it is decoded) before its first
  // row can be given; from then on its rows are in memory, as a decoded picture's.
  bool CanSplit() const override { return orientation_ == Orientation::kUpright ? rows_.CanSplit() : true; }
  double SplitFraction() const override {
    return orientation_ == Orientation::kUpright ? rows_.SplitFraction()
                                                 : PictureRows::SplitFractionOf(std::int64_t(Width()) * Height());
  }
  std::unique_ptr<RowSource> RowsFrom(int row) override {
    if (orientation_ == Orientation::kUpright) return rows_.RowsFrom(row);
    return std::make_unique<SharedWholeRows>(turned_, Width(), Height(), row);
  }
  TPicture TakePicture() override { return Shown(Decode()); }

 private:
  TPicture Decode() const { return DecodeJpeg(bytes_.data(), bytes_.size(), parallelism_, orientation_, warn_); }

  const Parallelism parallelism_;
  const Warn warn_;

  // Read whole rather than mapped: another process may shorten a file while the run reads it,
  // which would end the tool with SIGBUS in the middle of a mapping, never an error; read
  // bytes stay what they were. Read into large pages, it measured no dearer than the mapping
  // on a 20-megapixel photo.
  const FileBytes bytes_;  // the decoders read from these
  JpegRows rows_;
  Orientation orientation_;
  SharedWhole turned_;
  SharedWholeRows turnedRows_;
};

class PngSource : public PictureSource {
 public:
  PngSource(FileBytes bytes, Warn warn)
      : warn_(std::move(warn)), bytes_(std::move(bytes)), decoder_(bytes_.data(), bytes_.size(), warn_) {}
  PictureKind Kind() const override { return PictureKind::kPng; }
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return decoder_.ReadRows(out, stride, count);
  }
  TPicture TakePicture() override { return Shown(DecodePng(bytes_.data(), bytes_.size(), warn_)); }

 private:
  const Warn warn_;
  const FileBytes bytes_;  // the decoder reads from these
  PngRowDecoder decoder_;
};

class WebpSource : public PictureSource {
 public:
  explicit WebpSource(FileBytes bytes)
      : bytes_(std::move(bytes)), header_(ReadWebpHeader(bytes_.data(), bytes_.size())) {}
  PictureKind Kind() const override { return PictureKind::kWebp; }
  int Width() const override { return header_.width; }
  int Height() const override { return header_.height; }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return whole_.Read([&] { return DecodeWebp(bytes_.data(), bytes_.size()); }, out, stride, count);
  }
  TPicture TakePicture() override { return Shown(DecodeWebp(bytes_.data(), bytes_.size())); }

 private:
  const FileBytes bytes_;
  WebpHeader header_;
  WholeRows whole_;
};

}  // namespace

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const PictureReading& reading) {
  const PictureKind byName = KindOfName(path);
  if (byName == PictureKind::kNone) return nullptr;
  return OpenPicture(ReadFileBytes(path, reading.waiting), byName, reading);
}

std::unique_ptr<PictureSource> OpenPicture(FileBytes bytes, PictureKind byName, const PictureReading& reading) {
  const PictureKind kind = byName == PictureKind::kNone ? KindOfContent(bytes.data(), bytes.size())
                                                        : KindToRead(byName, bytes.data(), bytes.size());
  switch (kind) {
    case PictureKind::kBmp:
      return std::make_unique<BmpSource>(bytes);
    case PictureKind::kJpeg:
      return std::make_unique<JpegSource>(std::move(bytes), reading.autorotate, reading.parallelism, reading.warn);
    case PictureKind::kPng:
      return std::make_unique<PngSource>(std::move(bytes), reading.warn);
    case PictureKind::kWebp:
      return std::make_unique<WebpSource>(std::move(bytes));
    case PictureKind::kNone:
      break;
  }
  return nullptr;
}

}  // namespace gw
