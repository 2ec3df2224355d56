#include "cli/PictureSource.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "picture/BmpReader.h"
#include "picture/Extension.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"
#include "picture/Picture.h"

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
    const PictureBytes bytes(path);
    return ReadBmp(bytes.Data(), bytes.Size());
  }

  TPicture picture_;
  int next_ = 0;
};

class JpegSource : public PictureSource {
 public:
  explicit JpegSource(const std::string& path) : bytes_(path), rows_(bytes_.Data(), bytes_.Size()) {}
  int Width() const override { return rows_.Width(); }
  int Height() const override { return rows_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override { return rows_.ReadRows(out, stride, count); }
  bool CanSplit() const override { return rows_.CanSplit(); }
  double SplitFraction() const override { return rows_.SplitFraction(); }
  std::unique_ptr<RowSource> RowsFrom(int row) override { return rows_.RowsFrom(row); }

 private:
  PictureBytes bytes_;  // the decoders read from these
  JpegRows rows_;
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
