/*
 * Lists the regular files under given folders, and writes a varied set of generated inputs whose
 * paths it returns in the order they were made. Most contents are built in memory as byte buffers
 * and saved by one small writer that numbers them; the large JPEGs go through Qt instead. The
 * random choices are drawn from the caller's Dice in code order, so adding, dropping or moving a
 * draw changes what later files contain.
 */
#include "Pictures.h"

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gw::monkey {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Least significant byte first, as BMP headers store numbers. The index is unchecked: the buffer
// must already reach past `at`.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 2; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// A BMP of 1, 8 or 24 bits per pixel with random pixels (and colour table), bottom-up or
// top-down.
Bytes Bmp(int width, int height, int bits, bool topDown, Dice& dice) {
  const std::uint32_t colours = bits <= 8 ? 1u << bits : 0;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so 12 bytes for 9 of pixels.
  const std::uint32_t stride = ((std::uint32_t(width) * bits + 31) / 32) * 4;
  // The two headers take 14 + 40 bytes and each table entry 4, so pixels start at 62 for 1 bit,
  // 1078 for 8 bits and 54 for 24.
  const std::uint32_t offset = 54 + 4 * colours;
  // The buffer starts zeroed, which leaves the header fields not set below at 0, among them the
  // compression field: 0 means uncompressed.
  Bytes b(offset + stride * std::uint32_t(height));
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, std::uint32_t(b.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, std::uint32_t(width));
  Put32(b, 22, std::uint32_t(topDown ? -height : height));
  Put16(b, 26, 1);
  Put16(b, 28, std::uint32_t(bits));
  Put32(b, 46, colours);
  for (std::size_t i = 54; i < b.size(); ++i) b[i] = std::uint8_t(dice.Raw());
  // The fourth byte of a table entry is reserved and must be 0, so this has to follow the random
  // fill.
  for (std::uint32_t c = 0; c < colours; ++c) b[54 + 4 * c + 3] = 0;
  return b;
}

Bytes Noise(std::size_t size, Dice& dice) {
  Bytes b(size);
  for (auto& byte : b) byte = std::uint8_t(dice.Raw());
  return b;
}

// A file that cannot be opened gives an empty buffer, which Damaged passes on unchanged.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy with some bytes changed, cut short, or both.
Bytes Damaged(Bytes b, Dice& dice) {
  // 0 changes bytes, 1 cuts short, 2 does both.
  const std::size_t kind = dice.Weighted({2, 1, 1});
  if (kind != 1 && !b.empty()) {
    const long long flips = dice.Between(1, 24);
    // Most faults sit in the headers, near the start.
    for (long long i = 0; i < flips; ++i) {
      const std::size_t reach = dice.Chance(0.7) ? std::min<std::size_t>(b.size(), 128) : b.size();
      b[dice.Below(reach)] = std::uint8_t(dice.Raw());
    }
  }
  // The new length is less than the old one, so a cut loses at least one byte and may leave none.
  if (kind != 0 && !b.empty()) b.resize(dice.Below(b.size()));
  return b;
}

const std::vector<std::string> kExtensions = {".bmp", ".jpg", ".jpeg", ".BMP", ".Jpeg", ".JPG",
                                              ".png", ".txt", "",      ".",    ".bmp\\"};

}  // namespace

std::vector<std::string> FilesUnder(const std::vector<std::string>& folders) {
  std::vector<std::string> files;
  for (const std::string& folder : folders) {
    std::error_code error;
    // With the error code, a folder that cannot be opened is skipped, and a failing step ends that
    // folder's walk but keeps the files found so far.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (it->is_regular_file()) files.push_back(it->path().string());
  }
  // Directory order is unspecified; without sorting, the same folders could give a differently
  // ordered list.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> MakeUpPictures(const std::string& folder, const std::vector<std::string>& sources,
                                        Dice& dice) {
  std::vector<std::string> made;
  int serial = 0;
  // The serial number keeps paths distinct where stem and extension repeat: the noise files are 0
  // to 8, the next group 9 to 20, and the first good picture is 21-good.bmp.
  auto write = [&](const std::string& stem, const std::string& extension, const Bytes& bytes) {
    const std::string path = folder + "/" + std::to_string(serial++) + "-" + stem + extension;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    made.push_back(path);
  };
  // 13 and 14, 53 and 54 lie on either side of the end of a BMP's file header and of both its
  // headers.
  for (const std::size_t size : {0, 1, 2, 13, 14, 53, 54, 200, 4096})
    write("noise", dice.Pick(kExtensions), Noise(size, dice));
  for (int i = 0; i < 6; ++i) {
    // At least 2 bytes, since the signature overwrites the first two.
    Bytes b = Noise(dice.Between(2, 600), dice);
    b[0] = 'B';
    b[1] = 'M';
    write("bm-noise", ".bmp", b);
    Bytes j = Noise(dice.Between(2, 600), dice);
    j[0] = 0xFF;
    j[1] = 0xD8;
    write("soi-noise", dice.Chance(0.5) ? ".jpg" : ".jpeg", j);
  }
  // Widths 3 and 97 need row padding at all three depths, width 160 at none.
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 400}, {400, 1}, {3, 2}, {97, 61}, {160, 120}};
  for (const auto& [w, h] : sizes)
    for (const int bits : {1, 8, 24}) write("good", ".bmp", Bmp(w, h, bits, dice.Chance(0.3), dice));
  // Names a file dialog and a file system must carry through unchanged.
  const std::string odd[] = {"with space", "quote\"d", "é ü £", "漢字", "😀", "-dash", std::string(180, 'n')};
  // The longest name, with its number and extension, is 3 + 180 + 4 = 187 bytes, below the usual
  // Linux limit of 255.
  for (const std::string& stem : odd)
    write(stem, ".bmp", Bmp(int(dice.Between(1, 40)), int(dice.Between(1, 40)), 24, false, dice));
  if (!sources.empty()) {
    for (int i = 0; i < 40; ++i) {
      const std::string& source = dice.Pick(sources);
      std::string extension = fs::path(source).extension().string();
      // Now and then the extension no longer tells what the content is.
      if (dice.Chance(0.15)) extension = dice.Pick(kExtensions);
      write("damaged", extension, Damaged(ReadAll(source), dice));
    }
  }
  // Large enough that loading and converting take their paths for large pictures (a second
  // thread, a JPEG decoded in two parts), small enough that a conversion stays quick.
  write("large", ".bmp", Bmp(1100, 1000, 24, false, dice));
  QImage large(1100, 1000, QImage::Format_RGB32);
  for (int y = 0; y < large.height(); ++y)
    for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, qRgb(x * 255 / 1100, y * 255 / 1000, (x ^ y) & 255));
  for (const bool progressive : {false, true}) {
    const std::string path =
        folder + "/" + std::to_string(serial++) + "-large" + (progressive ? "-progressive" : "") + ".jpg";
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setProgressiveScanWrite(progressive);
    // A JPEG that cannot be written is left out of the list, though its number stays used.
    if (writer.write(large)) made.push_back(path);
  }
  // A folder with a picture's name: opened as a file it can be, but it cannot be read as one.
  const std::string folderNamed = folder + "/" + std::to_string(serial++) + "-folder.bmp";
  fs::create_directory(folderNamed);
  made.push_back(folderNamed);
  return made;
}

}  // namespace gw::monkey
