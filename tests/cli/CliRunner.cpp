/*
 * Runs the command line tool as a child process and hands its exit status and output to the tests,
 * with helpers for temporary directories, files and small bitmaps. RunCli and RunCliInTerminal
 * wait for the tool to end, while StartCli returns its process id at once and leaves the waiting
 * to the caller. All three build the argument array before forking, and the child exits with 127
 * if the tool cannot be started. RunCli collects output in temporary files, so a tool that writes
 * a lot never blocks on a full pipe unless a pipe was asked for.
 */
#include "tests/cli/CliRunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace gw::test {

namespace {

// The name is removed at once, but the file lives until its last descriptor is closed, so nothing
// is left behind. The caller owns the descriptor; Slurp closes it.
int TempFileFd() {
  char name[] = "/tmp/gw-cli-test-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  unlink(name);
  return fd;
}

// The tool's path and the arguments, as execv wants them.
class ArgVector {
 public:
  explicit ArgVector(const std::vector<std::string>& args) : store_{GLYPHWEAVE_CLI} {
    store_.insert(store_.end(), args.begin(), args.end());
    // Pointers are taken only after store_ is complete, since growing the vector could move the
    // strings. The null added last marks the end for execv.
    for (auto& a : store_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
  }
  char* operator[](std::size_t i) const { return pointers_[i]; }
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> store_;
  std::vector<char*> pointers_;
};

// The child wrote through a copy of this descriptor and both share one file position, which now
// stands at the end; hence the seek. The descriptor is closed here, so it can be read only once.
std::string Slurp(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  close(fd);
  return text;
}

}  // namespace

// Status is the tool's exit code, or -1 if a signal ended it.
CliResult RunCli(const std::vector<std::string>& args, const RunSettings& settings) {
  const int outFd = TempFileFd();
  const int errFd = TempFileFd();
  ArgVector argv(args);
  // -1 marks a pipe that was not asked for; the closing loop in the child skips it.
  int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
  if (settings.stdinPipe && pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
  if (settings.stdoutPipe && pipe(outPipe) != 0) throw std::runtime_error("pipe failed");

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(settings.stdoutPipe ? outPipe[1] : outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    if (settings.stdinPipe) {
      dup2(inPipe[0], STDIN_FILENO);
    } else {
      // Without a file the tool reads an immediate end of input instead of the test runner's own
      // standard input.
      const int in = open(settings.stdinFile.empty() ? "/dev/null" : settings.stdinFile.c_str(), O_RDONLY);
      dup2(in, STDIN_FILENO);
    }
    // The copies on the standard descriptors stay open. If the child kept the write end of its own
    // input pipe, it would never see the end of its input.
    for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
      if (fd >= 0) close(fd);
    for (const auto& e : settings.env) putenv(const_cast<char*>(e.c_str()));
    if (settings.maxFileBytes >= 0) {
      // Past the limit a write fails with EFBIG instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      // The limit holds for each file the tool writes, including the temporary files behind
      // standard output and standard error.
      rlimit limit{rlim_t(settings.maxFileBytes), rlim_t(settings.maxFileBytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output inherited
    // from the test process.
    _exit(127);
  }
  CliResult result;
  // The pipes are served while the program runs: a writer process feeds standard input, and
  // standard output is copied into the file the result is read from.
  if (settings.stdinPipe) {
    close(inPipe[0]);
    if (fork() == 0) {
      // A tool may stop reading early. The write then fails with EPIPE and ends the loop, instead
      // of a signal killing the writer.
      signal(SIGPIPE, SIG_IGN);
      const std::string& bytes = *settings.stdinPipe;
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(inPipe[1], bytes.data() + at, bytes.size() - at);
        if (n <= 0) break;
        at += std::size_t(n);
      }
      _exit(0);
    }
    // The tool sees the end of its input only when every write end is closed, so the parent gives
    // up its copy and the writer's goes when it exits.
    close(inPipe[1]);
  }
  if (settings.stdoutPipe) {
    // Otherwise the read below would wait forever for a writer that is this process itself.
    close(outPipe[1]);
    char buf[65536];
    for (ssize_t n; (n = read(outPipe[0], buf, sizeof buf)) > 0;)
      if (write(outFd, buf, std::size_t(n)) != n) break;
    close(outPipe[0]);
  }
  int wstatus = 0;
  // Waits for the tool by its id, so a writer that finishes first is not mistaken for it; the
  // writer is collected afterwards.
  waitpid(pid, &wstatus, 0);
  if (settings.stdinPipe) wait(nullptr);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = Slurp(outFd);
  result.err = Slurp(errFd);
  return result;
}

CliResult RunCliInTerminal(const std::vector<std::string>& args, int columns, int rows,
                           const std::vector<std::string>& env) {
  ArgVector argv(args);
  termios raw{};
  // Raw mode passes the bytes through unchanged; a usual terminal setting would turn each "\n"
  // into "\r\n".
  cfmakeraw(&raw);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, &raw, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    // An inherited COLUMNS could contradict the window size given here. A test that wants it
    // passes it in env, which is applied afterwards.
    unsetenv("COLUMNS");
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    execv(argv[0], argv.data());
    _exit(127);
  }
  CliResult result;
  char buf[65536];
  // Reading ends with EIO once the program has ended and the terminal has no other user.
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) result.out.append(buf, std::size_t(n));
  close(master);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return result;
}

// The caller has to wait for the returned process. Its output goes to /dev/null, so only its
// status can be checked.
int StartCli(const std::vector<std::string>& args, const std::vector<int>& ignored) {
  ArgVector argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
    // The child starts as from a plain shell whatever this process was started with (nohup, a
    // script's background job): every signal at its default and none blocked, then `ignored`.
    for (int s = 1; s < NSIG; ++s)
      if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int s : ignored) signal(s, SIG_IGN);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

TempDir::TempDir() {
  char name[] = "/tmp/gw-cli-dir-XXXXXX";
  if (!mkdtemp(name)) throw std::runtime_error("mkdtemp failed");
  path_ = name;
}

TempDir::~TempDir() {
  const std::string command = "rm -rf '" + path_ + "'";
  [[maybe_unused]] const int ignored = std::system(command.c_str());
}

// Sorted because readdir promises no order. Hidden files are listed too, and a directory that
// cannot be opened gives an empty list.
std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path_.c_str())) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A fixture that cannot be read must not pass for an empty file: the test would go on and
  // fail far from the cause, or pass for the wrong reason.
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Writes an uncompressed 24-bit bitmap. Pixels are given row by row from the top and must number
// at least width times height.
void WriteBmp(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes (15 + 3) /
  // 4 * 4 = 16.
  const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t dataBytes = rowBytes * std::uint32_t(height);
  std::string f;
  auto u16 = [&](std::uint32_t v) { f += char(v & 0xFF), f += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  f += "BM";
  // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
  // pixel data.
  u32(54 + dataBytes), u32(0), u32(54);
  u32(40), u32(std::uint32_t(width)), u32(std::uint32_t(height)), u16(1), u16(24);
  u32(0), u32(dataBytes), u32(2835), u32(2835), u32(0), u32(0);
  // A positive height means that the bottom row is stored first.
  for (int y = height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const Rgb& p = pixels[std::size_t(y * width + x)];
      row += char(p.b), row += char(p.g), row += char(p.r);
    }
    row.resize(rowBytes, '\0');
    f += row;
  }
  WriteFile(path, f);
}

std::string Seed(const std::string& relative) { return std::string(GLYPHWEAVE_SEEDS) + "/" + relative; }

}  // namespace gw::test
