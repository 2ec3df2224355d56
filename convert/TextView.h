// What the conversion needs of the text pane. The desktop pane, the command-line writers and
// the tests each implement it.
#pragma once

#include <cstdint>
#include <string_view>

#include "colour/ColorConv.h"

namespace gw {

class TextView {
 public:
  virtual ~TextView() = default;

  virtual void Clear() = 0;
  // Appends a line of Windows-1252 bytes as the new last line, followed by a line break
  // (CR LF, which counts as two character positions).
  virtual void AppendLine(std::string_view line) = 0;

  // The selection becomes the one character at `position` (line breaks count two).
  virtual void SelectCharacter(std::int64_t position) = 0;
  // Only the selected characters change colour.
  virtual void SetSelectionColour(TColor colour) = 0;

  // A view that can colour the character in line y, column x without moving its selection
  // says so here; the colour pass then uses ColourCharacter and selects only the last one.
  virtual bool CanColourDirectly() const { return false; }
  virtual void ColourCharacter(std::int64_t /*line*/, std::int64_t /*column*/, TColor /*colour*/) {}
};

}  // namespace gw
