// What the tool asks of the terminal it runs in.
#pragma once

#include <optional>

namespace gw::cli {

bool StandardOutputIsTerminal();
bool StandardInputIsTerminal();

// The width of the terminal on standard output in columns: as the terminal reports it, else
// from the COLUMNS environment variable, else 80.
int TerminalColumns();

// The height of that terminal in lines: as the terminal reports it, else from the LINES
// environment variable; none where neither tells.
std::optional<int> TerminalRows();

}  // namespace gw::cli
