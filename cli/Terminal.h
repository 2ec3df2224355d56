// What the tool asks of the terminal it runs in.
#pragma once

namespace gw::cli {

bool StandardOutputIsTerminal();
bool StandardInputIsTerminal();

// The width of the terminal on standard output in columns: as the terminal reports it, else
// from the COLUMNS environment variable, else 80.
int TerminalColumns();

}  // namespace gw::cli
