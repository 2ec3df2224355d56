#include "picture/PictureFile.h"

#include "picture/BmpReader.h"
#include "picture/Extension.h"
#include "picture/JpegReader.h"

namespace gw {

bool LoadPictureFile(TPicture& picture, const std::string& path, const Parallelism& parallelism) {
  const std::string extension = GetExtension(path);
  if (extension == "bmp") {
    picture = LoadBmpFile(path);
    return true;
  }
  if (extension == "jpg" || extension == "jpeg") {
    DrawDecoded(picture, LoadJpegFile(path, parallelism));
    return true;
  }
  return false;
}

}  // namespace gw
