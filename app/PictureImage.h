// The picture as the screen shows it.
#pragma once

#include <QImage>

#include "picture/Picture.h"

namespace gw {

// A 24-bit picture is shown straight from its own pixels, without a copy: the image is valid
// only while the picture stays unchanged. Other formats are converted into an image of their
// own. An empty picture gives a null image.
QImage PictureImage(const TPicture& picture);

}  // namespace gw
