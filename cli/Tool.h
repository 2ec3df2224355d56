// One run of the tool, from its parsed command line to its output, callable in-process.
#pragma once

#include <chrono>

#include "cli/CliOptions.h"
#include "cli/Progress.h"

namespace gw::cli {

// Converts (or prints the table) as `o` says and returns the exit status; errors are thrown.
// A conversion shows a progress bar on standard error once it has run for `progressDelay`,
// where standard error is a terminal that the art itself is not written to, unless --quiet.
int RunTool(CliOptions o, std::chrono::milliseconds progressDelay = kProgressDelay);

}  // namespace gw::cli
