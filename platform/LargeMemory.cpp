/*
 * Serves zeroed blocks from calloc when small and from an anonymous mapping when large. Nothing
 * records which was used, so FreeZeroed decides again from the size and must be given the byte
 * count that AllocateZeroed got.
 */
#include "platform/LargeMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace gw {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;
constexpr std::size_t kLargeBlock = std::size_t(1) << 20;  // below this, the heap serves

std::size_t RoundToLargePages(std::size_t bytes) { return (bytes + kLargePage - 1) / kLargePage * kLargePage; }

}  // namespace

void* AllocateZeroed(std::size_t bytes) {
  if (bytes < kLargeBlock) {
    // calloc may return null for zero bytes, which would pass for failure, so one is asked for.
    void* p = std::calloc(std::max<std::size_t>(bytes, 1), 1);
    if (!p) throw std::bad_alloc();
    return p;
  }
  // Keeps the rounding and the slack below from wrapping round.
  if (bytes > std::size_t(-1) - 2 * kLargePage) throw std::bad_alloc();
  // Mapped with a large page of slack, then trimmed to start on a large page boundary.
  const std::size_t length = RoundToLargePages(bytes);
  void* raw = ::mmap(nullptr, length + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  // With start at 3 MiB and length 2 MiB, aligned is 4 MiB and 1 MiB goes at each end.
  if (const std::size_t tail = start + length + kLargePage - (aligned + length); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + length), tail);
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);  // a hint; refused is fine
  return reinterpret_cast<void*>(aligned);
}

void FreeZeroed(void* p, std::size_t bytes) noexcept {
  if (bytes < kLargeBlock)
    std::free(p);
  else
    ::munmap(p, RoundToLargePages(bytes));
}

}  // namespace gw
