#include "text/TextArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace gw {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Small texts stay small; a large one soon gets blocks big enough to need few of them.
constexpr std::size_t kFirstBlock = kHugePage;
constexpr std::size_t kLargestBlock = std::size_t(64) << 20;

}  // namespace

std::uint8_t* TextArena::Allocate(std::size_t n) {
  n = (n + 7) & ~std::size_t(7);
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    const std::size_t grown = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLargestBlock);
    const std::size_t size = std::max(grown, (n + kHugePage - 1) / kHugePage * kHugePage);
    blocks_.reserve(blocks_.size() + 1);
    auto* base = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, size));
    if (!base) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(base, size, MADV_HUGEPAGE);  // advice only: without huge pages all still works
#endif
    blocks_.push_back({base, size, 0});
  }
  Block& b = blocks_.back();
  std::uint8_t* out = b.base + b.used;
  b.used += n;
  return out;
}

void TextArena::Release() {
  for (const Block& b : blocks_) std::free(b.base);
  blocks_.clear();
}

std::size_t TextArena::Reserved() const {
  std::size_t total = 0;
  for (const Block& b : blocks_) total += b.size;
  return total;
}

}  // namespace gw
