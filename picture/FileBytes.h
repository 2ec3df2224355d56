// Reading a picture file whole into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// The file's bytes. Fails with "Cannot open file "%s". %s" (the full path and the system's
// text) when it cannot be opened or read, and with the System Error for "file too large"
// beyond 2 GiB, which no picture this program can hold needs.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

}  // namespace gw
