// Running a piece of a test in a child process with its own view of the mounts: a tiny disk
// that fills up, one that turns read-only, or a folder that cannot be written. Nothing of it outlives the child.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace gw::test {

// Runs `body` in a child once `prepare` has succeeded there. Returns what `body` returned (empty
// when all held, else what went wrong), or nothing when `prepare` failed: the system does not
// allow what the test needs, and the test is skipped.
inline std::optional<std::string> InChild(const std::function<bool()>& prepare,
                                          const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "cannot make a pipe";
  const pid_t pid = fork();
  if (pid < 0) return "cannot fork";
  if (pid == 0) {
    close(fds[0]);
    if (!prepare()) _exit(77);
    const std::string outcome = body();
    if (write(fds[1], outcome.data(), outcome.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string outcome;
  char chunk[512];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) outcome.append(chunk, std::size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child did not finish: " + outcome;
  return outcome;
}

// A disk of `bytes` mounted over `folder`, seen by this process (and those it starts) only.
// Needs the right to mount (root, or a user namespace's owner).
inline std::function<bool()> SmallDisk(const std::string& folder, std::size_t bytes) {
  return [folder, bytes] {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    const std::string size = "size=" + std::to_string(bytes);
    return mount("glyphweave-test", folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
  };
}

// `folder` itself, read-only from then on for this process (and those it starts), whoever runs
// it: a bind mount of the folder over itself, remounted read-only.
inline std::function<bool()> ReadOnlyFolder(const std::string& folder) {
  return [folder] {
    if (unshare(CLONE_NEWNS) != 0) return false;
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  };
}

// Turns the small disk at `folder` read-only; false when the system refuses.
inline bool MakeReadOnly(const std::string& folder) {
  return mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace gw::test
