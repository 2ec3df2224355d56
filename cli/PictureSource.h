// A picture file read as 24-bit rows, top to bottom, without holding more of it than its
// format needs: a JPEG or a PNG is decoded a band at a time (an interlaced PNG whole), a BMP is
// read whole (it is stored whole).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace gw::cli {

enum class PictureKind { kNone, kBmp, kJpeg, kPng };

// The name that stands for standard input.
inline constexpr std::string_view kStandardInput = "-";

// By the name's extension, as the open dialog's handler tells them apart (and "png").
PictureKind KindOfPicture(std::string_view fileName);

// By the first bytes, for a picture without a name: "BM", a JPEG start-of-image marker followed
// by the start of another marker, or the PNG signature.
PictureKind KindOfContent(const std::uint8_t* data, std::size_t size);

class PictureSource {
 public:
  virtual ~PictureSource() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Up to `count` next rows (blue, green, red) `stride` bytes apart; 0 once all are read.
  virtual int ReadRows(std::uint8_t* out, std::size_t stride, int count) = 0;
};

// Opens the picture and reads what tells its size: a whole BMP, a JPEG's or a PNG's header.
// Fails with the system's message where loading the file in the window would. For
// kStandardInput, standard input is read whole and `kind` is ignored: the content decides,
// and content of no known kind fails with msg::kNotAPicture.
std::unique_ptr<PictureSource> OpenPicture(const std::string& path, PictureKind kind);

}  // namespace gw::cli
