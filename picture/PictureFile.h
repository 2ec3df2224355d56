// Loading a chosen picture file into the picture, by the kind its name tells.
#pragma once

#include <string>

#include "picture/OpenPicture.h"
#include "picture/Picture.h"

namespace gw {

// A BMP: the picture becomes the file's picture. A JPEG (turned upright), PNG or WebP: the
// decoded picture is drawn onto the picture, which takes its size and keeps its format (see
// DrawDecoded). A name of no known kind loads nothing. Returns whether a file was read. On
// failure the picture is left exactly as it was.
bool LoadPictureFile(TPicture& picture, const std::string& path, const PictureReading& reading = {});

}  // namespace gw
