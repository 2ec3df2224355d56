#include "platform/ReplacingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/Random.h"

namespace gw {

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel allows when it resolves a path itself
constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomCharacters = 6;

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

// The file a path names once every symbolic link in its last component is followed, whether
// that file exists or not: saving through a dangling link creates the file it points at.
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), to, sizeof to);
    if (n <= 0 || std::size_t(n) >= sizeof to) return at;
    const std::string next(to, std::size_t(n));
    at = next.front() == '/' ? next : FolderOf(at) + "/" + next;
  }
  throw CannotCreateFile(path, ELOOP);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The temporary is created with O_EXCL under a fresh random name: the kernel applies the umask
// to a new file's 0666, so nothing here has to read (and briefly change) the process's umask.
// It is locked before it is used: a name whose lock another process holds, or that a cleaner
// removed between the creation and the lock, is given up for a new one.
int CreateTemp(const std::string& target, std::string& name) {
  static thread_local Random random = Random::FromClock();
  const std::string stem = FolderOf(target) + "/." + NameOf(target) + std::string(kTempMarker);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem;
    for (std::size_t i = 0; i < kRandomCharacters; ++i)
      name += kNameCharacters[random.Below(std::uint32_t(kNameCharacters.size()))];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fd;
    }
    struct stat mine {
    }, named{};
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A disk without locks cannot tell a live temporary from a stale one, so none is ever
    // removed there and this one is as safe unlocked.
    if ((locked || (errno != EWOULDBLOCK && errno != EINTR)) && ::fstat(fd, &mine) == 0 &&
        ::lstat(name.c_str(), &named) == 0 && SameFile(mine, named))
      return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// Removes the temporaries of `target` that no live writer holds: a process killed before it
// could clean up leaves one. Best effort; a temporary that cannot be opened or locked stays.
void RemoveStaleTemps(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = "." + NameOf(target) + std::string(kTempMarker);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kRandomCharacters || name.substr(0, prefix.size()) != prefix ||
        !IsReplacingTempName(name))
      continue;
    const std::string path = folder + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat locked {
    }, named{};
    // Held, it is still being written; once ours, checked to be still the file of that name.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && SameFile(locked, named))
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// The new file takes the old one's owner where the user may give it away (root), else at least
// its group where the user belongs to it; anyone else keeps the file as their own. Ownership
// goes first: changing it clears the set-user and set-group bits the mode then restores.
void KeepOwner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
    // Neither is permitted: the file becomes the user's own, as any new file would.
  }
}

}  // namespace

bool IsReplacingTempName(std::string_view fileName) {
  if (fileName.size() < 1 + kTempMarker.size() + kRandomCharacters || fileName.front() != '.') return false;
  const std::string_view tail = fileName.substr(fileName.size() - kRandomCharacters);
  const std::string_view marker =
      fileName.substr(fileName.size() - kRandomCharacters - kTempMarker.size(), kTempMarker.size());
  return marker == kTempMarker && tail.find_first_not_of(kNameCharacters) == std::string_view::npos;
}

ReplacingFile::ReplacingFile(const std::string& path, WriteFailure writeFailure)
    : path_(path), target_(FollowLinks(path)), writeFailure_(writeFailure) {
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) throw CannotCreateFile(path_, EISDIR);
  // A device or a pipe cannot be replaced by a file; replacing one would break what uses it.
  if (exists && !S_ISREG(old.st_mode)) throw CannotCreateFile(path_, ENOTSUP);
  // A file the user may not write stays protected, although its folder would allow a rename.
  if (exists && ::access(target_.c_str(), W_OK) != 0) throw CannotCreateFile(path_, errno);

  RemoveStaleTemps(target_);
  fd_ = CreateTemp(target_, temp_);
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    throw CannotCreateFile(path_, err);
  }
  // Closing fd_ before the rename (to hear of late write errors) must not free the lock.
  lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (!exists) return;
  KeepOwner(fd_, old);
  if (::fchmod(fd_, old.st_mode & 07777) != 0) {
    const int err = errno;
    // A disk that keeps no permissions (FAT on a memory stick) refuses every change: there the
    // old file had the mount's permissions too, and the new one gets the same. Anything else
    // would leave the file open to others, or closed to its owner, without a word: refused.
    if (err != EPERM && err != ENOTSUP && err != EOPNOTSUPP) {
      Abandon();
      throw CannotCreateFile(path_, err);
    }
  }
}

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

void ReplacingFile::Write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size < std::size_t(SSIZE_MAX) ? size : std::size_t(SSIZE_MAX));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw writeFailure_(path_, n < 0 ? errno : ENOSPC);
    data += n;
    size -= std::size_t(n);
  }
}

void ReplacingFile::Commit() {
  // A full disk may report itself only here, when the delayed blocks are allocated.
  if (::fsync(fd_) != 0) {
    const int err = errno;
    Abandon();
    throw writeFailure_(path_, err);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    Abandon();
    throw writeFailure_(path_, err);
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int err = errno;
    Abandon();
    throw CannotCreateFile(path_, err);
  }
  temp_.clear();
  ::close(lockFd_);
  lockFd_ = -1;
  // The rename reaches the disk with the folder's entry; a folder that cannot be synced loses
  // nothing now, the content being safe under one name or the other.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace gw
