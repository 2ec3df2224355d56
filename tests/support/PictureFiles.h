// Whole pictures read from files by one decoder each, for tests that hold a decoder's pictures
// against a corpus's references: the program itself opens every file through its one way in.
#pragma once

#include <string>

#include "picture/BmpReader.h"
#include "picture/FileBytes.h"
#include "picture/JpegReader.h"

namespace gw::test {

// ReadBmp over a file's content; "Cannot open file "%s". %s" when it cannot be read.
inline TPicture LoadBmpFile(const std::string& path) {
  const FileBytes bytes = ReadFileBytes(path);
  return ReadBmp(bytes.data(), bytes.size());
}

// DecodeJpeg (one decoder, the picture as stored) over a file's content; "Cannot open file
// "%s". %s" when it cannot be read.
inline TPicture LoadJpegFile(const std::string& path) {
  const FileBytes bytes = ReadFileBytes(path);
  return DecodeJpeg(bytes.data(), bytes.size());
}

}  // namespace gw::test
