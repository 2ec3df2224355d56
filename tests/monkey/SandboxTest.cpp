// The sandbox the monkey runs in: inside the writable folder everything goes, outside it
// nothing may be created, changed, renamed or removed, also for root.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Sandbox.h"

namespace gw::monkey {
namespace {

namespace fs = std::filesystem;

// Builds a scratch folder holding a writable `open` and a protected `shut`, and tries each action
// in a forked child. Landlock cannot be lifted once applied, so the parent stays unconfined and
// can reset and remove the files.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = fs::temp_directory_path().string() + "/sandbox-test-XXXXXX";
    // mkdtemp fills in the X's in place, so `pattern` holds the real path only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "open");
    fs::create_directory(root_ / "shut");
    Reset();
  }
  // Each attempt meets the same files.
  void Reset() {
    for (const char* folder : {"open", "shut"}) {
      fs::remove_all(root_ / folder);
      fs::create_directory(root_ / folder);
      std::ofstream(root_ / folder / "old.txt") << "old";
    }
    // Left behind by an attempt directly in root_, these would spoil later ones: mkdir fails on an
    // existing `sub`, which would look like a refusal.
    fs::remove_all(root_ / "sub");
    fs::remove(root_ / "new.txt");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `attempt` in a confined child; whether it succeeded there.
  bool Confined(const std::function<bool()>& attempt) {
    const pid_t child = fork();
    if (child == 0) {
      // Exit status 2 means no confinement, 1 a failed attempt, 0 a successful one. _exit skips
      // the exit handlers and buffered output the child inherited from the test process.
      if (!ConfineWrites({(root_ / "open").string()}).empty()) _exit(2);
      _exit(attempt() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Without this check a child that crashed or was never confined would return false and satisfy
    // the tests that expect a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "the sandbox could not be set up";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  fs::path root_;
};

// Mode "w" creates a missing file and empties an existing one, so it serves both the create and
// the replace case.
bool Writes(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  return f && std::fclose(f) == 0;
}

TEST_F(SandboxTest, WritesOnlyInsideTheWritableFolder) {
  struct Case {
    const char* what;
    std::function<bool(const fs::path& folder)> attempt;
  };
  const Case cases[] = {
      {"create a file", [](const fs::path& f) { return Writes(f / "new.txt"); }},
      {"replace a file", [](const fs::path& f) { return Writes(f / "old.txt"); }},
      {"cut a file short", [](const fs::path& f) { return truncate((f / "old.txt").c_str(), 0) == 0; }},
      {"remove a file", [](const fs::path& f) { return unlink((f / "old.txt").c_str()) == 0; }},
      {"make a folder", [](const fs::path& f) { return mkdir((f / "sub").c_str(), 0700) == 0; }},
      {"rename a file", [](const fs::path& f) { return rename((f / "old.txt").c_str(), (f / "x.txt").c_str()) == 0; }},
  };
  for (const Case& c : cases) {
    Reset();
    EXPECT_TRUE(Confined([&] { return c.attempt(root_ / "open"); })) << c.what << " inside";
    EXPECT_FALSE(Confined([&] { return c.attempt(root_ / "shut"); })) << c.what << " outside";
    EXPECT_FALSE(Confined([&] { return c.attempt(root_); })) << c.what << " above";
    // The exit status tells only that the call failed; reading the file back shows that it is
    // still there with its content. A missing file leaves `kept` empty.
    std::ifstream shut(root_ / "shut" / "old.txt");
    std::string kept;
    shut >> kept;
    EXPECT_EQ(kept, "old") << c.what << " outside";
  }
}

TEST_F(SandboxTest, ReadingStaysAllowedEverywhere) {
  EXPECT_TRUE(Confined([&] { return std::ifstream(root_ / "shut" / "old.txt").good(); }));
}

}  // namespace
}  // namespace gw::monkey
