#include "Sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

// Older kernel headers lack the later rights; the running kernel says which it knows.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

namespace gw::monkey {

namespace {

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Every right that creates, changes, moves or removes something in the file system, as far as
// the running kernel knows it. Reading and running programs stay allowed everywhere.
std::uint64_t WriteRights(int abi) {
  std::uint64_t rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                         LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                         LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                         LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  // Moving a file between folders, and cutting a file short, are rights of their own in later
  // kernels; left unhandled they would be allowed everywhere.
  if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
  if (abi >= 3) rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
  return rights;
}

}  // namespace

std::string ConfineWrites(const std::vector<std::string>& writableFolders) {
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (abi < 1) return Why("this kernel offers no Landlock confinement");
  const std::uint64_t rights = WriteRights(static_cast<int>(abi));
  landlock_ruleset_attr attr{};
  attr.handled_access_fs = rights;
  const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, sizeof attr, 0));
  if (ruleset < 0) return Why("cannot make a Landlock rule set");
  std::string error;
  auto allow = [&](const std::string& path, std::uint64_t allowed) {
    const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
      error = Why("cannot open " + path);
      return;
    }
    landlock_path_beneath_attr beneath{};
    beneath.allowed_access = allowed;
    beneath.parent_fd = fd;
    if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) != 0)
      error = Why("cannot allow writing in " + path);
    close(fd);
  };
  for (const std::string& folder : writableFolders) allow(folder, rights);
  // The usual sink of unwanted output; a file, so only the rights that apply to files.
  allow("/dev/null", LANDLOCK_ACCESS_FS_WRITE_FILE | (abi >= 3 ? LANDLOCK_ACCESS_FS_TRUNCATE : 0));
  if (error.empty() && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) error = Why("cannot drop new privileges");
  if (error.empty() && syscall(SYS_landlock_restrict_self, ruleset, 0) != 0) error = Why("cannot confine the process");
  close(ruleset);
  return error;
}

}  // namespace gw::monkey
