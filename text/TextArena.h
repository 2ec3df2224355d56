// Memory for the text pane's lines, taken from the system in large blocks and handed out by
// bumping a pointer; nothing is given back until the whole text goes. A conversion fills the
// pane with tens of millions of characters in one go, and large blocks (on huge pages where
// the system offers them) make that a few dozen page faults rather than tens of thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gw {

class TextArena {
 public:
  TextArena() = default;
  ~TextArena() { Release(); }
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  // At least n bytes, uninitialised, valid until Release; throws std::bad_alloc.
  std::uint8_t* Allocate(std::size_t n);
  void Release();
  void Swap(TextArena& other) noexcept { blocks_.swap(other.blocks_); }
  // Bytes taken from the system.
  std::size_t Reserved() const;

 private:
  struct Block {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  std::vector<Block> blocks_;
};

}  // namespace gw
