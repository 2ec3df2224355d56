#include "cli/PictureSource.h"

#include <stdexcept>

#include "platform/Error.h"

namespace gw::cli {

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, bool autorotate, const Parallelism& parallelism) {
  const PictureReading reading{autorotate, Waiting::kAllow, parallelism};
  if (path != kStandardInput) {
    auto source = gw::OpenPicture(path, reading);
    if (!source) throw std::logic_error("OpenPicture: a name of no known kind passed the command line");
    return source;
  }
  // Standard input is read through its name in /dev, by the same reader as any file: a
  // redirected file and a pipe alike.
  auto source = gw::OpenPicture(ReadFileBytes("/dev/stdin", Waiting::kAllow), PictureKind::kNone, reading);
  if (!source) throw Error(msg::kNotAPicture);
  return source;
}

}  // namespace gw::cli
