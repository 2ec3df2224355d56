// The output appears whole or not at all: a failed run never leaves a half-written, emptied or
// stray file behind, and never writes part of the text to standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "export/ArtWriter.h"
#include "picture/PngReader.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"
#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

class OutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<Rgb> pixels;
    for (int i = 0; i < 64 * 48; ++i) pixels.push_back(Rgb{std::uint8_t(i), std::uint8_t(i / 3), std::uint8_t(i * 7)});
    WriteBmp(picture, 64, 48, pixels);
    WriteFile(existing, kGood);
  }
  // Only the file the test made may be in the folder: no temporary file is left over.
  void ExpectOnlyTheExistingFile() { EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.txt"}); }

  static constexpr const char* kGood = "a good file that must survive\n";
  TempDir dir;     // where the output goes
  TempDir inputs;  // the pictures, kept apart so that only the output folder is checked
  std::string picture = inputs.File("picture.bmp");
  std::string existing = dir.File("kept.txt");
};

TEST_F(OutputFile, ReplacesTheTargetOnlyWhenTheRunSucceeds) {
  // A run that fails after the output was opened (no ink in the characters).
  CliResult r = RunCli({"--chars", "  ", "-o", existing, picture});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(ReadFile(existing), kGood);
  ExpectOnlyTheExistingFile();

  // A run that succeeds replaces it and keeps its permissions (and, run by root, its owner).
  chmod(existing.c_str(), 0640);
  const bool givenAway = geteuid() == 0 && chown(existing.c_str(), 1234, 2345) == 0;
  r = RunCli({"--seed", "3", "-o", existing, picture});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(existing), RunCli({"--seed", "3", picture}).out);
  struct stat st {};
  stat(existing.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (givenAway) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }
  ExpectOnlyTheExistingFile();
}

TEST_F(OutputFile, AFailingWriteKeepsTheOldFile) {
  // The process may not write files larger than 100 bytes; the text is larger than that.
  RunSettings limited;
  limited.maxFileBytes = 100;
  const CliResult r = RunCli({"-o", existing, picture}, limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Cannot write file \"" + existing + "\". " + std::strerror(EFBIG) + "."), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(existing), kGood);
  ExpectOnlyTheExistingFile();
}

TEST_F(OutputFile, UnwritableTargetsFailWithTheReason) {
  struct Case {
    std::string target;
    std::string message;
  };
  const Case cases[] = {
      {dir.File("no/such/folder/out.txt"),
       "Cannot create file \"" + dir.File("no/such/folder/out.txt") + "\". No such file or directory."},
      {existing + "/out.txt", "Cannot create file \"" + existing + "/out.txt\". Not a directory."},
      {dir.Path(), "Cannot create file \"" + dir.Path() + "\". Is a directory."},
      {"/proc/out.txt", "Cannot create file \"/proc/out.txt\"."},
      {"/dev/full", "Cannot write file \"/dev/full\". No space left on device."},
  };
  for (const Case& c : cases) {
    const CliResult r = RunCli({"-o", c.target, picture});
    EXPECT_EQ(r.status, 1) << c.target;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(ReadFile(existing), kGood);
  ExpectOnlyTheExistingFile();
}

// Ctrl+C, a kill and a closed terminal each end a run at once, wherever it waits, and take its
// temporary file with it.
class Interrupted : public OutputFile, public ::testing::WithParamInterface<int> {
 protected:
  // Waits (at most 10 s) for the run to end, killing it if it does not; whether it ended of `signal`.
  static ::testing::AssertionResult EndsOf(int pid, int signal) {
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFSIGNALED(status) && WTERMSIG(status) == signal) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the run ended with status " << status;
      }
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return ::testing::AssertionFailure() << "the run went on after " << strsignal(signal);
  }
  // Whether the process sleeps in the kernel until a pipe it opens gets its other end.
  static bool WaitsForAPartner(int pid) {
    std::string wchan = ReadFile("/proc/" + std::to_string(pid) + "/wchan");
    return wchan.find("partner") != std::string::npos || wchan.find("fifo") != std::string::npos;
  }
};

// The picture comes through a pipe that nobody writes, so the run waits with its temporary file
// made.
TEST_P(Interrupted, AWaitForThePictureLeavesNoTemporary) {
  const std::string pipe = inputs.File("slow.bmp");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int pid = StartCli({"-o", existing, pipe});
  for (int i = 0; i < 1000 && dir.Names().size() < 2; ++i) usleep(10000);
  EXPECT_EQ(dir.Names().size(), 2u) << "no temporary file appeared";
  kill(pid, GetParam());
  EXPECT_TRUE(EndsOf(pid, GetParam()));
  EXPECT_EQ(ReadFile(existing), kGood);
  ExpectOnlyTheExistingFile();
}

