// The progress bar on standard error: drawn in place on a terminal and erased at the end, by an
// interrupt too; never in a pipe, never among art written to the same terminal, never with -q.
// The tool's run is called in a child process with no delay before the bar, so even a tiny
// picture shows one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "cli/Tool.h"
#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

constexpr std::string_view kErase = "\r\033[K";

enum class ErrorStream { kTerminal, kPipe };

struct Child {
  pid_t pid = -1;
  int reader = -1;  // the terminal's master side, or the pipe's reading end
};

// Runs the tool with `args` in a child whose standard error is `stream` (with standard output
// the same terminal when `artToTerminal`), and standard input `input` (-1: /dev/null).
Child StartTool(const std::vector<std::string>& args, ErrorStream stream, bool artToTerminal = false, int input = -1) {
  int reader = -1;
  int writer = -1;
  if (stream == ErrorStream::kTerminal) {
    winsize size{};
    size.ws_col = 60;
    size.ws_row = 20;
    // Raw: what the tool writes is read back as it is, line ends unchanged.
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&reader, &writer, nullptr, &raw, &size) != 0) throw std::runtime_error("openpty failed");
  } else {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    reader = ends[0];
    writer = ends[1];
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(reader);
    dup2(input >= 0 ? input : open("/dev/null", O_RDONLY), STDIN_FILENO);
    dup2(writer, STDERR_FILENO);
    dup2(artToTerminal ? writer : open("/dev/null", O_WRONLY), STDOUT_FILENO);
    close(writer);
    int status = 1;
    try {
      status = cli::RunTool(cli::ParseCommandLine(args), std::chrono::milliseconds(0));
    } catch (const std::exception&) {
    }
    _exit(status);
  }
  close(writer);
  return {pid, reader};
}

// Everything the child writes, up to its end (a terminal's master reads EIO then); its status,
// or the signal that ended it, negated.
std::string ReadToEnd(const Child& child, int* status) {
  std::string bytes;
  char buf[4096];
  for (ssize_t n; (n = read(child.reader, buf, sizeof buf)) > 0;) bytes.append(buf, std::size_t(n));
  close(child.reader);
  int wstatus = 0;
  waitpid(child.pid, &wstatus, 0);
  *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : WIFSIGNALED(wstatus) ? -WTERMSIG(wstatus) : 1000;
  return bytes;
}

std::vector<Rgb> Gradient(int width, int height) {
  std::vector<Rgb> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back({std::uint8_t(x * 4), std::uint8_t(y * 4), 128});
  return pixels;
}

TEST(ProgressTest, ShownOnlyOnATerminalThatTheArtDoesNotGoTo) {
  TempDir dir;
  const std::string picture = dir.File("p.bmp");
  WriteBmp(picture, 60, 40, Gradient(60, 40));
  struct Case {
    const char* name;
    ErrorStream stream;
    bool toFile;
    bool quiet;
    bool shown;
  } cases[] = {
      {"terminal, art to a file", ErrorStream::kTerminal, true, false, true},
      {"terminal, -q", ErrorStream::kTerminal, true, true, false},
      {"pipe", ErrorStream::kPipe, true, false, false},
      {"terminal that the art goes to", ErrorStream::kTerminal, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = dir.File("art.txt");
    // No percent sign among the characters, so that art on the terminal cannot pass for a bar.
    std::vector<std::string> args{"--width", "40", "--chars", " .:-=+*#", picture};
    if (c.toFile) args.insert(args.begin(), {"-o", output});
    if (c.quiet) args.insert(args.begin(), "-q");
    int status = 0;
    const std::string err = ReadToEnd(StartTool(args, c.stream, !c.toFile), &status);
    EXPECT_EQ(status, 0);
    if (c.shown) {
      // Drawn at least once, in place, within the terminal's width, and the line left empty.
      const auto first = err.find("\r[");
      ASSERT_NE(first, std::string::npos) << err;
      ASSERT_TRUE(err.ends_with(kErase)) << err;
      for (std::size_t at = first; at < err.size() - kErase.size();) {
        const std::size_t next = err.find('\r', at + 1);
        EXPECT_LT(next - at - 1, 60u) << err;
        at = next;
      }
      EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find('%'), std::string::npos) << err;
      EXPECT_EQ(err.find(kErase), std::string::npos) << err;
    }
    if (c.toFile) {
      EXPECT_NE(ReadFile(output).find('#'), std::string::npos);
    }
  }
}

TEST(ProgressTest, AMessageDuringTheRunTakesALineOfItsOwn) {
  // A PNG named .jpg: the run says so on standard error, with the bar already drawn.
  TempDir dir;
  WriteFile(dir.File("p.jpg"), ReadFile(std::string(GLYPHWEAVE_PNG_FIXTURES) + "/rgb8.png"));
  int status = 0;
  const std::string err =
      ReadToEnd(StartTool({"-o", dir.File("art.txt"), dir.File("p.jpg")}, ErrorStream::kTerminal), &status);
  EXPECT_EQ(status, 0);
  const auto note = err.find("glyphweave-cli: note:");
  ASSERT_NE(note, std::string::npos) << err;
  ASSERT_GE(note, kErase.size());
  EXPECT_EQ(err.substr(note - kErase.size(), kErase.size()), kErase) << err;
  const std::string lineEnd = "it is read as PNG\n";
  const auto after = err.find(lineEnd, note);
  ASSERT_NE(after, std::string::npos) << err;
  // The bar comes back only at its next redraw, which a short run may end before; either way
  // the line is left clean.
  const std::string rest = err.substr(after + lineEnd.size());
  EXPECT_TRUE(rest.empty() || rest.ends_with(kErase)) << err;
}

TEST(ProgressTest, AnInterruptLeavesTheLineErased) {
  // The picture comes through a pipe that is held open: the run waits, its bar drawn, until the
  // interrupt ends it.
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  TempDir dir;
  const Child child = StartTool({"-o", dir.File("art.txt"), "-"}, ErrorStream::kTerminal, false, input[0]);
  close(input[0]);
  std::string seen;
  char buf[256];
  while (seen.find('%') == std::string::npos) {
    const ssize_t n = read(child.reader, buf, sizeof buf);
    ASSERT_GT(n, 0);
    seen.append(buf, std::size_t(n));
  }
  kill(child.pid, SIGINT);
  int status = 0;
  seen += ReadToEnd(child, &status);
  close(input[1]);
  EXPECT_EQ(status, -SIGINT);
  EXPECT_TRUE(seen.ends_with(kErase)) << seen;
  EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace gw::test
