// The one way in for pictures, for the window and the tool alike: a file's kind decided by the
// table of kinds, its bytes read once, its header parsed, and its pixels given either a few rows
// at a time (the tool's streamed conversion) or whole (the picture the window holds).
#pragma once

#include <memory>
#include <string>

#include "picture/FileBytes.h"
#include "picture/Picture.h"
#include "picture/PictureKind.h"
#include "platform/Concurrency.h"
#include "platform/Error.h"
#include "platform/RowSource.h"

namespace gw {

struct PictureReading {
  // Turn a JPEG upright as its EXIF orientation says (the tool's --no-autorotate clears it).
  bool autorotate = true;
  // Whether a pipe or a device may be waited on (see ReadFileBytes).
  Waiting waiting = Waiting::kRefuse;
  // How a JPEG decoded whole may use the machine.
  Parallelism parallelism = Parallelism::Serial();
  // Told a decoder's warnings (the window shows none: a damaged picture loads as designed).
  Warn warn = {};
};

// A picture file opened for reading: its size is known, its pixels not yet decoded. The rows
// are those of the picture as it is seen (turned upright where it is turned). A JPEG that is
// not turned, a PNG that is not interlaced, are decoded a band at a time as they are read; the
// other kinds and a turned JPEG are decoded whole at the first read, a JPEG on two cores.
class PictureSource : public RowSource {
 public:
  virtual PictureKind Kind() const = 0;
  // The whole picture as the window holds it, instead of reading rows: a BMP in the file's own
  // format and colour table; a decoded picture in the display's format, its colours its own
  // (a greyscale JPEG's 236 grey levels included), whatever was loaded before it.
  virtual TPicture TakePicture() = 0;
};

// By the name's kind, as KindToRead settles it with the file's first bytes. nullptr, with
// nothing read, for a name that tells no kind. Fails with the reading's and the header's
// errors.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const PictureReading& reading);

// Over bytes already read: by `byName` as above, or by the content alone for kNone. nullptr
// for content of no known kind where the name tells none.
std::unique_ptr<PictureSource> OpenPicture(FileBytes bytes, PictureKind byName, const PictureReading& reading);

}  // namespace gw
