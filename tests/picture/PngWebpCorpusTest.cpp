// The PNG and WebP readers against real files of the shared corpus: PngSuite's pictures, each
// set against libpng's own simplified decode; libpng's crash cases; and WebP files of every
// kind the format has, each held to what its README row says.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "picture/OpenPicture.h"
#include "picture/PngReader.h"
#include "picture/WebpReader.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::Corpus;

// The corpus's PNG files whose names start (or not) with "crasher-", sorted.
std::vector<fs::path> PngFiles(bool crashers) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(Corpus("png")))
    if (entry.path().extension() == ".png" && entry.path().filename().string().starts_with("crasher-") == crashers)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TPicture DecodeFile(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(path.string());
  return DecodePng(bytes.data(), bytes.size());
}

// The file's chunks, less those that describe its colour space. PngSuite's pictures say their
// samples are linear (gAMA 1.0); the reader shows stored samples as they are, as viewers and
// other tools of the field do, so libpng must not correct them either.
std::vector<std::uint8_t> WithoutColourSpace(const std::vector<std::uint8_t>& png) {
  std::vector<std::uint8_t> out(png.begin(), png.begin() + std::min<std::size_t>(8, png.size()));
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length =
        std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 | std::size_t(png[at + 2]) << 8 | png[at + 3];
    const std::size_t end = std::min(png.size(), at + 12 + length);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    if (type != "gAMA" && type != "cHRM" && type != "sRGB" && type != "iCCP")
      out.insert(out.end(), png.begin() + at, png.begin() + end);
    at = end;
  }
  return out;
}

