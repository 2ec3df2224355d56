// Every file of the bad-input collection, loaded as the desktop program loads it, has its
// defined outcome: the picture it gives, or the message it fails with.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "TestPictures.h"
#include "picture/FileBytes.h"
#include "picture/PictureFile.h"
#include "picture/PngReader.h"
#include "platform/Error.h"

namespace gw {
namespace {

std::string Bad(const std::string& name) { return std::string(GLYPHWEAVE_BAD_INPUTS) + "/" + name; }

// The working bitmap's rows as blue, green, red bytes.
std::vector<std::vector<int>> Rows(const TPicture& picture) {
  const std::unique_ptr<Bitmap24> bitmap = picture.ToBitmap24();
  std::vector<std::vector<int>> rows;
  for (int y = 0; y < bitmap->Height(); ++y)
    rows.emplace_back(bitmap->ScanLine(y), bitmap->ScanLine(y) + bitmap->RowBytes());
  return rows;
}

std::vector<int> Greys(std::initializer_list<int> levels) {
  std::vector<int> row;
  for (int g : levels) row.insert(row.end(), {g, g, g});
  return row;
}

struct Outcome {
  std::string message;                              // empty: the file loads
  std::function<void(const TPicture&)> check = {};  // what the loaded picture holds
};

const std::string kOutOfMemory = SystemError(ENOMEM).what();

// The run-length files use a table of four greys, entry k being 60k; RLE comes out in full colour.
const std::map<std::string, Outcome> kOutcomes = {
    // Runs and moves that leave the picture are cut off at its edge; the file's later codes
    // are never reached once a move passes the last row.
    {"rle8-runs-past-picture.bmp",
     {"",
      [](const TPicture& p) {
        EXPECT_EQ(p.Format(), PixelFormat::kDevice);
        EXPECT_EQ(Rows(p), (std::vector<std::vector<int>>{Greys({120, 180, 120, 180}), Greys({60, 60, 60, 60})}));
      }}},
    {"rle4-delta-past-end.bmp",
     {"",
      [](const TPicture& p) {
        EXPECT_EQ(Rows(p), (std::vector<std::vector<int>>{Greys({0, 0, 0}), Greys({0, 0, 0}), Greys({60, 120, 60})}));
      }}},
    // An absolute run longer than the file: the indices the file holds, then black.
    {"rle8-absolute-run-past-file-end.bmp",
     {"",
      [](const TPicture& p) {
        EXPECT_EQ(Rows(p), std::vector<std::vector<int>>{Greys({60, 120, 180, 0})});
      }}},
    // A table the file cannot hold ends inside the file: the read fails before any pixel.
    {"palette-claims-millions.bmp", {msg::kStreamRead}},
    {"palette-claims-4-billion-entries.bmp", {msg::kStreamRead}},
    // A channel without bits reads as 0; overlapping masks each read their own bits, scaled to
    // full range and rounded.
    {"bitfields-zero-masks.bmp",
     {"",
      [](const TPicture& p) {
        EXPECT_EQ(Rows(p), std::vector<std::vector<int>>{Greys({0, 0})});
      }}},
    {"bitfields-overlapping-masks.bmp",
     {"",
      [](const TPicture& p) {
        EXPECT_EQ(Rows(p), (std::vector<std::vector<int>>{{1, 254, 255, 255, 255, 255}}));
      }}},
    {"declared-size-beyond-limit.bmp", {kOutOfMemory}},
    {"zero-width-two-billion-rows.bmp", {kOutOfMemory}},
    {"jpeg-65500x65500-header.jpg", {kOutOfMemory}},
    {"jpeg-progressive-coefficients-beyond-limit.jpg", {kOutOfMemory}},
    // libjpeg 6b's code for an invalid scan script.
    {"jpeg-progressive-600-scans.jpg", {JpegError(19).what()}},
    // PNG: the same limits as the other readers, then libpng's own checks.
    {"png-100000x100000-header.png", {kOutOfMemory}},
    {"png-one-column-65537-rows.png", {kOutOfMemory}},
    {"png-zero-width.png", {"PNG error: Invalid IHDR data"}},
    {"png-header-crc-damaged.png", {"PNG error: IHDR: CRC error"}},
    {"png-image-data-cut-short.png", {"PNG error: Not enough image data"}},
    {"png-file-ends-inside-idat.png", {"PNG error: the file ends early"}},
    {"png-unknown-row-filter.png", {"PNG error: bad adaptive filter value"}},
    {"png-splt-chunk-claims-1-gib.png", {"PNG error: the file ends early"}},
    // Red and blue, then two indices past the palette: black.
    {"png-palette-index-past-palette.png",
     {"",
      [](const TPicture& p) {
        const std::vector<int> row{0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(Rows(p), (std::vector<std::vector<int>>{row, row}));
      }}},
};

// The window loads BMP and JPEG files; a PNG goes through the reader the command-line tool uses.
std::string LoadError(const std::string& path, TPicture& picture) {
  if (path.ends_with(".png")) {
    return test::ErrorOf([&] {
      const FileBytes bytes = ReadFileBytes(path);
      picture = DecodePng(bytes.data(), bytes.size());
    });
  }
  return test::ErrorOf([&] { LoadPictureFile(picture, path); });
}

TEST(BadInput, EveryFileHasItsDefinedOutcome) {
  for (const auto& entry : std::filesystem::directory_iterator(GLYPHWEAVE_BAD_INPUTS)) {
    const std::string name = entry.path().filename().string();
    if (name == "README.md") continue;
    const auto found = kOutcomes.find(name);
    if (found == kOutcomes.end()) {
      ADD_FAILURE() << name << " has no outcome here";
      continue;
    }
    TPicture picture;
    EXPECT_EQ(LoadError(entry.path().string(), picture), found->second.message) << name;
    if (found->second.check) {
      SCOPED_TRACE(name);
      found->second.check(picture);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Loads every file in a child process and ends it with status 0 when each outcome is the
// defined one; the mismatches are written to standard error.
[[noreturn]] void LoadAllAndExit(std::uint64_t addressSpace, long peakResidentKb) {
  if (addressSpace) {
    const rlimit limit{addressSpace, addressSpace};
    setrlimit(RLIMIT_AS, &limit);
  }
  int status = 0;
  for (const auto& [name, outcome] : kOutcomes) {
    TPicture picture;
    if (const std::string message = LoadError(Bad(name), picture); message != outcome.message) {
      std::fprintf(stderr, "%s: \"%s\"\n", name.c_str(), message.c_str());
      status = 1;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (peakResidentKb && usage.ru_maxrss > peakResidentKb) {
    std::fprintf(stderr, "peak resident %ld KiB\n", usage.ru_maxrss);
    status = 1;
  }
  std::_Exit(status);
}

// No file here makes a reader take much memory: pictures that cannot be held are refused
// before anything large is made (with far too little address space to make them, the outcome
// is still the defined one), and a chunk or table that claims more than the file holds is not
// made ready at the size it claims.
TEST(BadInput, OutcomesNeedLittleMemory) {
  EXPECT_EXIT(LoadAllAndExit(0, 512 * 1024), testing::ExitedWithCode(0), "");
  // AddressSanitizer reserves more address space than the limit: there only the peak is seen.
  if (!kUnderAddressSanitizer) {
    EXPECT_EXIT(LoadAllAndExit(std::uint64_t(1) << 30, 0), testing::ExitedWithCode(0), "");
  }
}

TEST(BadInput, LongestSideIsLimitedInBothDirections) {
  const struct {
    std::int64_t width, height;
    std::string message;
  } cases[] = {
      {kMaxPictureSide, 1, ""},
      {1, kMaxPictureSide, ""},
      {0, kMaxPictureSide, ""},
      {kMaxPictureSide + 1, 1, kOutOfMemory},
      {1, kMaxPictureSide + 1, kOutOfMemory},
      {0, kMaxPictureSide + 1, kOutOfMemory},
      {kMaxPictureSide + 1, 0, kOutOfMemory},
      {16384, 16384, ""},
      {-1, 1, msg::kBitmapNotValid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(test::ErrorOf([&] { CheckPictureSize(c.width, c.height); }), c.message) << c.width << " x " << c.height;
}

}  // namespace
}  // namespace gw
