// The picture as the screen shows it.
#pragma once

#include <QImage>

#include "picture/Picture.h"

namespace gw {

// The image has pixels of its own, so it stays valid whatever later happens to the picture
// (a load into it, a failed load, its end). An empty picture gives a null image, and so does
// a picture whose copy Qt cannot get the memory for.
QImage PictureImage(const TPicture& picture);

}  // namespace gw
