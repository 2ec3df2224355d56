// The kinds of picture file this program reads, told by a file's name and by its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gw {

enum class PictureKind { kNone, kBmp, kJpeg, kPng, kWebp };

struct PictureKindInfo {
  PictureKind kind;
  std::string_view name;  // as the user reads it: "PNG"
  // The extensions that name the kind, as GetExtension gives them; the first is the usual one.
  std::span<const std::string_view> extensions;
  // The file's first bytes, and where the kind has them, more bytes further in (WebP's "WEBP"
  // after the RIFF header's length).
  std::string_view signature;
  std::size_t secondAt;
  std::string_view second;
  // Whether the first bytes overrule the name. BMP and JPEG names are read by their own reader
  // whatever they hold, as they always were; a name that says PNG or WebP over a file of
  // another known kind (a downloaded photo named for the wrong format) is read for what it is.
  bool contentDecides;
};

// Every kind, in the order the dialog lists them.
std::span<const PictureKindInfo> PictureKinds();
const PictureKindInfo& InfoOf(PictureKind kind);

// By the name's extension in any letter case; kNone for a name that tells no kind.
PictureKind KindOfName(std::string_view fileName);

// By the first bytes; kNone for content of no known kind.
PictureKind KindOfContent(const std::uint8_t* data, std::size_t size);

// The reader for a file of this name and content: the name's kind, unless that kind lets the
// content decide and the content is of another known kind.
PictureKind KindToRead(PictureKind byName, const std::uint8_t* data, std::size_t size);

// "*.bmp *.jpg ..." of every kind, for an open dialog's filter.
std::string PictureNamePatterns();

}  // namespace gw
