// The tool's table of options against what is made from it or written beside it: the bash
// completion the build makes, and the manual page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/OptionTable.h"
#include "tests/cli/CliRunner.h"

namespace gw::test {
namespace {

using cli::Completion;
using cli::OptionRow;

// "\-\-cell\-aspect": a name as roff prints it, with its dashes as minus signs.
std::string Roff(std::string_view name) {
  std::string roff;
  for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  return roff;
}

// The line under ".TP" that names the option in the manual page.
std::string ManualHeading(const OptionRow& o) {
  const std::string shortName = o.shortName ? Roff(std::string{'-', o.shortName}) : "";
  const std::string arg(o.argument);
  if (arg.empty()) return o.shortName ? ".BR " + shortName + " \", \" " + Roff(o.longName) : ".B " + Roff(o.longName);
  if (!o.shortName) return ".BI " + Roff(o.longName) + " \" " + arg + "\"";
  return ".BI " + shortName + " \" " + arg + "\" \"\\fR, \\fP" + Roff(o.longName) + " \" " + arg;
}

TEST(OptionTable, ManualPageDescribesEveryOptionInTheTablesOrder) {
  const std::string page = ReadFile(GLYPHWEAVE_MANUAL);
  const std::size_t from = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(from, std::string::npos);
  const std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
  std::vector<std::string> headings, bodies;
  for (std::size_t at = section.find("\n.TP\n"); at != std::string::npos;) {
    const std::size_t heading = at + 5, next = section.find("\n.TP\n", heading);
    const std::size_t body = section.find('\n', heading);
    headings.push_back(section.substr(heading, body - heading));
    bodies.push_back(section.substr(body, next - body));
    at = next;
  }
  std::vector<std::string> wanted;
  for (const OptionRow& o : cli::Options()) wanted.push_back(ManualHeading(o));
  ASSERT_EQ(headings, wanted);
  // A range that --help shows, the page shows in words.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const OptionRow& o = cli::Options()[i];
    if (o.help.find("{range}") == std::string_view::npos) continue;
    const std::string min = std::to_string(o.range.min), max = std::to_string(o.range.max);
    const std::string words = min + (o.range.max == o.range.min + 1 ? " or " : " to ") + max;
    EXPECT_NE(bodies[i].find(words), std::string::npos) << o.longName << " wants \"" << words << "\":" << bodies[i];
  }
}

// Asks the completion, as bash asks it, for the last of each line of words, all in one shell
// whose working folder is `dir`; gives the replies, each joined by spaces.
std::vector<std::string> Complete(const std::vector<std::vector<std::string>>& queries, const TempDir& dir) {
  std::string script = "source '" GLYPHWEAVE_COMPLETION "'\ncd '" + dir.Path() + "'\n";
  for (const std::vector<std::string>& words : queries) {
    script += "COMP_WORDS=(";
    for (const std::string& w : words) script += " '" + w + "'";
    script += " ); COMP_CWORD=" + std::to_string(words.size() - 1) +
              "; COMPREPLY=(); _glyphweave_cli; echo \"${COMPREPLY[*]}\"\n";
  }
  // Beside, not in, the folder whose files are offered.
  const TempDir work;
  WriteFile(work.File("ask.sh"), script);
  EXPECT_EQ(std::system(("bash '" + work.File("ask.sh") + "' > '" + work.File("replies") + "'").c_str()), 0);
  std::vector<std::string> replies;
  std::istringstream lines(ReadFile(work.File("replies")));
  for (std::string line; std::getline(lines, line);) replies.push_back(line);
  return replies;
}

bool HasWord(const std::string& reply, const std::string& word) {
  return (" " + reply + " ").find(" " + word + " ") != std::string::npos;
}

TEST(OptionTable, CompletionOffersEveryOptionAndWhatFollowsIt) {
  TempDir dir;
  WriteFile(dir.File("photo.jpg"), "");
  WriteFile(dir.File("notes.txt"), "");
  struct Query {
    std::vector<std::string> words;
    std::vector<std::string> has;  // words the reply must hold
    bool exactly;                  // and no others
  };
  std::vector<Query> queries;
  for (const OptionRow& o : cli::Options()) {
    const std::string name(o.longName);
    queries.push_back({{"glyphweave-cli", name}, {name}, false});
    if (o.shortName) queries.push_back({{"glyphweave-cli", {'-', o.shortName}}, {{'-', o.shortName}}, true});
    std::vector<std::string> after;
    bool exactly = true;
    switch (o.argument.empty() ? Completion::kOwnValue : o.completion) {
      case Completion::kOwnValue:
        // A switch is followed by a picture; a value of the user's own by nothing offered.
        if (o.argument.empty()) after = {"photo.jpg"};
        break;
      case Completion::kFile:
        after = {"notes.txt", "photo.jpg"};
        break;
      case Completion::kWords:
        for (const cli::OptionWord& w : o.words) after.push_back(std::string(w.word));
        break;
      case Completion::kFontFamily:
        continue;  // what fontconfig has installed, asked below
    }
    queries.push_back({{"glyphweave-cli", name, ""}, after, exactly});
  }
  queries.push_back({{"glyphweave-cli", "--font", "Liberation"}, {"Liberation\\ Mono"}, false});
  std::vector<std::vector<std::string>> asked;
  for (const Query& q : queries) asked.push_back(q.words);
  const std::vector<std::string> replies = Complete(asked, dir);
  ASSERT_EQ(replies.size(), queries.size());
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const std::string shown = ::testing::PrintToString(queries[i].words) + " gave '" + replies[i] + "'";
    for (const std::string& word : queries[i].has) EXPECT_TRUE(HasWord(replies[i], word)) << shown;
    if (queries[i].exactly) {
      std::vector<std::string> got;
      std::istringstream words(replies[i]);
      for (std::string w; words >> w;) got.push_back(w);
      EXPECT_EQ(got.size(), queries[i].has.size()) << shown;
    }
  }
}

}  // namespace
}  // namespace gw::test
