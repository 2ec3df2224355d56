// Writing a file so that a failure loses nothing: the new content goes to a hidden temporary
// file beside the target and takes the target's name only on Commit, once it is on the disk.
// Without Commit (an error, an exception, an early return) the temporary goes and the target
// keeps its old bytes.
//
// The one behaviour of every file the program and the tool write:
// - a symbolic link is written through: the file it points at (created when the link dangles)
//   is replaced and the link stays a link;
// - the new file keeps the old one's permissions and, where the user may give it away, its
//   owner and group; a new file gets what the umask gives;
// - the temporary is opened close-on-exec, so no program started meanwhile inherits it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace gw {

// Temporaries are named "." + the target's name + kTempMarker + six random characters, in the
// target's folder: hidden, and recognisable as ours when a crash leaves one behind. A writer
// holds a lock on its temporary while it lives; the next ReplacingFile for the same target
// removes those of its temporaries that nobody holds (left by a process that was killed).
inline constexpr std::string_view kTempMarker = ".glyphweave-tmp-";

// Whether a file name (without folder) has the form of our temporaries.
bool IsReplacingTempName(std::string_view fileName);

class ReplacingFile {
 public:
  // The message for content that cannot be written: the window and the tool word it their way.
  using WriteFailure = Error (*)(const std::string& path, int errnum);

  // Opens the temporary. Fails with "Cannot create file "%s". %s" (`path` as given) when the
  // target is a folder or another file that cannot be replaced (a device, a pipe), the user may
  // not write it, or the temporary cannot be made or given the old file's permissions.
  ReplacingFile(const std::string& path, WriteFailure writeFailure);
  ~ReplacingFile();  // abandons what Commit has not made visible
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Fails with writeFailure(path, errno).
  void Write(const char* data, std::size_t size);

  // Syncs the content and renames it over the target (writeFailure when the content does not
  // reach the disk, "Cannot create file ..." when the rename fails); the target then holds
  // exactly what was written.
  void Commit();

  // Removes the temporary; the target stays as it was. Safe to call more than once.
  void Abandon() noexcept;

  // The temporary while there is one, else "".
  const std::string& TempPath() const { return temp_; }
  // The file that Commit replaces (a symbolic link's target).
  const std::string& TargetPath() const { return target_; }
  // The temporary's descriptor while it is open, else -1.
  int Descriptor() const { return fd_; }

 private:
  std::string path_;    // as the user named it, for messages
  std::string target_;  // the file replaced
  std::string temp_;
  int fd_ = -1;
  // A second descriptor of the temporary's open file, holding its lock until after the rename.
  int lockFd_ = -1;
  WriteFailure writeFailure_;
};

}  // namespace gw
