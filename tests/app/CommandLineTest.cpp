// The desktop program's command line, read before any window exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "cli/OptionTable.h"

namespace gw {
namespace {

using Action = StartLine::Action;

// One row of the table below: args go through ReadStartLine, and action, picture and problem must
// equal what comes back.
struct LineCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  std::vector<std::string> args;
  Action action;
  std::string picture;  // "" for none
  std::string problem;  // "" for none
};

class StartLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(StartLineTest, ReadsWhatTheUserMeant) {
  const LineCase& c = GetParam();
  const StartLine line = ReadStartLine(c.args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.picture.value_or(""), c.picture);
  // The line above cannot tell a missing picture from one with an empty name, since value_or turns
  // both into "". This one can: for "help" the optional itself must be empty.
  EXPECT_EQ(line.picture.has_value(), !c.picture.empty());
  EXPECT_EQ(line.problem, c.problem);
}

// The order of the arguments matters in several rows: of --version and --help the first wins, yet
// --help after two pictures still beats their usage error, and after -- it is a picture's name. In
// "qtOptionWithValue", fusion must be taken as the value of -style; counted as a picture, it would
// make a.bmp one too many.
INSTANTIATE_TEST_SUITE_P(
    Lines, StartLineTest,
    testing::Values(LineCase{"nothing", {}, Action::kRun, "", ""},
                    LineCase{"picture", {"photo.jpg"}, Action::kRun, "photo.jpg", ""},
                    LineCase{"spaces", {"my photos/a b.png"}, Action::kRun, "my photos/a b.png", ""},
                    LineCase{"help", {"--help"}, Action::kHelp, "", ""},
                    LineCase{"shortHelp", {"-h"}, Action::kHelp, "", ""},
                    LineCase{"version", {"--version"}, Action::kVersion, "", ""},
                    LineCase{"helpWithPicture", {"a.bmp", "--help"}, Action::kHelp, "", ""},
                    LineCase{"firstOfHelpAndVersion", {"--version", "--help"}, Action::kVersion, "", ""},
                    LineCase{"helpBeatsTwoPictures", {"a.bmp", "b.bmp", "--help"}, Action::kHelp, "", ""},
                    LineCase{"loneDashIsAName", {"-"}, Action::kRun, "-", ""},
                    LineCase{"dashedNameAfterEnd", {"--", "-odd.bmp"}, Action::kRun, "-odd.bmp", ""},
                    LineCase{"helpAfterEndIsAName", {"--", "--help"}, Action::kRun, "--help", ""},
                    LineCase{"qtOptionWithValue", {"-style", "fusion", "a.bmp"}, Action::kRun, "a.bmp", ""},
                    LineCase{"qtOptionTwoDashes", {"--platform=xcb", "a.bmp"}, Action::kRun, "a.bmp", ""},
                    LineCase{"sessionRestore", {"-session", "10abc", "a.bmp"}, Action::kRun, "a.bmp", ""},
                    LineCase{"qtFlag", {"-reverse"}, Action::kRun, "", ""},
                    LineCase{"unknown", {"--frobnicate"}, Action::kUsageError, "", "unknown option '--frobnicate'"},
                    LineCase{"unknownShort", {"a.bmp", "-x"}, Action::kUsageError, "", "unknown option '-x'"},
                    LineCase{
                        "qtOptionWithoutValue", {"-style"}, Action::kUsageError, "", "option '-style' needs a value"},
                    LineCase{"twoPictures",
                             {"a.bmp", "b.bmp"},
                             Action::kUsageError,
                             "",
                             "one picture at a time ('b.bmp' is one too many)"}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// An option the window takes from the tool's table is described there as in the tool's --help.
TEST(StartUsageText, DescribesEveryOptionTheWindowTakes) {
  const std::string text = StartUsageText();
  // Counts the options compared, so that a table with none marked for the window fails instead of
  // passing unchecked.
  int shared = 0;
  for (const cli::OptionRow& option : cli::Options())
    if (option.window) {
      ++shared;
      // The option's help is sought as one unbroken piece, so its spacing and line breaks must
      // match too, not just its words.
      EXPECT_NE(text.find(cli::HelpLines(option)), std::string::npos) << option.longName;
    }
  EXPECT_GT(shared, 0);
  // The spaces around -- are part of the search: they find its own entry, which the start of a
  // long option such as --help would not match.
  for (const char* word : {"PICTURE", "      --  "}) EXPECT_NE(text.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace gw
