// The EXIF turn done the plain way, a pixel at a time straight from its rules: the reference
// that the product's one turn (TurnedRows, the decoder's band at a time) is held against.
#pragma once

#include <algorithm>
#include <cstddef>

#include "picture/Orientation.h"
#include "picture/Picture.h"

namespace gw::test {

// A new picture of `stored` turned as `orientation` says it is to be seen: its sides
// exchanged where the turn swaps them, its format, colour table and masks kept, the padding of
// its rows zero. Pixels of whole bytes only (8, 16, 24 or 32 bits).
inline TPicture TurnedReference(const TPicture& stored, Orientation orientation) {
  const TurnRules rules = RulesOf(orientation);
  const int w = stored.Width(), h = stored.Height();
  TPicture seen(rules.swapsSides ? h : w, rules.swapsSides ? w : h, stored.Format(), stored.ColorTable(),
                stored.Masks());
  const std::size_t bytes = std::size_t(BitsPerPixel(stored.Format())) / 8;
  for (int y = 0; y < seen.Height(); ++y)
    for (int x = 0; x < seen.Width(); ++x) {
      int sx = rules.swapsSides ? y : x;
      int sy = rules.swapsSides ? x : y;
      if (rules.mirrors) sx = w - 1 - sx;
      if (rules.flips) sy = h - 1 - sy;
      std::copy_n(stored.Row(sy) + std::size_t(sx) * bytes, bytes, seen.Row(y) + std::size_t(x) * bytes);
    }
  return seen;
}

// The product's turn over a picture held whole, its rows given to TurnedRows in the bands a
// decoder gives; 8 or 24 bits a pixel.
inline TPicture TurnedWhole(const TPicture& stored, Orientation orientation) {
  const bool swaps = SwapsSides(orientation);
  TPicture seen(swaps ? stored.Height() : stored.Width(), swaps ? stored.Width() : stored.Height(), stored.Format(),
                stored.ColorTable(), stored.Masks());
  if (seen.Empty()) return seen;
  const TurnedRows turned(seen, orientation);
  for (int row = 0; row < stored.Height();) {
    const int count = std::min(turned.BandRows(row), stored.Height() - row);
    turned.Place(row, stored.Row(row), stored.RowBytes(), count);
    row += count;
  }
  return seen;
}

}  // namespace gw::test
