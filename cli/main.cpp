// glyphweave-cli: the conversion of the desktop program, from a terminal.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliOptions.h"
#include "cli/PictureSource.h"
#include "cli/Terminal.h"
#include "cli/Tool.h"
#include "platform/Error.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

// What the command line leaves to the terminals: text for one fits it, unless a size was asked
// for; a picture cannot come from one.
void UseTerminals(gw::cli::CliOptions& o) {
  using namespace gw::cli;
  if (o.picture == kStandardInput && StandardInputIsTerminal()) throw UsageError(gw::msg::kStandardInputIsTerminal);
  if (o.format == OutputFormat::kPng && o.output.empty() && StandardOutputIsTerminal())
    throw UsageError(gw::msg::kPngToTerminal);
  const bool sized = o.size.Bounds() || o.size.horizontalGiven || o.size.verticalGiven;
  if (!o.table && !sized && o.output.empty() && StandardOutputIsTerminal()) {
    o.size.columns = TerminalColumns();
    o.size.fittingTerminal = true;
    // One line is left for the prompt that follows, so that the top stays on the screen.
    if (const auto rows = TerminalRows()) o.size.maxRows = std::max(1, *rows - 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  gw::cli::CliOptions options;
  try {
    options = gw::cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.help && !options.version) UseTerminals(options);
  } catch (const gw::cli::UsageError& e) {
    // The reason alone, where it is seen, and where to read more: the whole usage text would
    // bury it.
    std::cerr << "glyphweave-cli: " << e.what() << '\n' << gw::FillText(gw::msg::kTryHelp, {"glyphweave-cli"}) << '\n';
    return kUsage;
  }
  if (options.help) {
    std::cout << gw::cli::UsageText();
    return 0;
  }
  if (options.version) {
    std::cout << "glyphweave-cli " GLYPHWEAVE_VERSION "\n";
    return 0;
  }
  try {
    return gw::cli::RunTool(options);
  } catch (const std::exception& e) {
    // As the window's message box shows it, with a full stop where it lacks one, but in the
    // plainer words where an error has them: a terminal shows no "\r" and needs the limit
    // a size passed, not the system's word for memory.
    std::cerr << "glyphweave-cli: " << gw::MessageBoxText(gw::ErrorText(e, gw::Wording::kPlain)) << '\n';
  }
  return kFailed;
}
