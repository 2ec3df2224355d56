// The conversion run from a picture file to an output format, streamed: rows come from the
// decoder, through the shrink when a ratio is below 100 %, through the pixel mapping and the
// colour pass, straight into the output, so no whole picture is ever held for a JPEG.
#pragma once

#include <string>

#include "cli/OutputSize.h"
#include "cli/TextOutput.h"
#include "options/OptionValues.h"
#include "platform/Random.h"

namespace gw::cli {

// What a run takes beyond the picture: the option values, a size that decides the shrink
// ratios it bounds once the picture's size is known, and whether the grey levels are inverted.
struct RunParameters {
  OptionValues values;
  OutputSize size;
  bool invert = false;
  bool autorotate = true;  // a JPEG turned upright as its EXIF orientation says
};

// Gives the same lines, characters and colours as the window's run on the same picture,
// options and random sequence; errors are those of loading the picture and of that run.
void ConvertPicture(const std::string& path, const RunParameters& run, Random& random, TextOutput& out);

// The character table of `chars`, one line per entry: index, the byte as two hex digits, the
// ink pixel count, the Coverage (the shortest text that reads back as the same double) and the
// Brightness, separated by tabs.
std::string CharTableText(const std::string& chars);

}  // namespace gw::cli
