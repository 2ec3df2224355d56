// Memory for the large buffers of a run: a file's bytes, a picture's pixels, the colours of a
// conversion. Blocks of 1 MiB and more are fresh mappings on 2 MiB pages where the system
// offers them: every fresh 4 KiB page costs a fault, and on a virtual machine those faults made
// reading a 4 MiB photo dearer than mapping it, and zero-filling a 20-megapixel picture as dear
// as half its decode. Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace gw {

// Every byte zero. A fresh mapping reads as zeros already, so a large block is not written
// here at all; a small one comes from calloc.
void* AllocateZeroed(std::size_t bytes);
void FreeZeroed(void* p, std::size_t bytes) noexcept;

// A vector grown with resize() takes the allocator's zeros as its values instead of writing
// them; elements made from a value are written as usual.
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

}  // namespace gw
