// What the desktop program is told on its command line, read before any window or display is
// needed: --help and --version answer in the terminal and end the program, an option it does
// not know ends it with a usage status, and one PICTURE is loaded once the window is up.
// Plain C++, so that it can be checked without an X server.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gw {

struct StartLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  // The picture to load at start, when one is given.
  std::optional<std::string> picture;
  // For kUsageError: what is wrong, one line without the program's name.
  std::string problem;
};

// `args` without the program's own name. Qt's own start-up options (-style, -platform,
// -session and the like, with their values) are left for Qt and not taken as a picture.
StartLine ReadStartLine(const std::vector<std::string>& args);

std::string StartUsageText();

}  // namespace gw