// The output is a pipe that nobody reads: opening it waits for a reader, and a signal must end
// that wait too, leaving the pipe a pipe.
TEST_P(Interrupted, AWaitForTheOutputsReaderEndsAtOnce) {
  const std::string pipe = dir.File("out.fifo");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", pipe, picture}, {"--table", "-o", pipe}}) {
    const int pid = StartCli(args);
    bool waiting = false;
    for (int i = 0; i < 1000 && !(waiting = WaitsForAPartner(pid)); ++i) usleep(10000);
    EXPECT_TRUE(waiting) << "the run did not come to wait for the pipe's reader";
    kill(pid, GetParam());
    EXPECT_TRUE(EndsOf(pid, GetParam())) << args[0];
    struct stat st {};
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"kept.txt", "out.fifo"}));
  }
}

// Started with the signal ignored (nohup, a script's background job), the run does not end of
// it: it goes on when its picture comes, and writes the output.
TEST_P(Interrupted, ASignalIgnoredByTheCallerStaysIgnored) {
  const std::string pipe = inputs.File("slow.bmp");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int pid = StartCli({"--seed", "1", "-o", existing, pipe}, {GetParam()});
  // The temporary file comes before the picture is opened: the signal must find the run
  // waiting in that open, or a slow start (a sanitizer build) would see the open come later.
  bool waiting = false;
  for (int i = 0; i < 1000 && !(waiting = dir.Names().size() == 2 && WaitsForAPartner(pid)); ++i) usleep(10000);
  EXPECT_TRUE(waiting) << "the run did not come to wait for its picture";
  kill(pid, GetParam());
  // Without blocking, the pipe opens for writing only while the run is alive to read it.
  const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_GE(fd, 0) << "the run ended: " << std::strerror(errno);
  if (fd < 0) {
    // Never wait on a run that may still come to open the pipe.
    kill(pid, SIGKILL);
  } else {
    fcntl(fd, F_SETFL, 0);
    const std::string bytes = ReadFile(picture);
    // Should the run end meanwhile, the write fails rather than ending the test.
    const auto before = signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    signal(SIGPIPE, before);
    close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(existing), RunCli({"--seed", "1", picture}).out);
  ExpectOnlyTheExistingFile();
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

TEST_F(OutputFile, StandardOutputGetsNothingFromAFailedRun) {
  // Large enough to be spooled through a temporary file rather than memory.
  const std::string big = inputs.File("big.bmp");
  WriteBmp(big, 2500, 2000, std::vector<Rgb>(2500 * 2000, Rgb{10, 200, 30}));
  CliResult r = RunCli({"--chars", "@", big});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, [] {
    std::string text;
    for (int y = 0; y < 2000; ++y) text += std::string(2500, '@') + "\n";
    return text;
  }());

  r = RunCli({"--vshrink", "1", picture});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // Writing /dev/null as a device still works, and a link is followed rather than replaced.
  EXPECT_EQ(RunCli({"-o", "/dev/null", picture}).status, 0);
  const std::string link = dir.File("link.txt");
  ASSERT_EQ(symlink(existing.c_str(), link.c_str()), 0);
  ASSERT_EQ(RunCli({"--chars", "@", "-o", link, picture}).status, 0);
  struct stat st {};
  lstat(link.c_str(), &st);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(existing).substr(0, 5), "@@@@@");
}

}  // namespace
}  // namespace gw::test

namespace gw::test {
namespace {

// An image: written whole through the same replacing file, or refused with the old file kept.
TEST_F(OutputFile, AnImageIsWrittenWholeOrRefusedKeepingTheOldFile) {
  const GlyphRasteriser font;
  const std::string image = dir.File("kept.txt");
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string message;  // what standard error holds; "" for a run that writes
  };
  const std::string wide = inputs.File("wide.bmp");
  const int columns = int(kMaxPngSide / (font.Advance() * 16)) + 1;
  WriteBmp(wide, columns, 1, std::vector<Rgb>(std::size_t(columns), Rgb{0, 0, 0}));
  const Case cases[] = {
      {{"-f", "png", picture}, 0, ""},
      {{"-f", "png", "--scale", "3", picture}, 0, ""},
      {{"-f", "png", "--scale", "16", wide},
       1,
       MessageBoxText(
           ImageTooLarge(std::int64_t(columns) * font.Advance() * 16, font.LineHeight() * 16, kMaxPngSide).what())},
      {{"-f", "png", "--chars", "  ", picture}, 1, "Invalid floating point operation"},
      {{"-f", "png", "--scale", "17", picture}, 2, "--scale: 17 is out of range 1..16"},
      {{"-f", "html", "--scale", "2", picture}, 2, "--scale is for -f png only"},
  };
  for (const Case& c : cases) {
    WriteFile(image, kGood);
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), {"--seed", "5", "-o", image});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    ExpectOnlyTheExistingFile();
    if (c.status != 0) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(ReadFile(image), kGood);
      continue;
    }
    const std::string bytes = ReadFile(image);
    const TPicture png = DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const int scale = c.options.size() > 3 ? 3 : 1;
    EXPECT_EQ(png.Width(), 64 * font.Advance() * scale);
    EXPECT_EQ(png.Height(), 48 * font.LineHeight() * scale);
  }
}

}  // namespace
}  // namespace gw::test
