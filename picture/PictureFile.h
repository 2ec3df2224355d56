// Loading a chosen picture file into the picture, by the kind its name tells.
#pragma once

#include <string>

#include "picture/OpenPicture.h"
#include "picture/Picture.h"

namespace gw {

// The picture becomes the file's: a BMP with its own format and colour table, a JPEG (turned
// upright), PNG or WebP in the display's format with its own colours, whatever the picture was
// before. A name of no known kind loads nothing. Returns whether a file was read. On failure
// the picture is left exactly as it was.
bool LoadPictureFile(TPicture& picture, const std::string& path, const PictureReading& reading = {});

}  // namespace gw
