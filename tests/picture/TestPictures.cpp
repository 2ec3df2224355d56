/*
 * Loads reference images and raw files, measures how far decoded pictures are from them, and
 * builds input files byte by byte. Both comparisons fetch pixels through RowToBgr, so pictures
 * stored in different formats can be compared. MakeBmp's bytes can go straight to a reader or to
 * disk through WriteBytes, under a TempDir that lives as long as the file is needed. Failures to
 * open, decode or write throw std::runtime_error, while differing sizes are reported as a return
 * value.
 */
#include "TestPictures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "platform/Error.h"
#include "tests/support/Corpus.h"

namespace gw::test {

std::string Corpus(const std::string& relative) { return CorpusPath(relative); }

Rgba ReadPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Rgba out;
  std::vector<png_bytep> rows;
  // With no error handlers given above, libpng reports a failure by jumping back here, so the
  // calls below need no checks of their own.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("cannot decode " + path);
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // Every layout to 8-bit RGBA, without any gamma handling: the values are compared as stored.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  // Applies only where the file has no alpha of its own; with it every pixel takes four bytes, as
  // the buffer below assumes.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  out.width = int(png_get_image_width(png, info));
  out.height = int(png_get_image_height(png, info));
  out.pixels.resize(std::size_t(out.width) * out.height * 4);
  // These pointers lead into out.pixels, which must not be resized until the image is read.
  for (int y = 0; y < out.height; ++y) rows.push_back(&out.pixels[std::size_t(y) * out.width * 4]);
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

int MaxDifference(const TPicture& picture, const Rgba& reference, bool swapRedGreen) {
  if (picture.Width() != reference.width || picture.Height() != reference.height) return -1;
  std::vector<std::uint8_t> bgr(std::size_t(picture.Width()) * 3);
  int worst = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    picture.RowToBgr(y, bgr.data());
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* ref = reference.At(x, y);
      // A reference with no opaque pixel at all therefore gives 0, the same as a perfect match.
      if (ref[3] != 255) continue;
      int r = bgr[x * 3 + 2], g = bgr[x * 3 + 1];
      if (swapRedGreen) std::swap(r, g);
      const int b = bgr[x * 3];
      worst = std::max({worst, std::abs(r - ref[0]), std::abs(g - ref[1]), std::abs(b - ref[2])});
    }
  }
  return worst;
}

int MaxDifference(const TPicture& a, const TPicture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  std::vector<std::uint8_t> rowA(std::size_t(a.Width()) * 3), rowB(rowA.size());
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y) {
    a.RowToBgr(y, rowA.data());
    b.RowToBgr(y, rowB.data());
    // The bytes are promoted to int before subtracting, so 3 - 5 gives 2 here and does not wrap to
    // 254.
    for (std::size_t i = 0; i < rowA.size(); ++i) worst = std::max(worst, std::abs(rowA[i] - rowB[i]));
  }
  return worst;
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

// Bits above the low 16 are dropped: 0x1234 is written as 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

std::vector<std::uint8_t> MakeBmp(const BmpLayout& layout) {
  // With two table entries and no masks this is 14 + 40 + 8 = 62.
  const std::uint32_t offBits = std::uint32_t(14 + 40 + layout.masks.size() * 4 + layout.table.size() * 4);
  std::vector<std::uint8_t> out = {'B', 'M'};
  Put32(out, offBits + std::uint32_t(layout.pixels.size()));
  Put32(out, 0);
  Put32(out, offBits);
  Put32(out, 40);
  Put32(out, std::uint32_t(layout.width));
  // A negative height keeps its two's complement bits: -2 is written as FE FF FF FF.
  Put32(out, std::uint32_t(layout.height));
  Put16(out, layout.planes);
  Put16(out, layout.bits);
  Put32(out, layout.compression);
  Put32(out, std::uint32_t(layout.pixels.size()));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, std::uint32_t(layout.table.size()));
  Put32(out, 0);
  for (std::uint32_t m : layout.masks) Put32(out, m);
  for (const TColorTriple& c : layout.table) {
    out.insert(out.end(), {c.Blue, c.Green, c.Red, 0});
  }
  // The pixels go in as given, so the caller supplies any row padding; nothing checks them against
  // the width, height or depth.
  out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
  return out;
}

TempDir::TempDir() {
  // mkdtemp overwrites the six X's in place, so the pattern ends up holding the folder's real
  // name.
  std::string pattern = (std::filesystem::temp_directory_path() / "gw-picture-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  dir_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace gw::test
