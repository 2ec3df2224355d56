/*
 * Replaces the caller's picture with the opened source's, or returns false when there is no
 * source.
 */
#include "picture/PictureFile.h"

namespace gw {

bool LoadPictureFile(TPicture& picture, const std::string& path, const PictureReading& reading) {
  const std::unique_ptr<PictureSource> source = OpenPicture(path, reading);
  if (!source) return false;
  picture = source->TakePicture();
  return true;
}

}  // namespace gw
