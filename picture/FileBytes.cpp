#include "picture/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>

#include "platform/Error.h"

namespace gw {

namespace {

constexpr std::uint64_t kMaxFileBytes = std::uint64_t(2) << 30;

// The name the user is shown: absolute, as a file dialog would have given it.
std::string FullPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

FileBytes ReadFileBytes(const std::string& path, Waiting waiting) {
  // Opened without waiting when waiting is refused: a named pipe would otherwise hold the open
  // until a writer comes, and a terminal must not become the program's controlling one. The
  // kind is then told by the open descriptor, so a file swapped for a pipe in between is
  // still refused.
  const int noWait = waiting == Waiting::kRefuse ? O_NONBLOCK | O_NOCTTY : 0;
  // Opening some devices does something of itself (a tape rewinds), so what the name already
  // shows to be no regular file is not opened at all.
  struct stat named {};
  if (waiting == Waiting::kRefuse && ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) &&
      !S_ISDIR(named.st_mode))
    throw CannotOpenFile(FullPath(path), msg::kWouldWait);
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | noWait));
  if (fd.get() < 0) throw CannotOpenFile(FullPath(path), errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) throw CannotOpenFile(FullPath(path), errno);
  if (S_ISDIR(st.st_mode)) throw CannotOpenFile(FullPath(path), EISDIR);
  if (waiting == Waiting::kRefuse && !S_ISREG(st.st_mode)) throw CannotOpenFile(FullPath(path), msg::kWouldWait);

  if (S_ISREG(st.st_mode) && std::uint64_t(st.st_size) > kMaxFileBytes)
    throw FileTooLarge(std::uint64_t(st.st_size), kMaxFileBytes);
  FileBytes bytes;
  try {
    // Regular files are read in one go; devices and pipes grow the buffer as they deliver.
    bytes.resize(S_ISREG(st.st_mode) ? std::size_t(st.st_size) + 1 : std::size_t(1) << 16);
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) {
        if (bytes.size() > kMaxFileBytes) throw FileTooLarge(0, kMaxFileBytes);
        bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxFileBytes + 1));
      }
      const ssize_t got = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw CannotOpenFile(FullPath(path), errno);
      if (got == 0) break;
      used += std::size_t(got);
    }
    if (used > kMaxFileBytes) throw FileTooLarge(S_ISREG(st.st_mode) ? used : 0, kMaxFileBytes);
    bytes.resize(used);
  } catch (const std::bad_alloc&) {
    throw SystemError(ENOMEM);
  }
  return bytes;
}

}  // namespace gw
