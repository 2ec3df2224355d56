// Every bad input, in every output format and from standard input: the tool either converts it
// (exit 0) or says why not on standard error and writes nothing (exit 1); it never dies of a
// signal, and neither the format nor the way in changes the outcome or the message.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

TEST(CliBadInput, EachFormatConvertsOrFailsCleanly) {
  for (const auto& entry : std::filesystem::directory_iterator(GLYPHWEAVE_BAD_INPUTS)) {
    const std::string file = entry.path().string();
    if (entry.path().extension() == ".md") continue;
    const CliResult first = RunCli({"--seed", "1", file});
    EXPECT_TRUE(first.status == 0 || first.status == 1) << file << " ended with " << first.status << first.err;
    if (first.status == 1) {
      EXPECT_EQ(first.out, "") << file;
      EXPECT_TRUE(first.err.starts_with("glyphweave-cli: ")) << file << ": " << first.err;
    }
    // Through standard input the content tells the kind, and every file here begins as its
    // name says: the same outcome.
    RunSettings redirected;
    redirected.stdinFile = file;
    const CliResult piped = RunCli({"--seed", "1", "-"}, redirected);
    EXPECT_EQ(piped.status, first.status) << file << " from standard input";
    EXPECT_EQ(piped.err, first.err) << file << " from standard input";
    for (const char* format : {"text", "cp1252", "ansi", "html"}) {
      const CliResult r = RunCli({"--seed", "1", "-f", format, file});
      EXPECT_EQ(r.status, first.status) << file << " as " << format;
      EXPECT_EQ(r.err, first.err) << file << " as " << format;
      if (r.status == 1) {
        EXPECT_EQ(r.out, "") << file << " as " << format;
      }
    }
  }
}

}  // namespace
}  // namespace gw::test
