// Helpers of the export tests: an output in memory, a PNG read back by libpng, and art with
// colours to write.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/ColorConv.h"
#include "export/ArtWriter.h"

namespace gw::test {

// Keeps what is written; with a limit, fails once it would pass that many bytes.
class MemoryOutput : public ByteOutput {
 public:
  explicit MemoryOutput(std::size_t limit = std::string::npos) : limit_(limit) {}
  void Write(const char* data, std::size_t size) override {
    if (limit_ != std::string::npos && bytes.size() + size > limit_) throw std::runtime_error("the disk is full");
    bytes.append(data, size);
  }
  std::string bytes;

 private:
  std::size_t limit_;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, red first
  TColor At(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
    return MakeColor(p[0], p[1], p[2]);
  }
};

// A PNG file's pixels as 8-bit RGB, read by libpng's simplified reader; fails the test's
// expectations through an exception when libpng cannot read it.
inline Image ReadPng(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  image.format = PNG_FORMAT_RGB;
  Image out;
  out.width = int(image.width);
  out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
    throw std::runtime_error(std::string("libpng: ") + image.message);
  return out;
}

// A few lines of art: characters and one colour each.
struct Art {
  std::vector<std::string> lines;
  std::vector<std::vector<TColor>> colours;
  std::int64_t Columns() const {
    std::size_t widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, l.size());
    return std::int64_t(widest);
  }
  void WriteTo(ArtWriter& writer, const GlyphRasteriser& font, const std::string& title = "art") const {
    writer.Begin(ArtFrame{Columns(), std::int64_t(lines.size()), &font, title});
    for (std::size_t y = 0; y < lines.size(); ++y) writer.Line(lines[y], colours.empty() ? nullptr : colours[y].data());
    writer.End();
  }
};

// Rows of dense characters and spaces with a colour that changes every cell: art where a cell
// out of place shows.
inline Art ColouredChecks(int columns, int rows) {
  static const char kInk[] = "#@%MW&8B";
  Art art;
  for (int y = 0; y < rows; ++y) {
    std::string line;
    std::vector<TColor> colours;
    for (int x = 0; x < columns; ++x) {
      line += (x + y) % 3 == 0 ? ' ' : kInk[(x * 7 + y) % 8];
      colours.push_back(MakeColor(std::uint8_t((x * 53 + y * 17) % 256), std::uint8_t((x * 29 + 200) % 256),
                                  std::uint8_t((y * 61 + x * 5) % 256)));
    }
    art.lines.push_back(line);
    art.colours.push_back(colours);
  }
  return art;
}

}  // namespace gw::test
