// The picture as the screen shows it.
#pragma once

#include <QImage>
#include <memory>

#include "picture/Picture.h"

namespace gw {

// The image shows the picture's own pixels without copying them, and every copy of the image
// keeps the picture alive: the picture is const, so nothing changes it under the image, and it
// ends with the last image that shows it. Formats the screen cannot show as they are stored
// are converted into an image of their own. An empty picture gives a null image.
QImage PictureImage(std::shared_ptr<const TPicture> picture);

}  // namespace gw
