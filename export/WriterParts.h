// What the writers share inside this folder.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "export/ArtWriter.h"

namespace gw::detail {

// A short byte string padded to four bytes, so it can be copied whole and the cursor moved by
// its length: no per-character branching or stream operations on the hot path.
struct Piece {
  char bytes[4];
  std::uint8_t size;
};

inline char* Put(char* out, const Piece& p) {
  std::memcpy(out, p.bytes, 4);
  return out + p.size;
}

// The UTF-8 form of every Windows-1252 byte.
const std::array<Piece, 256>& Utf8Table();
// A colour as six lowercase hexadecimal digits, red first.
void PutHex(char* out, TColor colour);
// Markup for the characters that would be read as such; the empty text for the others.
std::string_view MarkupEscape(char c);

std::unique_ptr<ArtWriter> MakePngWriter(ByteOutput& target, const ArtLook& look);
std::unique_ptr<ArtWriter> MakeSvgWriter(ByteOutput& target, const ArtLook& look);

}  // namespace gw::detail
