// A seam at link time: the test executable is linked with -Wl,--wrap=fsync, so every fsync of
// the code under test comes here first. Nothing else makes a disk refuse a sync on demand.
#pragma once

namespace gw::test {

// The next fsync fails with `errnum`, without syncing; the calls after it sync again.
void FailNextFsync(int errnum);
// The descriptor of the last fsync that was made to fail, or -1.
int LastFailedFsync();

}  // namespace gw::test
