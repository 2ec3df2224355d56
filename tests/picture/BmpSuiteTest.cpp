// The BMP suite walked file by file, each held to the verdict its README gives it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "TestPictures.h"
#include "picture/BmpReader.h"
#include "platform/Error.h"
#include "tests/support/Corpus.h"
#include "tests/support/PictureFiles.h"

namespace gw {
namespace {

using test::Corpus;
using test::LoadBmpFile;

struct Verdict {
  std::string verdict;    // the verdict column as written
  std::string reference;  // the column naming the expected rendering
};

// The README's table: "| g/pal1.bmp | what | suite | verdict | reference |".
std::map<std::string, Verdict> ReadVerdicts() {
  std::ifstream in(Corpus("bmpsuite/README.md"));
  std::map<std::string, Verdict> verdicts;
  const std::regex row(R"(^\| ([gqbx]/[^ |]+\.bmp) \|[^|]*\|[^|]*\| ([^|]*) \| ([^|]*) \|$)");
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, row)) verdicts[m[1]] = {m[2], m[3]};
  return verdicts;
}

std::string FailMessage(const std::string& file, const std::string& verdict) {
  std::smatch m;
  if (std::regex_search(verdict, m, std::regex(R"(^FAIL "([^"]*)\")"))) return m[1];
  // A picture the system cannot make: too large for memory, or a variant we do not read.
  if (file == "b/reallybig.bmp") return SystemError(ENOMEM).what();
  return msg::kBitmapNotValid;
}

TEST(BmpSuite, EveryFileMeetsItsVerdict) {
  GW_REQUIRE_CORPUS();
  const std::map<std::string, Verdict> verdicts = ReadVerdicts();
  ASSERT_FALSE(verdicts.empty());
  for (const char* folder : {"g", "q", "b", "x"}) {
    for (const auto& entry : std::filesystem::directory_iterator(Corpus("bmpsuite/") + folder)) {
      const std::string file = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(file);
      const auto found = verdicts.find(file);
      ASSERT_NE(found, verdicts.end()) << "no verdict for the file";
      const Verdict& v = found->second;
      if (v.verdict.starts_with("EITHER")) {
        // Loading or refusing are both fine; only a crash or a stray exception is not.
        try {
          LoadBmpFile(entry.path());
        } catch (const Error&) {
        }
        continue;
      }
      if (v.verdict.starts_with("FAIL")) {
        EXPECT_EQ(test::ErrorOf([&] { LoadBmpFile(entry.path()); }), FailMessage(file, v.verdict));
        continue;
      }
      ASSERT_TRUE(v.verdict.starts_with("LOAD"));
      TPicture picture;
      ASSERT_NO_THROW(picture = LoadBmpFile(entry.path()));
      std::smatch m;
      // The data-offset rule decides q/pal8offs and q/pal8os2sp; this reader honours the offset,
      // which the README's "exact if bfOffBits is honoured" holds to.
      if (!std::regex_search(v.reference, m, std::regex(R"(^(\S+\.png) (exact|within (\d+)))")) &&
          !std::regex_search(v.reference, m, std::regex(R"(^equals (\S+\.png))"))) {
        // No rendering to compare with: such files have tests of their own below.
        EXPECT_EQ(v.reference, "—");
        continue;
      }
      const int tolerance = m[3].matched ? std::stoi(m[3]) : 0;
      const bool swapped = v.reference.find("R and G exchanged") != std::string::npos;
      const test::Rgba reference = test::ReadPng(Corpus("bmpsuite/reference/") + std::string(m[1]));
      EXPECT_LE(test::MaxDifference(picture, reference, swapped), tolerance) << "against " << m[1];
      EXPECT_GE(test::MaxDifference(picture, reference, swapped), 0) << "size differs from " << m[1];
    }
  }
}

// b/shortfile.bmp is g/pal1.bmp cut inside its pixels: the rows it still holds are the
// picture's bottom rows, and everything above them is 0, the table's black.
TEST(BmpSuite, ShortFileKeepsWhatItHoldsAndZeroesTheRest) {
  GW_REQUIRE_CORPUS();
  const TPicture cut = LoadBmpFile(Corpus("bmpsuite/b/shortfile.bmp"));
  const TPicture whole = LoadBmpFile(Corpus("bmpsuite/g/pal1.bmp"));
  ASSERT_EQ(cut.Width(), whole.Width());
  ASSERT_EQ(cut.Height(), whole.Height());
  const std::size_t held = std::filesystem::file_size(Corpus("bmpsuite/b/shortfile.bmp")) - 62;  // past the table
  for (int y = 0; y < cut.Height(); ++y) {
    const std::size_t fromBottom = std::size_t(cut.Height() - 1 - y);
    for (std::size_t i = 0; i < cut.RowBytes(); ++i) {
      const std::size_t at = fromBottom * cut.RowBytes() + i;
      ASSERT_EQ(cut.Row(y)[i], at < held ? whole.Row(y)[i] : 0) << "row " << y << " byte " << i;
    }
  }
  EXPECT_EQ(cut.ColorTable()[0].Red, 0);
}

// b/pal8badindex.bmp uses indices past its 101-entry table: those pixels come out black.
TEST(BmpSuite, IndicesPastTheTableAreBlack) {
  GW_REQUIRE_CORPUS();
  const TPicture picture = LoadBmpFile(Corpus("bmpsuite/b/pal8badindex.bmp"));
  ASSERT_EQ(picture.ColorTable().size(), 101u);
  std::vector<std::uint8_t> bgr(std::size_t(picture.Width()) * 3);
  int past = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    picture.RowToBgr(y, bgr.data());
    for (int x = 0; x < picture.Width(); ++x) {
      if (picture.Row(y)[x] < 101) continue;
      ++past;
      EXPECT_EQ(bgr[x * 3] | bgr[x * 3 + 1] | bgr[x * 3 + 2], 0);
    }
  }
  EXPECT_EQ(past, 4793);
}

}  // namespace
}  // namespace gw
