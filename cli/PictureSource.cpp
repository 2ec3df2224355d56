#include "cli/PictureSource.h"

#include <utility>

#include "platform/Error.h"

namespace gw::cli {

std::unique_ptr<PictureSource> OpenPicture(const std::string& path, const PictureReading& reading,
                                           const std::function<void(const std::string&)>& note) {
  const bool standardInput = path == kStandardInput;
  // Standard input is read through its name in /dev, by the same reader as any file: a
  // redirected file and a pipe alike.
  FileBytes bytes = ReadFileBytes(standardInput ? "/dev/stdin" : path, Waiting::kAllow);
  if (bytes.empty()) throw Error(msg::kPictureEmpty);
  // Unlike the window, whose names decide as designed, the tool reads what the bytes hold: a
  // photo saved under the wrong extension is still a photo, and a note says so.
  const PictureKind byName = standardInput ? PictureKind::kNone : KindOfName(path);
  const PictureKind byContent = KindOfContent(bytes.data(), bytes.size());
  if (standardInput && byContent == PictureKind::kNone) throw Error(msg::kNotAPicture);
  if (byName != PictureKind::kNone && byContent != PictureKind::kNone && byContent != byName && note)
    note(ReadByContentText(path, std::string(InfoOf(byContent).name), std::string(InfoOf(byName).name)));
  auto source = gw::OpenPicture(std::move(bytes), byContent != PictureKind::kNone ? byContent : byName, reading);
  if (!source) throw std::logic_error("OpenPicture: a name of no known kind passed the command line");
  if (source->Width() <= 0 || source->Height() <= 0) throw Error(msg::kPictureEmpty);
  return source;
}

}  // namespace gw::cli
