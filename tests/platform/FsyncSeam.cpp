/*
 * Arms a one-shot failure: __wrap_fsync clears failWith as it fails, so the following call reaches
 * the real fsync; an errnum of 0 arms nothing.
 */
#include "tests/platform/FsyncSeam.h"

#include <cerrno>

extern "C" int __real_fsync(int fd);

namespace {

int failWith = 0;
int lastFailed = -1;

}  // namespace

extern "C" int __wrap_fsync(int fd) {
  if (failWith != 0) {
    errno = failWith;
    failWith = 0;
    lastFailed = fd;
    return -1;
  }
  return __real_fsync(fd);
}

namespace gw::test {

void FailNextFsync(int errnum) {
  failWith = errnum;
  lastFailed = -1;
}

int LastFailedFsync() { return lastFailed; }

}  // namespace gw::test
