// The conversion run from a picture file to an output format, streamed: rows come from the
// picture's reader, through the shrink when a side is shrunk, through the pixel mapping and the
// colour pass, straight into the output. An upright JPEG and a PNG that is not interlaced are
// decoded a few rows at a time and never held whole; a JPEG that its EXIF orientation turns is
// held whole once (its first seen row needs every stored row), as an interlaced PNG, a BMP and
// a WebP always are.
#pragma once

#include <string>

#include "cli/OutputSize.h"
#include "convert/RunControl.h"
#include "convert/Settings.h"
#include "export/ArtWriter.h"
#include "platform/Concurrency.h"
#include "platform/Random.h"

namespace gw::cli {

// What a run takes beyond the picture: the settings, a size that decides the shrink ratios it
// bounds once the picture's size is known, and how many cores it may use.
struct RunParameters {
  Settings values;
  OutputSize size;
  Parallelism parallelism = Parallelism::Serial();
  bool autorotate = true;  // a JPEG turned upright as its EXIF orientation says
  // The font the characters are measured in: a fixed-pitch family (empty: the text pane's own)
  // at a character height in pixels.
  std::string fontFamily;
  int fontSize = kDesignedCharHeight;
  // Told of every line made, for a progress bar; none: nobody follows the run.
  RunControl* control = nullptr;
};

// A character cell's height over its width in the font the characters are measured in (empty:
// the text pane's), as the window's pane and the art's images draw it.
double FontCellAspect(const std::string& family, int size);

// Gives the same lines, characters and colours as the window's run on the same picture,
// settings and random sequence; errors are those of loading the picture and of that run. The
// output format decides the colour.
void ConvertPicture(const std::string& path, const RunParameters& run, Random& random, ArtWriter& out);

// The character table of `chars` in the chosen coverage, one line per entry: index, the byte
// as two hex digits, the ink (black pixels; for grey, the sum of the anti-aliased cover, 255 a
// pixel), the Coverage (the shortest text that reads back as the same double) and the
// Brightness, separated by tabs.
std::string CharTableText(const std::string& chars, Coverage coverage = Coverage::kDesign,
                          const std::string& fontFamily = "", int fontSize = kDesignedCharHeight);

}  // namespace gw::cli
