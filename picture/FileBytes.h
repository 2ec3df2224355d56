// Reading a picture file whole into memory: the one way the window and the tool get a picture's
// bytes. Read, not mapped: a file another process shortens while a run uses it cannot then end
// the program with SIGBUS; the run goes on with the bytes it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/LargeMemory.h"

namespace gw {

// Zeroed memory on large pages: the buffer a read grows is not filled before the file is read
// into it.
using FileBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// What to do with a name that is no regular file: a pipe, a device or a socket delivers its
// bytes only when something writes them, and even opening a named pipe waits for a writer.
enum class Waiting {
  kRefuse,  // fail at once, without opening it for reading: nothing may hold up the window
  kAllow,   // read it as it delivers: the tool's `<(...)` and standard input
};

// The file's bytes. Fails with "Cannot open file "%s". %s" (the full path and the system's
// text) when it cannot be opened or read, or, with Waiting::kRefuse, when it is no regular
// file (msg::kWouldWait); and with the System Error for "file too large" beyond 2 GiB, which no
// picture this program can hold needs.
FileBytes ReadFileBytes(const std::string& path, Waiting waiting = Waiting::kRefuse);

}  // namespace gw
