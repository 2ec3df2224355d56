#include "app/CommandLine.h"

#include <array>
#include <string_view>

#include "cli/OptionTable.h"
#include "platform/Error.h"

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
  auto usage = [](std::string problem) {
    StartLine wrong;
    wrong.action = StartLine::Action::kUsageError;
    wrong.problem = std::move(problem);
    return wrong;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
      operands.push_back(arg);
      continue;
    }
    // The options the window shares with the tool are read from the tool's table, by their
    // exact names: Qt's single-dash words (-style) are not split into -s with a value.
    const cli::OptionRow* shared = cli::FindOption(arg);
    if (shared && !shared->window) shared = nullptr;
    if (arg == "--") {
      optionsEnded = true;
    } else if (shared) {
      // The first of --help and --version wins, as the tool's own order does not matter here.
      if (line.action == StartLine::Action::kRun)
        line.action = shared->id == cli::OptionId::kHelp ? StartLine::Action::kHelp : StartLine::Action::kVersion;
    } else if (const std::string_view name = QtName(arg); Among(kQtWithValue, name)) {
      if (arg.find('=') != std::string::npos) continue;
      if (i + 1 == args.size()) return usage(FillText(msg::kQtValueMissing, {arg}));
      ++i;
    } else if (!Among(kQtFlags, name)) {
      return usage(FillText(msg::kUnknownOption, {arg}));
    }
  }
  if (line.action != StartLine::Action::kRun) return line;
  if (operands.size() > 1) return usage(FillText(msg::kOnePictureAtATime, {operands[1]}));
  if (!operands.empty()) line.picture = operands.front();
  return line;
}

std::string StartUsageText() {
  std::string text =
      "Usage: glyphweave [PICTURE]\n"
      "Shows the window in which a picture is turned into text art. With PICTURE, the window\n"
      "starts with it loaded, as File > Load Picture would load it.\n"
      "\n";
  // The options it shares with the tool are described as the tool's --help describes them.
  for (const cli::OptionRow& option : cli::Options())
    if (option.window) text += cli::HelpLines(option);
  return text +
         "      --                what follows is a picture's name, even if it starts\n"
         "                        with '-'\n"
         "\n"
         "Qt's own options (-style NAME, -platform NAME, -session ID ...) are passed to Qt.\n"
         "glyphweave-cli does the same conversion from a terminal.\n";
}

}  // namespace gw
