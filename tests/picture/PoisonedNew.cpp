// In the picture tests, memory that new hands out holds 0xA5 in every byte it has (the
// allocator's slack past the size asked for included) until the code writes it. A reader that
// goes one past the end of a small vector, such as a colour table, then shows a wrong colour
// instead of the zeros a fresh heap often holds, which pass for black. Large blocks are left
// alone, so the tests that refuse huge sizes still touch no pages.
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPoisonUpTo = std::size_t(64) << 10;

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (size <= kPoisonUpTo) std::memset(p, 0xA5, malloc_usable_size(p));
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
