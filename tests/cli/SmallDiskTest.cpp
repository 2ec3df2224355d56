// The command-line tool on a disk that fills up, and on one that turns read-only: the run fails
// with the reason, and the file it was to replace keeps its old content, alone in its folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/cli/CliRunner.h"
#include "tests/support/SmallDisk.h"

namespace gw::test {
namespace {

TEST(SmallDisk, AFullOrReadOnlyDiskKeepsTheOldFile) {
  TempDir disk, inputs;
  const std::string picture = inputs.File("picture.bmp"), kept = disk.File("kept.txt");
  const std::string good = "a good file that must survive\n";
  // 400 x 300 pixels give 120 kB of text, more than the disk holds.
  WriteBmp(picture, 400, 300, std::vector<Rgb>(400 * 300, Rgb{90, 120, 30}));

  const auto expectFailure = [&](const std::string& message) -> std::string {
    const CliResult r = RunCli({"-o", kept, picture});
    if (r.status != 1) return "exit status " + std::to_string(r.status);
    if (r.err.find(message) == std::string::npos) return "message: " + r.err;
    if (ReadFile(kept) != good) return "the old file changed";
    if (disk.Names() != std::vector<std::string>{"kept.txt"}) return "a file was left behind";
    return "";
  };
  const auto outcome = InChild(SmallDisk(disk.Path(), 64 * 1024), [&]() -> std::string {
    WriteFile(kept, good);
    if (std::string full = expectFailure("Cannot write file \"" + kept + "\". " + std::strerror(ENOSPC)); !full.empty())
      return "full disk: " + full;
    if (!MakeReadOnly(disk.Path())) return "cannot remount read-only";
    if (std::string readOnly = expectFailure("Cannot create file \"" + kept + "\". " + std::strerror(EROFS));
        !readOnly.empty())
      return "read-only disk: " + readOnly;
    return "";
  });
  if (!outcome) GTEST_SKIP() << "this system does not let the test mount a small disk";
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace gw::test
