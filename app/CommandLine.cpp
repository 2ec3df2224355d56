#include "app/CommandLine.h"

#include <array>
#include <string_view>

namespace gw {

namespace {

// Qt reads these itself when the application object is made: a session manager restarts the
// program with -session, and users pass -style or -platform. The first group takes a value.
constexpr std::array<std::string_view, 13> kQtWithValue{
    "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "style",    "stylesheet",         "session",       "display", "geometry",        "name"};
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "nograb", "dograb", "sync", "widgetcount"};

// The option's name without its dashes and any "=value"; Qt takes one dash or two.
std::string_view QtName(std::string_view arg) {
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg.substr(0, arg.find('='));
}

template <std::size_t N>
bool Among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

}  // namespace

StartLine ReadStartLine(const std::vector<std::string>& args) {
  StartLine line;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  auto usage = [&](std::string problem) {
    line.action = StartLine::Action::kUsageError;
    line.problem = std::move(problem);
    line.picture.reset();
    return line;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "-h" || arg == "--help") {
      // The first of --help and --version wins, as the tool's own order does not matter here.
      if (line.action == StartLine::Action::kRun) line.action = StartLine::Action::kHelp;
    } else if (arg == "--version") {
      if (line.action == StartLine::Action::kRun) line.action = StartLine::Action::kVersion;
    } else if (const std::string_view name = QtName(arg); Among(kQtWithValue, name)) {
      if (arg.find('=') != std::string::npos) continue;
      if (i + 1 == args.size()) return usage("option '" + arg + "' needs a value");
      ++i;
    } else if (!Among(kQtFlags, name)) {
      return usage("unknown option '" + arg + "'");
    }
  }
  if (line.action != StartLine::Action::kRun) return line;
  if (operands.size() > 1) return usage("one picture at a time ('" + operands[1] + "' is one too many)");
  if (!operands.empty()) line.picture = operands.front();
  return line;
}

std::string StartUsageText() {
  return "Usage: glyphweave [PICTURE]\n"
         "Shows the window in which a picture is turned into text art. With PICTURE, the window\n"
         "starts with it loaded, as File > Load Picture would load it.\n"
         "\n"
         "  -h, --help       show this help and end\n"
         "      --version    show the version and end\n"
         "  --               what follows is a picture's name, even if it starts with '-'\n"
         "\n"
         "Qt's own options (-style NAME, -platform NAME, -session ID ...) are passed to Qt.\n"
         "glyphweave-cli does the same conversion from a terminal.\n";
}

}  // namespace gw
