// Running the built glyphweave-cli as a user would, and making the small files it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour/ColorConv.h"

namespace gw::test {

struct CliResult {
  int status = -1;  // exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

struct RunSettings {
  std::vector<std::string> env;               // NAME=VALUE added to the environment
  long maxFileBytes = -1;                     // a file-size limit for the child (its writes past it fail)
  std::string stdinFile = {};                 // standard input redirected from this file (default /dev/null)
  std::optional<std::string> stdinPipe = {};  // or these bytes through a pipe
  bool stdoutPipe = false;                    // standard output into a pipe rather than a file
};

CliResult RunCli(const std::vector<std::string>& args, const RunSettings& settings = {});

// Runs the program with a pseudo-terminal of `columns` x `rows` as its standard input, output
// and error (a size of 0 x 0: one that cannot tell its size). `out` holds everything written to
// the terminal, with the terminal's own line ends turned off.
CliResult RunCliInTerminal(const std::vector<std::string>& args, int columns, int rows,
                           const std::vector<std::string>& env = {});

// Starts the program without waiting for it (its output goes nowhere), with every signal at its
// default but `ignored`, ignored as a shell's nohup would; returns its process id.
int StartCli(const std::vector<std::string>& args, const std::vector<int>& ignored = {});

// A fresh folder, removed with its content at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> Names() const;  // the entries, sorted

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A 24-bit bottom-up BMP of `pixels`, given row by row from the top as (red, green, blue).
struct Rgb {
  std::uint8_t r, g, b;
};
void WriteBmp(const std::string& path, int width, int height, const std::vector<Rgb>& pixels);

// One of the repository's own pictures (the fuzz targets' seeds), by its path below fuzz/corpus.
std::string Seed(const std::string& relative);

}  // namespace gw::test
