// The one way files are written: through links, keeping mode and owner, close-on-exec, and
// never losing the old bytes whatever fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/ReplacingFile.h"
#include "tests/platform/FsyncSeam.h"
#include "tests/support/ErrorOf.h"
#include "tests/support/Files.h"
#include "tests/support/SmallDisk.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "the old bytes, which must survive\n";

using test::Names;
using test::Read;
using test::Write;

// Puts the path and the errno value into the text, so that comparing strings shows both which path
// was reported (the target, not the temporary) and which error.
Error WriteFailed(const std::string& path, int errnum) {
  return Error("write failed: " + path + " " + std::to_string(errnum));
}

// Replaces `path` with `text` in one go.
void Replace(const std::string& path, const std::string& text) {
  ReplacingFile file(path, WriteFailed);
  file.Write(text.data(), text.size());
  file.Commit();
}

class ReplacingFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time in separate folders;
    // SetUp still clears the folder, as an earlier process may have had the same id.
    folder_ = fs::temp_directory_path() / ("glyphweave-replace-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string At(const std::string& name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(ReplacingFileTest, WritesThroughSymbolicLinksToTheirTarget) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name -> what it points at
    bool targetExists;
    std::string target = "real.txt";
  };
  const Case cases[] = {
      {"a relative link", {{"link.txt", "real.txt"}}, true},
      {"an absolute link", {{"link.txt", "ABS"}}, true},
      {"a chain of two links", {{"link.txt", "middle.txt"}, {"middle.txt", "real.txt"}}, true},
      {"a dangling link", {{"link.txt", "real.txt"}}, false},
      // Each link's text is read from the folder of that link, not of the first one.
      {"a chain across folders",
       {{"link.txt", "sub/middle.txt"}, {"sub/middle.txt", "real.txt"}},
       true,
       "sub/real.txt"},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "sub");
    if (c.targetExists) Write(At(c.target), kOld);
    // "ABS" becomes the target's full path; any other text is stored as it stands, to be resolved
    // from the link's own folder. A link may be made before the thing it points at exists, so the
    // order of the list doesn't matter.
    for (const auto& [name, to] : c.links) fs::create_symlink(to == "ABS" ? At(c.target) : to, At(name));
    ASSERT_EQ(test::ErrorOf([&] { Replace(At("link.txt"), "new"); }), "") << c.what;
    EXPECT_EQ(Read(At(c.target)), "new") << c.what;
    for (const auto& [name, to] : c.links) EXPECT_TRUE(fs::is_symlink(At(name))) << c.what << ": " << name;
    // Looks in the place a wrong resolution would write to. In the chain across folders,
    // "real.txt" read from the folder of link.txt would create a file at the top instead of
    // sub/real.txt.
    EXPECT_FALSE(fs::exists(At(c.target == "real.txt" ? "sub/real.txt" : "real.txt"))) << c.what;
  }
}

