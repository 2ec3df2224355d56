// A JPEG decoded in two parts, the lower rows by a second decoder that skips to them, must give
// every pixel and every error exactly as one decoder does.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "TestPictures.h"
#include "picture/JpegReader.h"

namespace gw {
namespace {

using test::Corpus;

// Two threads, the split forced: kNoSplit, or the second decoder's first row.
Parallelism SplitAt(int row) { return {.threads = 2, .splitRow = row}; }

struct Outcome {
  TPicture picture;
  std::string error;
};

Outcome Decode(const std::vector<std::uint8_t>& bytes, int splitRow) {
  Outcome o;
  try {
    o.picture = DecodeJpeg(bytes.data(), bytes.size(), SplitAt(splitRow));
  } catch (const std::exception& e) {
    o.error = e.what();
  }
  return o;
}

std::vector<std::string> JpegsIn(const std::string& dir) {
  std::vector<std::string> files;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".jpg") files.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Whether the shared corpus is there; without it the test says where it looked and skips,
// unless it runs in CI, where the corpus must be present.
bool HaveCorpus() {
  if (!JpegsIn(Corpus("jpeg")).empty()) return true;
  if (std::getenv("CI")) ADD_FAILURE() << "the shared corpus is not at " << Corpus("jpeg");
  return false;
}

// The rows a test splits at: the first, the second, odd rows, a row inside the last row of
// blocks (16 rows at most) and the last.
std::set<int> SplitRows(int height) {
  std::set<int> rows = {0, 1, 3, height / 2 | 1, (height - 1) / 16 * 16 + 1, height - 1};
  std::erase_if(rows, [&](int r) { return r < 0 || r >= height; });
  return rows;
}

// Compares every split of `bytes` with one decoder; returns whether the file can be split.
bool ExpectSplitsDecodeAlike(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const Outcome single = Decode(bytes, Parallelism::kNoSplit);
  bool canSplit = false;
  int height = single.picture.Height();
  try {
    const JpegRowDecoder header(bytes.data(), bytes.size());
    canSplit = header.CanSplit();
    height = header.Height();
  } catch (const std::exception&) {
  }
  for (const int row : SplitRows(height)) {
    const Outcome split = Decode(bytes, row);
    EXPECT_EQ(split.error, single.error) << name << " split at " << row;
    EXPECT_EQ(split.picture.Format(), single.picture.Format()) << name << " split at " << row;
    EXPECT_EQ(test::MaxDifference(split.picture, single.picture), 0) << name << " split at " << row;
  }
  return canSplit;
}

TEST(JpegSplit, EveryFileDecodesAsOneDecoderDoesAtEveryKindOfRow) {
  if (!HaveCorpus()) GTEST_SKIP() << "the shared corpus is not at " << Corpus("jpeg");
  std::vector<std::string> files = JpegsIn(Corpus("jpeg"));
  for (const char* dir : {GLYPHWEAVE_FUZZ_CORPUS "/jpeg_fuzzer", GLYPHWEAVE_BAD_INPUTS})
    for (const std::string& f : JpegsIn(dir)) files.push_back(f);
  int split = 0;
  for (const std::string& file : files) split += ExpectSplitsDecodeAlike(test::ReadBytes(file), file);
  // Colour files in one scan (testorig, cmyk, ycck, arithmetic coding, restart markers) are
  // split; the rest (greyscale, progressive, several scans) keep one decoder.
  EXPECT_GE(split, 6);
}

// What the second decoder meets in the upper rows' data it also reads, so a damage anywhere
// gives the single decoder's pixels and error: a file cut short, bytes overwritten, and a
// marker that does not belong in the middle of the data.
TEST(JpegSplit, DamagedFilesDecodeAsOneDecoderDoes) {
  if (!HaveCorpus()) GTEST_SKIP() << "the shared corpus is not at " << Corpus("jpeg");
  const std::vector<std::uint8_t> bytes = test::ReadBytes(Corpus("jpeg/testorig.jpg"));
  std::size_t scan = 0;  // the first byte of the entropy-coded data
  for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
      scan = i + 2 + (std::size_t(bytes[i + 2]) << 8 | bytes[i + 3]);
      break;
    }
  ASSERT_GT(scan, 0u);
  const std::size_t data = bytes.size() - 2 - scan;
  for (const double at : {0.1, 0.45, 0.8}) {
    const std::size_t pos = scan + std::size_t(double(data) * at);
    const std::string where = std::to_string(int(at * 100)) + " % into the data";
    ExpectSplitsDecodeAlike(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(pos)), "cut " + where);
    std::vector<std::uint8_t> junk = bytes;
    for (std::size_t i = pos; i < pos + 40; ++i) junk[i] = std::uint8_t(i * 37 + 11);
    ExpectSplitsDecodeAlike(junk, "junk " + where);
    for (const std::uint8_t marker : {0xD8, 0xC4, 0xD0}) {  // start of image, a table, a restart
      std::vector<std::uint8_t> marked = bytes;
      marked[pos] = 0xFF;
      marked[pos + 1] = marker;
      ExpectSplitsDecodeAlike(marked, "marker " + std::to_string(marker) + " " + where);
    }
  }
}

}  // namespace
}  // namespace gw
