// Where a conversion's lines go: the window's text model, the tool's output formats and the
// tests each take them through this one interface.
#pragma once

#include <string_view>

#include "colour/ColorConv.h"

namespace gw {

class LineSink {
 public:
  virtual ~LineSink() = default;
  // Once the character table is built, before the first line: `height` lines of `width`
  // characters follow; with `coloured`, each comes with one colour per character.
  virtual void Begin(int width, int height, bool coloured) = 0;
  // One line of Windows-1252 characters; `colours` holds one colour per character (the colour
  // pass's, for each character's pixel), or is null unless the run is coloured.
  virtual void Line(std::string_view chars, const TColor* colours) = 0;
  // After the last line of a run that completes.
  virtual void End() {}
};

}  // namespace gw
