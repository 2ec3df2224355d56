// Save Text never leaves less than there was: when the new text cannot be written whole, the
// file of that name keeps its old content and no temporary file remains beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/SafeSave.h"
#include "platform/Error.h"
#include "tests/support/Files.h"
#include "tests/support/SmallDisk.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

const std::string kGood = "a good file that must survive\r\n";

using test::Names;
using test::Read;
using test::Write;

// What saving `bytes` of text over `path` fails with ("" when it succeeds).
std::string SaveError(const std::string& path, std::size_t bytes) {
  try {
    SaveReplacing(path, [bytes](ByteOutput& out) {
      const std::string piece(4096, 'x');
      for (std::size_t done = 0; done < bytes; done += piece.size())
        out.Write(piece.data(), std::min(piece.size(), bytes - done));
    });
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

// Everything a failed save must have left: the old content, and nothing else in the folder.
std::string CheckNothingLost(const std::string& folder, const std::string& kept) {
  if (Read(kept) != kGood) return "the old file changed: " + Read(kept).substr(0, 40);
  if (Names(folder) != std::vector<std::string>{fs::path(kept).filename().string()}) return "a file was left behind";
  return "";
}

class SafeSave : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("glyphweave-save-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  std::string Kept() const { return (folder_ / "kept.txt").string(); }
  fs::path folder_;
};

// A disk that fills up mid-save, then the same disk read-only: the folder cannot be written.
TEST_F(SafeSave, AFullOrReadOnlyDiskKeepsTheOldFile) {
  const auto outcome = test::InChild(test::SmallDisk(folder_.string(), 64 * 1024), [&]() -> std::string {
    Write(Kept(), kGood);
    std::string error = SaveError(Kept(), 1 << 20);
    if (error != msg::kFailedSaveStream) return "a full disk gave: \"" + error + "\"";
    if (std::string lost = CheckNothingLost(folder_.string(), Kept()); !lost.empty()) return lost;
    if (!test::MakeReadOnly(folder_.string())) return "cannot remount read-only";
    error = SaveError(Kept(), 10);
    if (error != CannotCreateFile(Kept(), EROFS).what()) return "a read-only disk gave: \"" + error + "\"";
    return CheckNothingLost(folder_.string(), Kept());
  });
  if (!outcome) GTEST_SKIP() << "this system does not let the test mount a small disk";
  EXPECT_EQ(*outcome, "");
}

// A folder that cannot be written: mounted read-only (refused to every user, root included),
// and without the right to write in it (refused to all but root).
TEST_F(SafeSave, AFolderThatCannotBeWrittenKeepsTheOldFile) {
  Write(Kept(), kGood);
  const auto outcome = test::InChild(test::ReadOnlyFolder(folder_.string()), [&]() -> std::string {
    const std::string error = SaveError(Kept(), 10);
    if (error != CannotCreateFile(Kept(), EROFS).what()) return "a read-only folder gave: \"" + error + "\"";
    return CheckNothingLost(folder_.string(), Kept());
  });
  if (outcome) {
    EXPECT_EQ(*outcome, "");
  }
  if (geteuid() != 0) {
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(SaveError(Kept(), 10), CannotCreateFile(Kept(), EACCES).what());
    EXPECT_EQ(CheckNothingLost(folder_.string(), Kept()), "");
  }
  if (!outcome) GTEST_SKIP() << "this system does not let the test mount the folder read-only";
}

TEST_F(SafeSave, ASaveThatSucceedsReplacesTheFileAndItsPermissionsStay) {
  Write(Kept(), kGood);
  fs::permissions(Kept(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(SaveError(Kept(), 5000), "");
  EXPECT_EQ(Read(Kept()), std::string(5000, 'x'));
  EXPECT_EQ(fs::status(Kept()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Names(folder_.string()), std::vector<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace gw
