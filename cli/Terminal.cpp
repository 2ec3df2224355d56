/*
 * Answers questions about the standard streams through isatty and the window size ioctl, turning
 * to environment variables when the ioctl fails or reports zero.
 */
#include "cli/Terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace gw::cli {

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool StandardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

namespace {

// The whole text must be a positive decimal number that fits an int: "120" gives 120, while
// "120x", "0", "+80" and an empty value give none.
std::optional<int> FromEnvironment(const char* name) {
  if (const char* variable = std::getenv(name)) {
    const std::string_view text(variable);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && end == text.data() + text.size() && value > 0) return value;
  }
  return std::nullopt;
}

}  // namespace

int TerminalColumns() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return FromEnvironment("COLUMNS").value_or(80);
}

std::optional<int> TerminalRows() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return FromEnvironment("LINES");
}

}  // namespace gw::cli
