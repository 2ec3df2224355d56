#include "platform/Concurrency.h"

#include <cstdlib>
#include <string_view>

namespace gw {

int ForcedThreads() {
  const char* threads = std::getenv("GLYPHWEAVE_THREADS");
  return threads && *threads ? std::atoi(threads) : 0;
}

int SplitRow(int rows, bool canSplit, double fraction) {
  const char* forced = std::getenv("GLYPHWEAVE_SPLIT");
  if (!canSplit || ForcedThreads() == 1 || (forced && std::string_view(forced) == "off")) return rows;
  if (forced && *forced) {
    char* end = nullptr;
    const long row = std::strtol(forced, &end, 10);
    if (*end == '\0' && row >= 0 && row < (1L << 30)) return int(row);
  }
  const int split = int(rows * fraction + 0.5);
  return split == 0 ? rows : split;
}

}  // namespace gw
