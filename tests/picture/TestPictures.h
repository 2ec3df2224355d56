// Helpers shared by the picture tests: the corpus, reference PNGs, hand-made BMP files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/Picture.h"
#include "tests/support/ErrorOf.h"

namespace gw::test {

// A file of the shared corpus; a test that uses one starts with GW_REQUIRE_CORPUS().
std::string Corpus(const std::string& relative);

// A decoded PNG as 8-bit red, green, blue, alpha.
struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* At(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
};
Rgba ReadPng(const std::string& path);

// Largest channel difference between the picture and the reference over the reference's
// opaque pixels; -1 when the sizes differ. swapRedGreen exchanges the picture's red and green.
int MaxDifference(const TPicture& picture, const Rgba& reference, bool swapRedGreen = false);

// Largest channel difference between two pictures' colours; -1 when the sizes differ.
int MaxDifference(const TPicture& a, const TPicture& b);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Little-endian field writers for hand-made files.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v);
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v);

// A BMP with a 40-byte information header whose data offset points right after the table.
struct BmpLayout {
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bits = 8;
  std::uint32_t compression = 0;
  std::vector<std::uint32_t> masks;  // written after the header when given
  std::vector<TColorTriple> table;
  std::vector<std::uint8_t> pixels;
};
std::vector<std::uint8_t> MakeBmp(const BmpLayout& layout);

// A file in a fresh temporary folder, removed with the fixture.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

}  // namespace gw::test
