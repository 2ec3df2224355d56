#include "app/SafeSave.h"

#include <vector>

#include "platform/ReplacingFile.h"

namespace gw {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// The window words every failure to write the content the same way, whatever the cause.
Error FailedToSaveStream(const std::string&, int) { return Error(msg::kFailedSaveStream); }

}  // namespace

void SaveReplacing(const std::string& path, const std::function<bool(const ByteSink&)>& write) {
  ReplacingFile file(path, FailedToSaveStream);
  // The text arrives in many small pieces; the disk is written in large ones.
  std::vector<char> buffer;
  buffer.reserve(kBufferBytes);
  const ByteSink sink = [&](const char* data, std::size_t size) {
    if (buffer.size() + size > kBufferBytes) {
      file.Write(buffer.data(), buffer.size());
      buffer.clear();
      if (size > kBufferBytes) {
        file.Write(data, size);
        return true;
      }
    }
    buffer.insert(buffer.end(), data, data + size);
    return true;
  };
  if (!write(sink)) throw FailedToSaveStream(path, 0);
  file.Write(buffer.data(), buffer.size());
  file.Commit();
}

}  // namespace gw
