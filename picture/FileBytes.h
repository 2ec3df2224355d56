// Reading a picture file whole into memory: the one way the window and the tool get a picture's
// bytes. Read, not mapped: a file another process shortens while a run uses it cannot then end
// the program with SIGBUS; the run goes on with the bytes it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gw {

namespace detail {

// Large read buffers come from 2 MiB pages where the system offers them. Every fresh 4 KiB page
// costs a fault, and on a virtual machine those made reading a 4 MiB photo dearer than mapping
// it; with large pages the read copy measures cheaper than the mapping.
void* AllocateReadBuffer(std::size_t bytes);
void FreeReadBuffer(void* p, std::size_t bytes) noexcept;

template <class T>
struct ReadBufferAllocator {
  using value_type = T;
  ReadBufferAllocator() = default;
  template <class U>
  ReadBufferAllocator(const ReadBufferAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateReadBuffer(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeReadBuffer(p, n * sizeof(T)); }
  friend bool operator==(const ReadBufferAllocator&, const ReadBufferAllocator&) { return true; }
};

}  // namespace detail

using FileBytes = std::vector<std::uint8_t, detail::ReadBufferAllocator<std::uint8_t>>;

// The file's bytes. Fails with "Cannot open file "%s". %s" (the full path and the system's
// text) when it cannot be opened or read, and with the System Error for "file too large"
// beyond 2 GiB, which no picture this program can hold needs. Pipes and devices are read as
// they deliver.
FileBytes ReadFileBytes(const std::string& path);

}  // namespace gw
