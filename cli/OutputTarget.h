// Where the text goes, so that only a whole, successful conversion is ever seen there.
//
// A regular file (or a new one) is written through ReplacingFile: a temporary file beside it,
// renamed over the target on Commit, so a failed run leaves the old file exactly as it was.
// Standard output and devices cannot be replaced that way: their text is spooled (in memory,
// then in an unlinked temporary file once it grows large) and written out only on Commit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "export/ArtWriter.h"
#include "platform/ReplacingFile.h"

namespace gw::cli {

class OutputTarget : public ByteOutput {
 public:
  // An empty path means standard output. A device or a pipe is opened here, and opening a pipe
  // waits until something reads it; a file is only looked at, its temporary made by
  // MakeTemporary. The two are apart so that the temporary can be made where a signal is held
  // off, while the wait for a reader can still be ended by one. Fails with "Cannot create
  // file ..." when a device or pipe cannot be opened.
  explicit OutputTarget(const std::string& path);
  ~OutputTarget() override;  // without Commit, the temporary file goes and the target stays untouched
  OutputTarget(const OutputTarget&) = delete;
  OutputTarget& operator=(const OutputTarget&) = delete;

  // For a file, makes the temporary beside it and returns its path; for any other target returns
  // "". Comes before the first Write. Fails with "Cannot create file ..." when the file cannot be
  // written (a missing folder, a folder as target, no right to write).
  const std::string& MakeTemporary();

  void Write(const char* data, std::size_t size) override;
  // The temporary file beside the target, while there is one.
  const std::string& TempPath() const { return file_ ? file_->TempPath() : none_; }
  // Makes the text visible at the target; throws when that fails.
  void Commit();

  // Above this much, spooled text moves from memory to a temporary file.
  static constexpr std::size_t kSpoolInMemory = std::size_t(4) << 20;

 private:
  // kDirect: /dev/null, where nothing written can ever be seen, so nothing needs holding back.
  enum class Mode { kReplaceFile, kSpool, kDirect };

  void WriteAll(int fd, const char* data, std::size_t size, const std::string& what);
  void SpillToFile();
  void Abandon() noexcept;

  Mode mode_ = Mode::kSpool;
  std::string path_;                     // the target as the user named it (for messages)
  std::unique_ptr<ReplacingFile> file_;  // kReplaceFile
  std::string none_;
  int fd_ = -1;       // the device or standard output, written on Commit
  int spoolFd_ = -1;  // unlinked spool file, once memory is exceeded
  std::vector<char> memory_;
  bool committed_ = false;
};

}  // namespace gw::cli
