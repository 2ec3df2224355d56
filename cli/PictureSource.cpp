#include "cli/PictureSource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "cli/CliErrors.h"
#include "picture/BmpReader.h"
#include "picture/Extension.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"
#include "picture/Picture.h"
#include "picture/PngReader.h"
#include "platform/Error.h"

namespace gw::cli {

namespace {

// A picture file's bytes. A regular file is mapped rather than read: its pages come straight from
// the page cache, where a copy would first have to get (and clear) as much fresh memory as the
// file is large, a sizeable part of a conversion's time. Anything else (a pipe, a device, a file
// that cannot be mapped) is read by the common reader, which also words every error.
class PictureBytes {
 public:
  explicit PictureBytes(const std::string& path) {
    // Looked at before it is opened: opening a pipe would take its writer's data with it.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) Map(path);
    if (!mapped_) copy_ = ReadFileBytes(path);
  }
  ~PictureBytes() {
    if (mapped_) munmap(const_cast<std::uint8_t*>(mapped_), size_);
  }
  PictureBytes(const PictureBytes&) = delete;
  PictureBytes& operator=(const PictureBytes&) = delete;

  const std::uint8_t* Data() const { return mapped_ ? mapped_ : copy_.data(); }
  std::size_t Size() const { return mapped_ ? size_ : copy_.size(); }

 private:
  void Map(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && std::uint64_t(st.st_size) <= kMaxMappedBytes) {
      void* p = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (p != MAP_FAILED) {
        mapped_ = static_cast<const std::uint8_t*>(p);
        size_ = std::size_t(st.st_size);
      }
    }
    close(fd);
  }

  // Larger files go to the common reader, which refuses them with its own message.
  static constexpr std::uint64_t kMaxMappedBytes = std::uint64_t(2) << 30;
  const std::uint8_t* mapped_ = nullptr;
  std::size_t size_ = 0;
  std::vector<std::uint8_t> copy_;
};

class BmpSource : public PictureSource {
 public:
  explicit BmpSource(const PictureBytes& bytes) : picture_(ReadBmp(bytes.Data(), bytes.Size())) {}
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
  explicit JpegSource(std::unique_ptr<PictureBytes> bytes)
      : bytes_(std::move(bytes)), decoder_(bytes_->Data(), bytes_->Size()) {}
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return decoder_.ReadRows(out, stride, count);
  }

 private:
  std::unique_ptr<PictureBytes> bytes_;  // the decoder reads from these
  JpegRowDecoder decoder_;
};

class PngSource : public PictureSource {
 public:
  explicit PngSource(std::unique_ptr<PictureBytes> bytes)
      : bytes_(std::move(bytes)), decoder_(bytes_->Data(), bytes_->Size()) {}
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    return decoder_.ReadRows(out, stride, count);
  }

 private:
  std::unique_ptr<PictureBytes> bytes_;  // the decoder reads from these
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
  // Standard input is read through its name in /dev, so that a redirected file is mapped like
  // any other and a pipe is read by the common reader.
  const bool standardInput = path == kStandardInput;
  auto bytes = std::make_unique<PictureBytes>(standardInput ? std::string("/dev/stdin") : path);
  if (standardInput) {
    kind = KindOfContent(bytes->Data(), bytes->Size());
    if (kind == PictureKind::kNone) throw Error(kNotAPicture);
  }
  if (kind == PictureKind::kJpeg) return std::make_unique<JpegSource>(std::move(bytes));
  if (kind == PictureKind::kPng) return std::make_unique<PngSource>(std::move(bytes));
  return std::make_unique<BmpSource>(*bytes);
}

}  // namespace gw::cli
