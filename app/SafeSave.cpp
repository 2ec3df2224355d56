#include "app/SafeSave.h"

#include "platform/ReplacingFile.h"

namespace gw {

namespace {

// The window words every failure to write the content the same way, whatever the cause.
Error FailedToSaveStream(const std::string&, int) { return Error(msg::kFailedSaveStream); }

// The temporary file as the writers' output. They hand it their bytes in large pieces already.
class FileOutput : public ByteOutput {
 public:
  explicit FileOutput(ReplacingFile& file) : file_(file) {}
  void Write(const char* data, std::size_t size) override { file_.Write(data, size); }

 private:
  ReplacingFile& file_;
};

}  // namespace

void SaveReplacing(const std::string& path, const std::function<void(ByteOutput&)>& write) {
  ReplacingFile file(path, FailedToSaveStream);
  FileOutput out(file);
  write(out);
  file.Commit();
}

}  // namespace gw
