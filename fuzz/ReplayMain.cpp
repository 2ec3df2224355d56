// Runs a fuzz target's entry point over files, so that a build with any compiler checks the
// target's corpus: every file named, and every file found below every folder named.
//
// Folders after --shared-corpus belong to the shared corpus kept outside the repository: when
// one is missing, the replay says where it was looked for and is skipped (exit status 77),
// except where the environment variable CI is set, where it fails. The bytes
// are copied into a buffer of exactly their size, as the fuzzer gives them, so a read one past
// the end shows under AddressSanitizer.
//
// With --must-decode, a decoder's target fails the replay when none of the inputs decoded
// fully: real pictures that all stop at their headers mean the target no longer reaches its
// decoder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Tally.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  // The file's name first, so that a crash report says which input it was.
  std::fprintf(stderr, "replay: %s\n", file.c_str());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
  return true;
}

}  // namespace

constexpr int kSkipped = 77;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s [--must-decode] [--shared-corpus] FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  std::size_t replayed = 0, unreadable = 0;
  bool shared = false, mustDecode = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shared-corpus") == 0) {
      shared = true;
      continue;
    }
    if (std::strcmp(argv[i], "--must-decode") == 0) {
      mustDecode = true;
      continue;
    }
    const fs::path given = argv[i];
    std::error_code ec;
    if (shared && !fs::exists(given, ec)) {
      const char* ci = std::getenv("CI");
      const bool required = ci != nullptr && *ci != '\0';
      std::fprintf(stderr,
                   "replay: the shared test corpus is not at %s (configure with -DGLYPHWEAVE_CORPUS_DIR=<folder>)%s\n",
                   given.c_str(), required ? "; CI is set, so this fails" : "; skipped");
      return required ? 1 : kSkipped;
    }
    if (fs::is_directory(given, ec)) {
      // Sorted, so that two runs replay in the same order.
      std::vector<fs::path> files;
      for (const auto& entry : fs::recursive_directory_iterator(given))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) (Replay(file) ? replayed : unreadable) += 1;
    } else if (fs::is_regular_file(given, ec)) {
      (Replay(given) ? replayed : unreadable) += 1;
    } else {
      // A corpus that is not there would make the test pass without checking anything.
      std::fprintf(stderr, "replay: no such file or folder: %s\n", given.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "replay: %zu inputs\n", replayed);
  if (mustDecode && gw::fuzz::Tally::Get().DecodedCount() == 0) {
    std::fprintf(stderr, "replay: none of the inputs decoded fully\n");
    return 1;
  }
  return replayed > 0 && unreadable == 0 ? 0 : 1;
}
