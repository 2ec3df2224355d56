// The art on its way out of the program, in every form it leaves in: lines of Windows-1252
// characters with their colours, written as text, terminal text, a web page, a vector picture
// or a PNG image, to a file, to standard output or to the clipboard. The window and the tool
// both write through these, so the same art gives the same bytes from either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "colour/ColorConv.h"
#include "export/ByteOutput.h"

namespace gw {

class GlyphRasteriser;

enum class ExportFormat { kText, kCp1252, kAnsi, kHtml, kPng, kSvg };

// The file name extension that chooses a format (any letter case; png, svg, html or htm, ans
// or ansi, txt), or nothing for any other name.
std::optional<ExportFormat> ExportFormatOfName(std::string_view fileName);

// How the art is shown wherever it has a look of its own.
struct ArtLook {
  // Light on dark (the tool's --invert): the background is black and uncoloured characters
  // white, where otherwise they are black on white as in the pane.
  bool darkBackground = false;
  // Every pixel of a PNG image becomes scale x scale pixels.
  int scale = 1;
  // The text as it stands rather than a file of lines: lines separated, the last one not ended
  // (the pane's text as saved, a copied range), and a page as the bare markup a paste takes.
  bool bare = false;
};

// A PNG image is made at most this many times the pane's size, from the window's Export and the
// tool's --scale alike. Whether an image at a scale is too large depends on the art's size as
// much as on the scale: that is what the side limit below and the window's question before a
// very large image decide, so the range itself stays wide.
inline constexpr int kMaxPngScale = 16;
// The largest side of a PNG image written: what libpng and the programs built on it read by
// default.
inline constexpr std::int64_t kMaxPngSide = 1000000;

// What is known of the art once it begins.
struct ArtFrame {
  std::int64_t columns = 0;  // the widest line, in cells (a tab reaching the next multiple of 8)
  std::int64_t lines = 0;
  // The face the pane draws the art in (and the characters were measured in): it must have
  // the glyphs of every character of the art.
  const GlyphRasteriser* font = nullptr;
  std::string title;  // UTF-8; names the art where the format has a title
};

class ArtWriter {
 public:
  virtual ~ArtWriter();
  ArtWriter(const ArtWriter&) = delete;
  ArtWriter& operator=(const ArtWriter&) = delete;

  // Whether Line shows the characters' colours.
  virtual bool NeedsColour() const { return false; }
  // Before the first line. Fails with a message when the format cannot hold the art.
  virtual void Begin(const ArtFrame& /*frame*/) {}
  // One line; `colours` holds one colour per character, or is null when all have the default.
  virtual void Line(std::string_view chars, const TColor* colours) = 0;
  // After the last line: writes what is still held back. Lines never given are left blank.
  virtual void End();

 protected:
  // `lineBreak`: what separates the lines, and ends the last one unless the look is bare.
  ArtWriter(ByteOutput& target, const ArtLook& look, std::string_view lineBreak = {});
  const ArtLook& Look() const { return look_; }
  // Writes the line break before every line but the first, at `out` (room for it reserved);
  // returns where the line's own bytes go.
  char* StartLine(char* out) {
    if (lines_++ == 0) return out;
    std::memcpy(out, lineBreak_.data(), lineBreak_.size());
    return out + lineBreak_.size();
  }
  // The last line's break, where there is a last line and the look ends it.
  void EndLastLine();
  // Room for at least `bytes` more bytes at the returned place; Advance moves past those used.
  char* Reserve(std::size_t bytes);
  void Advance(char* end) { used_ = std::size_t(end - buffer_.get()); }
  void Append(std::string_view text);
  void Flush();
  ByteOutput& Target() { return target_; }

 private:
  ByteOutput& target_;
  const ArtLook look_;
  const std::string_view lineBreak_;
  std::int64_t lines_ = 0;  // lines started
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

std::unique_ptr<ArtWriter> MakeArtWriter(ExportFormat format, ByteOutput& target, const ArtLook& look = {});

}  // namespace gw
