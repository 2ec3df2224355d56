#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/CliErrors.h"
#include "platform/Error.h"

namespace gw::cli {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsDevNull(const struct stat& st) {
  struct stat null {};
  return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

int OpenSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/glyphweave-spool.XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw CannotCreateFile(name, errno);
  unlink(name.c_str());
  return fd;
}

}  // namespace

OutputTarget::OutputTarget(const std::string& path) : path_(path) {
  if (path.empty()) {
    struct stat st {};
    mode_ = fstat(STDOUT_FILENO, &st) == 0 && IsDevNull(st) ? Mode::kDirect : Mode::kSpool;
    fd_ = STDOUT_FILENO;
    return;
  }
  // A link is followed, so that the file it names is replaced and the link stays a link.
  final_ = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    final_ = real;
    std::free(real);
  }
  struct stat st {};
  const bool exists = stat(final_.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) throw CannotCreateFile(path, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe cannot be replaced: open it now, write to it only on Commit.
    fd_ = open(final_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw CannotCreateFile(path, errno);
    mode_ = IsDevNull(st) ? Mode::kDirect : Mode::kSpool;
    return;
  }
  // A file the user may not write is not replaced behind its back, even though the folder
  // would allow the rename.
  if (exists && access(final_.c_str(), W_OK) != 0) throw CannotCreateFile(path, errno);
  mode_ = Mode::kReplaceFile;
  temp_ = FolderOf(final_) + "/." + NameOf(final_) + ".XXXXXX";
  fd_ = mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    throw CannotCreateFile(path, err);
  }
  // The new file gets the old one's owner (where allowed) and permissions, or those a newly
  // created file would get.
  if (exists && fchown(fd_, st.st_uid, st.st_gid) != 0) {
    // Only a privileged user may give a file away; anyone else keeps it as their own.
  }
  mode_t permissions = st.st_mode & 07777;
  if (!exists) {
    const mode_t mask = umask(0);
    umask(mask);
    permissions = 0666 & ~mask;
  }
  if (fchmod(fd_, permissions) != 0) {
    const int err = errno;
    Abandon();
    throw CannotCreateFile(path, err);
  }
}

OutputTarget::~OutputTarget() {
  if (!committed_) Abandon();
  if (spoolFd_ >= 0) close(spoolFd_);
}

void OutputTarget::Abandon() noexcept {
  if (mode_ == Mode::kReplaceFile && fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
  if (mode_ != Mode::kReplaceFile && fd_ > STDERR_FILENO) {
    close(fd_);
    fd_ = -1;
  }
}

void OutputTarget::WriteAll(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size < std::size_t(SSIZE_MAX) ? size : std::size_t(SSIZE_MAX));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CannotWriteFile(what, errno);
    }
    data += n;
    size -= std::size_t(n);
  }
}

void OutputTarget::SpillToFile() {
  spoolFd_ = OpenSpoolFile();
  WriteAll(spoolFd_, memory_.data(), memory_.size(), "temporary spool file");
  memory_.clear();
  memory_.shrink_to_fit();
}

void OutputTarget::Write(const char* data, std::size_t size) {
  switch (mode_) {
    case Mode::kDirect:
    case Mode::kReplaceFile:
      WriteAll(fd_, data, size, path_);
      return;
    case Mode::kSpool:
      if (spoolFd_ < 0 && memory_.size() + size > kSpoolInMemory) SpillToFile();
      if (spoolFd_ >= 0)
        WriteAll(spoolFd_, data, size, "temporary spool file");
      else
        memory_.insert(memory_.end(), data, data + size);
      return;
  }
}

void OutputTarget::Commit() {
  if (mode_ == Mode::kReplaceFile) {
    if (fsync(fd_) != 0) throw CannotWriteFile(path_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw CannotWriteFile(path_, errno);
    if (rename(temp_.c_str(), final_.c_str()) != 0) throw CannotCreateFile(path_, errno);
    temp_.clear();
    committed_ = true;
    // The rename itself is made durable too; a folder that cannot be synced loses nothing now.
    const int dir = open(FolderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return;
  }
  if (mode_ == Mode::kSpool) {
    WriteAll(fd_, memory_.data(), memory_.size(), path_);
    if (spoolFd_ >= 0) {
      if (lseek(spoolFd_, 0, SEEK_SET) != 0) throw CannotWriteFile(path_, errno);
      std::vector<char> chunk(std::size_t(1) << 20);
      for (;;) {
        const ssize_t n = read(spoolFd_, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CannotWriteFile("temporary spool file", errno);
        if (n == 0) break;
        WriteAll(fd_, chunk.data(), std::size_t(n), path_);
      }
    }
  }
  committed_ = true;
  if (fd_ > STDERR_FILENO) {
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw CannotWriteFile(path_, errno);
  }
}

}  // namespace gw::cli
