/*
 * Chooses one of three ways of writing at construction, which Write and Commit then follow: bytes
 * go to a replacing file, into a spool, or straight to the descriptor. A spool starts in memory_
 * and moves at most once to spoolFd_, after which memory_ stays empty. Destruction before a
 * completed Commit abandons the replacing file and closes an opened device.
 */
#include "cli/OutputTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/Error.h"

namespace gw::cli {

namespace {

// Compares device numbers, not paths, so redirected output and other names for the null device
// match too.
bool IsDevNull(const struct stat& st) {
  struct stat null {};
  return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

int OpenSpoolFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Reached where O_TMPFILE fails, as on file systems without it. Unlinking at once leaves the
  // descriptor as the file's only hold, so it vanishes on close.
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
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    // A device or a pipe cannot be replaced: open it now, write to it only on Commit.
    fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) throw CannotCreateFile(path, errno);
    mode_ = IsDevNull(st) ? Mode::kDirect : Mode::kSpool;
    return;
  }
  // Regular files, folders and paths that stat fails on end here, with nothing created yet.
  mode_ = Mode::kReplaceFile;
}

const std::string& OutputTarget::MakeTemporary() {
  if (mode_ == Mode::kReplaceFile && !file_) file_ = std::make_unique<ReplacingFile>(path_, CannotWriteFile);
  return TempPath();
}

OutputTarget::~OutputTarget() {
  if (!committed_) Abandon();
  if (spoolFd_ >= 0) close(spoolFd_);
}

void OutputTarget::Abandon() noexcept {
  if (file_) file_->Abandon();
  // Standard output is not this object's to close, so descriptors 0 to 2 are left open.
  if (fd_ > STDERR_FILENO) {
    close(fd_);
    fd_ = -1;
  }
}

void OutputTarget::WriteAll(int fd, const char* data, std::size_t size, const std::string& what) {
  while (size > 0) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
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
      WriteAll(fd_, data, size, path_);
      return;
    case Mode::kReplaceFile:
      if (!file_) throw std::logic_error("an output file was written before its temporary was made");
      file_->Write(data, size);
      return;
    case Mode::kSpool:
      // Tested before appending: exactly 4194304 bytes stay in memory, one more moves what is held
      // to the file, and this piece follows it there.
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
    MakeTemporary();  // nothing written: the file becomes empty
    file_->Commit();
    committed_ = true;
    return;
  }
  if (mode_ == Mode::kSpool) {
    WriteAll(fd_, memory_.data(), memory_.size(), path_);
    if (spoolFd_ >= 0) {
      // Writing left the offset at the end, so reading back needs a rewind.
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
    // fd_ is cleared first so that the number is not closed twice, even when close reports a late
    // write error.
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) throw CannotWriteFile(path_, errno);
  }
}

}  // namespace gw::cli
