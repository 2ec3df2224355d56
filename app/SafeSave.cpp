#include "app/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/Error.h"

namespace gw {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// A symbolic link is followed, so that saving through it replaces the file it points at.
std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes the temporary file unless it has been renamed into place.
struct TempFile {
  std::string name;
  int fd = -1;
  bool kept = false;
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!kept && !name.empty()) ::unlink(name.c_str());
  }
};

}  // namespace

void SaveReplacing(const std::string& path, const std::function<bool(const ByteSink&)>& write) {
  const std::string target = ResolveTarget(path);
  struct stat existing;
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) throw CannotCreateFile(path, EISDIR);
  // A file the user may not write stays protected, although its folder would allow a rename.
  if (exists && ::access(target.c_str(), W_OK) != 0) throw CannotCreateFile(path, errno);

  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  TempFile temp;
  std::string pattern = folder + (slash == std::string::npos ? "/." : ".") + base + ".XXXXXX";
  temp.fd = ::mkstemp(pattern.data());
  if (temp.fd < 0) throw CannotCreateFile(path, errno);
  temp.name = pattern;
  ::fchmod(temp.fd, exists ? (existing.st_mode & 07777) : NewFileMode());

  std::vector<char> buffer;
  buffer.reserve(kBufferBytes);
  bool failed = false;
  const ByteSink sink = [&](const char* data, std::size_t size) {
    if (failed) return false;
    if (buffer.size() + size > kBufferBytes) {
      if (!WriteAll(temp.fd, buffer.data(), buffer.size())) return !(failed = true);
      buffer.clear();
      if (size > kBufferBytes) return WriteAll(temp.fd, data, size) || !(failed = true);
    }
    buffer.insert(buffer.end(), data, data + size);
    return true;
  };
  const bool written = write(sink) && !failed && WriteAll(temp.fd, buffer.data(), buffer.size());
  const int fd = temp.fd;
  temp.fd = -1;
  if (!written || ::fsync(fd) != 0) {
    ::close(fd);
    throw Error(msg::kFailedSaveStream);
  }
  if (::close(fd) != 0) throw Error(msg::kFailedSaveStream);
  if (::rename(temp.name.c_str(), target.c_str()) != 0) throw CannotCreateFile(path, errno);
  temp.kept = true;
  // The rename itself reaches the disk with the folder's entry.
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace gw
