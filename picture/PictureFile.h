// Loading a chosen picture file into the picture, by the kind its name's extension tells.
#pragma once

#include <string>

#include "picture/Picture.h"
#include "platform/Concurrency.h"

namespace gw {

// "bmp": the picture becomes the file's picture. "jpg" or "jpeg": the decoded picture is
// drawn onto the picture, which takes its size and keeps its format (see DrawDecoded).
// Any other extension loads nothing. `parallelism` is how a large JPEG may be decoded. Returns whether a file was read.
// On failure the picture is left exactly as it was.
bool LoadPictureFile(TPicture& picture, const std::string& path,
                     const Parallelism& parallelism = Parallelism::Serial());

}  // namespace gw