// libpng's simplified reading: 8-bit red, green, blue and alpha, whatever the file holds, 16-bit
// samples scaled by libpng. It shares none of the reader's transforms. (Its own composing onto
// a background works in linear light, which no viewer of these files does; see OntoWhite.)
test::Rgba SimplifiedDecode(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = WithoutColourSpace(test::ReadBytes(path.string()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  // Without a gAMA chunk, 16-bit samples are taken as encoded like 8-bit ones, not as linear.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  image.format = PNG_FORMAT_RGBA;
  test::Rgba rgba{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, rgba.pixels.data(), 0, nullptr)) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  return rgba;
}

// The first pixel where the picture is not the reference put onto white, as "x,y: ours b,g,r,
// reference r,g,b,a"; empty when there is none. Opaque pixels are the reference's and
// transparent ones white, exactly; a translucent one may be 1 off the mix, for the reader's
// rounding (which mixes 16-bit samples before scaling them) is its own.
std::string FirstDifferenceOntoWhite(const TPicture& ours, const test::Rgba& reference) {
  if (ours.Width() != reference.width || ours.Height() != reference.height)
    return "size " + std::to_string(ours.Width()) + " x " + std::to_string(ours.Height());
  for (int y = 0; y < ours.Height(); ++y)
    for (int x = 0; x < ours.Width(); ++x) {
      const std::uint8_t* bgr = ours.Row(y) + x * 3;
      const std::uint8_t* rgba = reference.At(x, y);
      const int alpha = rgba[3];
      bool same = true;
      for (int c = 0; c < 3; ++c) {
        const int mixed = (rgba[c] * alpha + 255 * (255 - alpha) + 127) / 255;
        const int slack = alpha == 0 || alpha == 255 ? 0 : 1;
        same = same && std::abs(bgr[2 - c] - mixed) <= slack;
      }
      if (!same)
        return std::to_string(x) + "," + std::to_string(y) + ": ours " + std::to_string(bgr[0]) + "," +
               std::to_string(bgr[1]) + "," + std::to_string(bgr[2]) + ", reference " + std::to_string(rgba[0]) + "," +
               std::to_string(rgba[1]) + "," + std::to_string(rgba[2]) + "," + std::to_string(alpha);
    }
  return "";
}

TEST(PngCorpus, EverySuitePictureEqualsLibpngsOwnDecode) {
  GW_REQUIRE_CORPUS();
  const std::vector<fs::path> files = PngFiles(false);
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TPicture picture;
    ASSERT_EQ(test::ErrorOf([&] { picture = DecodeFile(file); }), "");
    ASSERT_EQ(picture.Format(), PixelFormat::k24Bit);
    // An interlaced file ("i" and its twin's name) holds its twin's picture. The twin is the
    // reference: libpng's simplified reading (1.6.39) gets the first row of an interlaced
    // 16-bit file wrong, where its own full reading and this reader agree.
    const std::string name = file.filename().string();
    const fs::path twin = file.parent_path() / (name.starts_with("i") ? name.substr(1) : name);
    EXPECT_EQ(FirstDifferenceOntoWhite(picture, SimplifiedDecode(twin)), "");
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr char kValidAmongCrashers[] = "crasher-empty_ancillary_chunks.png";

// The message each crash case is refused with. The "huge" ones claim a chunk of 1 GiB in a file
// of a few hundred bytes; one made ready at that size would fail for want of memory instead.
std::string CrasherMessage(const std::string& name) {
  if (name.starts_with("crasher-huge_")) return "PNG error: the file ends early";
  if (name == "crasher-badadler.png") return "PNG error: IDAT: incorrect data check";
  if (name == "crasher-badcrc.png") return "PNG error: IDAT: CRC error";
  // Its damaged header comes before the damaged iCCP chunk its name is for.
  if (name == "crasher-bad_iCCP.png") return "PNG error: IHDR: CRC error";
  return "a crash case without a message here";
}

// Decodes every crash case in a child process, with 1 GiB of address space (where
// AddressSanitizer does not reserve more than that itself) and 60 seconds of processor time,
// and ends it with status 0 when each outcome is the right one: the refusal's own message, or
// the valid file's picture. A reader that made ready what a chunk claims would fail for want of
// memory, or use it; one that went round in circles would be killed. The mismatches are written
// to standard error.
[[noreturn]] void DecodeCrashersAndExit(const std::vector<fs::path>& files) {
  if (!kUnderAddressSanitizer) {
    const rlimit space{std::uint64_t(1) << 30, std::uint64_t(1) << 30};
    setrlimit(RLIMIT_AS, &space);
  }
  const rlimit cpu{60, 60};
  setrlimit(RLIMIT_CPU, &cpu);
  int status = 0;
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    TPicture picture;
    const std::string message = test::ErrorOf([&] { picture = DecodeFile(file); });
    const bool valid = name == kValidAmongCrashers;
    const bool right = valid ? message.empty() && picture.Width() > 0 : message == CrasherMessage(name);
    if (!right) {
      std::fprintf(stderr, "%s: \"%s\"\n", name.c_str(), message.c_str());
      status = 1;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (usage.ru_maxrss > 512 * 1024) {
    std::fprintf(stderr, "peak resident %ld KiB\n", usage.ru_maxrss);
    status = 1;
  }
  std::_Exit(status);
}

TEST(PngCorpus, CrashCasesAreRefusedWithAMessageAndLittleMemory) {
  GW_REQUIRE_CORPUS();
  const std::vector<fs::path> files = PngFiles(true);
  ASSERT_FALSE(files.empty());
  EXPECT_EXIT(DecodeCrashersAndExit(files), testing::ExitedWithCode(0), "");
  // The valid one is the picture libpng itself makes of it.
  const fs::path valid = Corpus("png/") + kValidAmongCrashers;
  EXPECT_EQ(FirstDifferenceOntoWhite(DecodeFile(valid), SimplifiedDecode(valid)), "");
}

// A WebP of the corpus opened as the window and the tool open a picture; its message, if any.
std::string OpenWebp(const std::string& name, TPicture& picture, bool autorotate = true) {
  return test::ErrorOf([&] {
    picture = OpenPicture(Corpus("webp/") + name, PictureReading{autorotate, Waiting::kRefuse})->TakePicture();
  });
}

// libwebp's simple decoding, red, green, blue and alpha, which the reader does not use.
test::Rgba WebpReference(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(path.string());
  int width = 0, height = 0;
  std::uint8_t* pixels = WebPDecodeRGBA(bytes.data(), bytes.size(), &width, &height);
  if (!pixels) return {};
  test::Rgba rgba{width, height, std::vector<std::uint8_t>(pixels, pixels + std::size_t(width) * height * 4)};
  WebPFree(pixels);
  return rgba;
}

struct WebpRow {
  const char* file;
  int width = 0, height = 0;  // the picture's, when it decodes
  const char* message = "";   // the refusal's, when it does not
};

// The README's table, row by row.
constexpr WebpRow kWebpRows[] = {
    {"lossy-227x149.webp", 227, 149},
    {"lossless-227x149.webp", 227, 149},
    {"lossy-alpha-32x32.webp", 32, 32},
    {"lossless-alpha-32x32.webp", 32, 32},
    {"lossless-1x1.webp", 1, 1},
    {"lossy-17x3.webp", 17, 3},
    // Shown as stored: only a JPEG is turned as its EXIF data says.
    {"lossy-exif-orientation-6.webp", 227, 149},
    {"animated-2-frames-227x149.webp", 0, 0, "WebP error: animated pictures are not read"},
    {"bad-cut-short.webp", 0, 0, "WebP error: the file ends early"},
    {"bad-header-only.webp", 0, 0, "WebP error: the file ends early"},
};

TEST(WebpCorpus, EveryFileDoesWhatItsRowSays) {
  GW_REQUIRE_CORPUS();
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(Corpus("webp"))) {
    if (entry.path().extension() != ".webp") continue;
    ++files;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto row =
        std::find_if(std::begin(kWebpRows), std::end(kWebpRows), [&](const WebpRow& r) { return name == r.file; });
    ASSERT_NE(row, std::end(kWebpRows)) << "no row for the file";
    TPicture picture;
    EXPECT_EQ(OpenWebp(name, picture), row->message);
    EXPECT_EQ(picture.Width(), row->width);
    EXPECT_EQ(picture.Height(), row->height);
    if (*row->message == '\0') {
      EXPECT_EQ(FirstDifferenceOntoWhite(picture, WebpReference(entry.path())), "");
    }
  }
  EXPECT_EQ(files, std::size(kWebpRows));
}

// The lossless photo is testorig.jpg's picture, decoded by the tool that made the file with
// settings of its own: its pixels are at most 3 off this program's decode of the JPEG.
TEST(WebpCorpus, TheLosslessPhotoIsItsSourcesPicture) {
  GW_REQUIRE_CORPUS();
  TPicture photo;
  ASSERT_EQ(OpenWebp("lossless-227x149.webp", photo), "");
  const int difference = test::MaxDifference(photo, OpenPicture(Corpus("jpeg/testorig.jpg"), {})->TakePicture());
  EXPECT_GE(difference, 0);
  EXPECT_LE(difference, 3);
}

TEST(WebpCorpus, AnExifOrientationIsNotApplied) {
  GW_REQUIRE_CORPUS();
  TPicture turned, stored;
  ASSERT_EQ(OpenWebp("lossy-exif-orientation-6.webp", turned, true), "");
  ASSERT_EQ(OpenWebp("lossy-exif-orientation-6.webp", stored, false), "");
  EXPECT_EQ(test::MaxDifference(turned, stored), 0);
}

}  // namespace
}  // namespace gw
