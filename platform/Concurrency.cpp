#include "platform/Concurrency.h"

#include <cstdlib>
#include <string_view>

namespace gw {

int ForcedThreads() {
  const char* threads = std::getenv("GLYPHWEAVE_THREADS");
  return threads && *threads ? std::atoi(threads) : 0;
}

SplitSetting SplitFromEnvironment() {
  SplitSetting setting;
  const char* split = std::getenv("GLYPHWEAVE_SPLIT");
  if (ForcedThreads() == 1 || (split && std::string_view(split) == "off")) {
    setting.off = true;
    return setting;
  }
  if (!split || !*split) return setting;
  char* end = nullptr;
  const long row = std::strtol(split, &end, 10);
  if (*end == '\0' && row >= 0 && row < (1L << 30)) setting.row = int(row);
  return setting;
}

}  // namespace gw
