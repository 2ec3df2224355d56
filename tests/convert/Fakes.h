// A sink for the conversion that records what the engine hands it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/LineSink.h"

namespace gw::test {

struct RecordingSink : LineSink {
  void Begin(int w, int h, bool c) override {
    ++begun;
    width = w, height = h, coloured = c;
    lines.clear();
    colours.clear();
  }
  void Line(std::string_view chars, const TColor* c) override {
    lines.emplace_back(chars);
    if (c) colours.insert(colours.end(), c, c + chars.size());
    if (onLine) onLine(int(lines.size()));
  }
  void End() override { ++ended; }

  int begun = 0;
  int ended = 0;
  int width = -1;
  int height = -1;
  bool coloured = false;
  std::vector<std::string> lines;
  std::vector<TColor> colours;  // every coloured line's, in turn
  std::function<void(int linesSoFar)> onLine;
};

}  // namespace gw::test
