// Reading a picture file whole into memory: the one way the window and the tool get a picture's
// bytes. Read, not mapped: a file another process shortens while a run uses it cannot then end
// the program with SIGBUS; the run goes on with the bytes it read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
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

// Memory that comes zeroed from the allocator itself, so that making a large picture does not
// write every byte twice: large blocks are fresh mappings (zero already, and on large pages, as
// above), small ones come from calloc. A vector grown with resize() takes the zeros as its
// values; elements made from a value are written as usual.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* p, std::size_t bytes) noexcept;

template <class T>
struct ZeroedAllocator {
  static_assert(std::is_trivially_default_constructible_v<T>, "zero bytes must be a value of T");
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateZeroed(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
  template <class U>
  void construct(U*) noexcept {}  // value-initialised: the bytes are zero already
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

}  // namespace detail

using FileBytes = std::vector<std::uint8_t, detail::ReadBufferAllocator<std::uint8_t>>;

// The file's bytes. Fails with "Cannot open file "%s". %s" (the full path and the system's
// text) when it cannot be opened or read, and with the System Error for "file too large"
// beyond 2 GiB, which no picture this program can hold needs. Pipes and devices are read as
// they deliver.
FileBytes ReadFileBytes(const std::string& path);

}  // namespace gw
