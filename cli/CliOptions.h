// The command line of glyphweave-cli: what it asks for, checked before any work is done.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/OutputSize.h"
#include "convert/Settings.h"
#include "export/ArtWriter.h"

namespace gw::cli {

using OutputFormat = ExportFormat;

struct CliOptions {
  std::string picture;  // the picture file, as given; "-" for standard input
  std::string output;   // empty: standard output
  OutputFormat format = OutputFormat::kText;
  Settings values;  // shrink ratios, contrast, the characters (Windows-1252 bytes), invert
  OutputSize size;  // --width, --height, --cell-aspect; which ratios were given
  // How many cores a run may use: 1 keeps it on one; the machine's, unless given.
  int threads = 0;
  int scale = 0;           // --scale of a PNG image; 0 when not given
  bool autorotate = true;  // --no-autorotate clears it
  std::optional<std::uint64_t> seed;
  // --font and --font-size: the fixed-pitch family (empty: the text pane's own) and the
  // character height in pixels that the characters are measured at.
  std::string fontFamily;
  int fontSize = kDesignedCharHeight;
  bool quiet = false;  // -q: no progress bar
  bool table = false;
  bool help = false;
  bool version = false;
};

// A command line that cannot be carried out; the text is the one-line reason.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& reason) : std::runtime_error(reason) {}
};

// Throws UsageError for an unknown option (naming the nearest known one where one is near), a
// missing or malformed value, a value out of range, a character without a Windows-1252 byte, a
// width or height given with the shrink ratio of the same direction, a picture whose extension
// tells no kind this program reads (other than "-"), or a missing picture.
CliOptions ParseCommandLine(const std::vector<std::string>& args);

// The usage text printed by --help.
std::string UsageText();

}  // namespace gw::cli
