/*
 * Tells picture kinds apart through one constant table. KindOfName matches a name's extension and
 * KindOfContent the leading bytes; KindToRead starts from the name's kind and lets the content
 * overrule it where that row allows. The dialog patterns come from the same table.
 */
#include "picture/PictureKind.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "picture/Extension.h"

namespace gw {

namespace {

constexpr std::array<std::string_view, 1> kBmpNames{"bmp"};
constexpr std::array<std::string_view, 2> kJpegNames{"jpg", "jpeg"};
constexpr std::array<std::string_view, 1> kPngNames{"png"};
constexpr std::array<std::string_view, 1> kWebpNames{"webp"};

using namespace std::string_view_literals;

// A JPEG begins with its start-of-image marker and the start of the next marker; a WebP file is
// a RIFF container whose form type, after the container's length, is "WEBP".
const std::array<PictureKindInfo, 4> kKinds{{
    {PictureKind::kBmp, "BMP", kBmpNames, "BM", 0, "", false},
    {PictureKind::kJpeg, "JPEG", kJpegNames, "\xFF\xD8\xFF"sv, 0, "", false},
    {PictureKind::kPng, "PNG", kPngNames, "\x89PNG\r\n\x1A\n"sv, 0, "", true},
    {PictureKind::kWebp, "WebP", kWebpNames, "RIFF", 8, "WEBP", true},
}};

// The length test comes first, so short data is never read past its end. An empty second pattern
// matches at offset 0, while WebP needs 8 + 4 = 12 bytes.
bool HasAt(const std::uint8_t* data, std::size_t size, std::size_t at, std::string_view bytes) {
  return size >= at + bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), data + at, [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

}  // namespace

std::span<const PictureKindInfo> PictureKinds() { return kKinds; }

const PictureKindInfo& InfoOf(PictureKind kind) {
  for (const PictureKindInfo& info : kKinds)
    if (info.kind == kind) return info;
  // Reached for kNone, which has no row; KindToRead tests for it before calling.
  throw std::logic_error("InfoOf: no such picture kind");
}

PictureKind KindOfName(std::string_view fileName) {
  // Compared exactly, so the extension has to arrive in the table's form: lower case, without the
  // dot.
  const std::string extension = GetExtension(fileName);
  for (const PictureKindInfo& info : kKinds)
    if (std::find(info.extensions.begin(), info.extensions.end(), extension) != info.extensions.end()) return info.kind;
  return PictureKind::kNone;
}

PictureKind KindOfContent(const std::uint8_t* data, std::size_t size) {
  for (const PictureKindInfo& info : kKinds)
    if (HasAt(data, size, 0, info.signature) && HasAt(data, size, info.secondAt, info.second)) return info.kind;
  return PictureKind::kNone;
}

PictureKind KindToRead(PictureKind byName, const std::uint8_t* data, std::size_t size) {
  if (byName == PictureKind::kNone || !InfoOf(byName).contentDecides) return byName;
  const PictureKind byContent = KindOfContent(data, size);
  // A .png name over JPEG bytes gives kJpeg; over unrecognised bytes it stays kPng.
  return byContent == PictureKind::kNone ? byName : byContent;
}

std::string PictureNamePatterns() {
  std::string patterns;
  for (const PictureKindInfo& info : kKinds)
    for (std::string_view extension : info.extensions) {
      // The space goes before each pattern but the first, giving "*.bmp *.jpg *.jpeg *.png
      // *.webp".
      if (!patterns.empty()) patterns += ' ';
      patterns += "*.";
      patterns += extension;
    }
  return patterns;
}

}  // namespace gw
