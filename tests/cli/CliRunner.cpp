#include "tests/cli/CliRunner.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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
    for (auto& a : store_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
  }
  char* operator[](std::size_t i) const { return pointers_[i]; }
  char* const* data() const { return pointers_.data(); }

 private:
  std::vector<std::string> store_;
  std::vector<char*> pointers_;
};

std::string Slurp(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buf[65536];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  close(fd);
  return text;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const RunSettings& settings) {
  const int outFd = TempFileFd();
  const int errFd = TempFileFd();
  ArgVector argv(args);

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    for (const auto& e : settings.env) putenv(const_cast<char*>(e.c_str()));
    if (settings.maxFileBytes >= 0) {
      // Past the limit a write fails with EFBIG instead of ending the process.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{rlim_t(settings.maxFileBytes), rlim_t(settings.maxFileBytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  CliResult result;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = Slurp(outFd);
  result.err = Slurp(errFd);
  return result;
}

int StartCli(const std::vector<std::string>& args) {
  ArgVector argv(args);
  const pid_t pid = fork();
  if (pid == 0) {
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
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void WriteBmp(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) / 4 * 4;
  const std::uint32_t dataBytes = rowBytes * std::uint32_t(height);
  std::string f;
  auto u16 = [&](std::uint32_t v) { f += char(v & 0xFF), f += char((v >> 8) & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  f += "BM";
  u32(54 + dataBytes), u32(0), u32(54);
  u32(40), u32(std::uint32_t(width)), u32(std::uint32_t(height)), u16(1), u16(24);
  u32(0), u32(dataBytes), u32(2835), u32(2835), u32(0), u32(0);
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