TEST_F(ReplacingFileTest, KeepsTheOldFilesModeAndANewFileGetsTheUmasks) {
  for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(0755), mode_t(02750)}) {
    Write(At("kept.txt"), kOld);
    // chmod ignores the umask, so the old file has exactly this mode. The check below masks with
    // 07777 rather than 0777 so that the set-group-ID bit of 02750 is compared too.
    ASSERT_EQ(chmod(At("kept.txt").c_str(), mode), 0);
    Replace(At("kept.txt"), "new");
    struct stat st {};
    ASSERT_EQ(stat(At("kept.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
  // A new file's 0666 less the mask 027 gives the 0640 expected below. The mask belongs to the
  // whole process, so it is put back straight after the call.
  const mode_t mask = umask(027);
  Replace(At("fresh.txt"), "new");
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(At("fresh.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
}

TEST_F(ReplacingFileTest, KeepsTheOldFilesOwnerWherePermitted) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Write(At("kept.txt"), kOld);
  ASSERT_EQ(chown(At("kept.txt").c_str(), 4321, 8765), 0);
  Replace(At("kept.txt"), "new");
  struct stat st {};
  ASSERT_EQ(stat(At("kept.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, uid_t(4321));
  EXPECT_EQ(st.st_gid, gid_t(8765));
}

TEST_F(ReplacingFileTest, TheTemporaryIsHiddenBesideTheTargetCloseOnExecAndNamedToBeRecognised) {
  Write(At("kept.txt"), kOld);
  ReplacingFile file(At("kept.txt"), WriteFailed);
  const std::string name = fs::path(file.TempPath()).filename().string();
  EXPECT_EQ(fs::path(file.TempPath()).parent_path(), folder_);
  // rfind with position 0 can match only at the start, so this tests for a prefix: a dot, the
  // target's name, then the marker.
  EXPECT_EQ(name.rfind(".kept.txt" + std::string(kTempMarker), 0), 0u) << name;
  EXPECT_TRUE(IsReplacingTempName(name)) << name;
  const int flags = fcntl(file.Descriptor(), F_GETFD);
  ASSERT_GE(flags, 0);
  EXPECT_TRUE(flags & FD_CLOEXEC);
  // Near misses, each breaking one part of the pattern: no leading dot, no marker, an ending of
  // three characters instead of six, or a dash within the ending.
  for (const char* other : {"kept.txt", ".kept.txt", ".kept.txt.XXXXXX", "kept.txt.glyphweave-tmp-abcdef",
                            ".kept.txt.glyphweave-tmp-abc", ".kept.txt.glyphweave-tmp-abc-ef"})
    EXPECT_FALSE(IsReplacingTempName(other)) << other;
}

// The content reaches the disk before it takes the target's name: a disk that fails the sync
// (a delayed write error, space that runs out only now) fails the Commit, and the old bytes stay.
TEST_F(ReplacingFileTest, ASyncThatFailsKeepsTheOldBytes) {
  const std::string kept = At("kept.txt");
  Write(kept, kOld);
  ReplacingFile file(kept, WriteFailed);
  file.Write("new", 3);
  const int temporary = file.Descriptor();
  // Armed only now, so that the first fsync within Commit takes the failure. The descriptor noted
  // above then shows that this first sync was of the temporary and not of something else.
  test::FailNextFsync(EIO);
  EXPECT_EQ(test::ErrorOf([&] { file.Commit(); }), "write failed: " + kept + " " + std::to_string(EIO));
  EXPECT_EQ(test::LastFailedFsync(), temporary) << "the temporary itself was not synced";
  EXPECT_EQ(Read(kept), kOld);
  // `file` is still in scope here, so the temporary must be gone once Commit has thrown, without
  // waiting for the destructor.
  EXPECT_EQ(Names(folder_.string()), std::vector<std::string>{"kept.txt"});
}

// Every way a replacement can fail ends with the old bytes in place and nothing beside them.
TEST_F(ReplacingFileTest, AFailureAnywhereKeepsTheOldBytes) {
  const std::string kept = At("kept.txt");
  // Expects kept.txt to be the only name in the folder, so each case below removes its own folder
  // or pipe before calling this.
  const auto nothingLost = [&] {
    EXPECT_EQ(Read(kept), kOld);
    EXPECT_EQ(Names(folder_.string()), std::vector<std::string>{"kept.txt"});
  };
  Write(kept, kOld);
  {
    ReplacingFile file(kept, WriteFailed);
    file.Write("half", 4);
  }  // abandoned: an exception or an early return leaves the scope without Commit
  nothingLost();

  fs::create_directories(At("folder"));
  EXPECT_EQ(test::ErrorOf([&] { Replace(At("folder"), "new"); }), CannotCreateFile(At("folder"), EISDIR).what());
  fs::remove(At("folder"));
  nothingLost();

  // Neither a device nor a pipe is replaced by a file, even by root.
  const std::string pipe = At("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& special : {std::string("/dev/null"), pipe}) {
    // Nothing is written or committed: the constructor itself must refuse, before any content is
    // produced.
    EXPECT_EQ(test::ErrorOf([&] { ReplacingFile file(special, WriteFailed); }),
              CannotCreateFile(special, ENOTSUP).what());
    struct stat st {};
    ASSERT_EQ(lstat(special.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) << special;
  }
  fs::remove(pipe);
  nothingLost();

  // A full disk, then the same disk read-only.
  const auto outcome = test::InChild(test::SmallDisk(folder_.string(), 64 * 1024), [&]() -> std::string {
    Write(kept, kOld);
    // 1,048,576 bytes against a disk of 65,536, sixteen times too many, so the space is sure to
    // run out.
    const std::string big(1 << 20, 'x');
    std::string error = test::ErrorOf([&] { Replace(kept, big); });
    if (error != "write failed: " + kept + " " + std::to_string(ENOSPC)) return "a full disk gave: \"" + error + "\"";
    if (Read(kept) != kOld || Names(folder_.string()) != std::vector<std::string>{"kept.txt"})
      return "the full disk lost the old file or left a temporary";
    if (!test::MakeReadOnly(folder_.string())) return "cannot remount read-only";
    error = test::ErrorOf([&] { Replace(kept, "new"); });
    // A full disk fails while the content is being stored, hence WriteFailed above; a read-only
    // one already refuses the temporary, hence CannotCreateFile. The read-only case comes last
    // because the old file had to be written first.
    if (error != CannotCreateFile(kept, EROFS).what()) return "a read-only disk gave: \"" + error + "\"";
    if (Read(kept) != kOld) return "the read-only disk lost the old file";
    return "";
  });
  if (!outcome) GTEST_SKIP() << "this system does not let the test mount a small disk";
  EXPECT_EQ(*outcome, "");
}

}  // namespace
}  // namespace gw
