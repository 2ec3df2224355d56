// Undo and redo of the pane's edits: scripts of edits, undos and redos, each step checked
// through the saved bytes, then the colours and the selection that an undo puts back.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "text/TextHistory.h"
#include "text/TextModel.h"

namespace gw {
namespace {

using Kind = TextHistory::Kind;

// The text as saved: every line break as CR LF, nothing after the last line.
std::string Saved(const TextModel& model) {
  // Line breaks go before each line but the first, so a trailing empty line still shows as a final
  // CR LF. That is why one AppendLine("abc") is expected as "abc\r\n" in the scripts: the model is
  // then left with an empty line after it.
  std::string out;
  for (std::int64_t y = 0; y < model.LineCount(); ++y) {
    if (y) out += "\r\n";
    out.append(model.LineText(y));
  }
  return out;
}

// One step of a script together with what must hold after it. Ops run in order on the same model
// and history, so positions refer to the text as the op before left it.
struct Op {
  enum What { kEdit, kUndo, kRedo, kSeal } what;
  // The range is half open and counts CR and LF as one position each. With "abc", "def", the range
  // 1 to 6 takes b, c, CR, LF and d, so putting "Z" there leaves "aZef".
  std::int64_t start = 0;
  std::int64_t end = 0;
  // A lone LF in here becomes a whole line break in the model. Pasting "1\n2" at 4 puts 1 at 4, CR
  // at 5, LF at 6 and 2 at 7, which is why the typing that follows the paste starts at 8.
  std::string bytes;
  Kind kind = Kind::kOther;
  std::string saved;  // the text after the op
  // Compared for kUndo and kRedo only; an edit leaves it at its default.
  bool done = true;   // what Undo or Redo returns
};

// Typing at a caret is a replacement of the empty range at `at`; typing over a selection needs
// Edit with Kind::kTyping.
Op Type(std::int64_t at, std::string bytes, std::string saved) {
  return {Op::kEdit, at, at, std::move(bytes), Kind::kTyping, std::move(saved)};
}
// The kind is given apart from the range because the range alone does not settle what joins into
// one step: two removals of 1 to 2 are one step when both are Delete, but two when the first is
// Backspace.
Op Edit(std::int64_t start, std::int64_t end, std::string bytes, Kind kind, std::string saved) {
  return {Op::kEdit, start, end, std::move(bytes), kind, std::move(saved)};
}
// With `done` false the op is expected to find nothing to undo, and `saved` then repeats the text
// before it, so that a refused undo is also shown to change nothing.
Op Undo(std::string saved, bool done = true) { return {Op::kUndo, 0, 0, {}, Kind::kOther, std::move(saved), done}; }
Op Redo(std::string saved, bool done = true) { return {Op::kRedo, 0, 0, {}, Kind::kOther, std::move(saved), done}; }
// Its empty `saved` is a filler: the test goes on to the next op without comparing it.
Op Seal() { return {Op::kSeal, 0, 0, {}, Kind::kOther, {}}; }

struct Script {
  const char* name;
  std::vector<std::string> lines;  // appended, as a conversion leaves them
  std::vector<Op> ops;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Script. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Script& s, std::ostream* os) { *os << '"' << s.name << '"'; }

// In a run of Backspace each range ends where the one before began: 3 to 4, then 2 to 3.
const Kind kBack = Kind::kDeleteBackward;
// In a run of Delete the start stays put, since the text behind moves up: 1 to 2 twice on "abcd"
// takes b, then c.
const Kind kForward = Kind::kDeleteForward;
const Kind kOther = Kind::kOther;

// Positions of "abc", "def": a 0, b 1, c 2, CR 3, LF 4, d 5, e 6, f 7, CR 8, LF 9, end 10.
const Script kScripts[] = {
    {"a run of typing is one step",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Type(4, "y", "abcxy\r\n"), Type(5, "z", "abcxyz\r\n"), Undo("abc\r\n"),
      Undo("abc\r\n", false), Redo("abcxyz\r\n"), Redo("abcxyz\r\n", false)}},
    {"typing after the caret moved is a step of its own",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Seal(), Type(4, "y", "abcxy\r\n"), Undo("abcx\r\n"), Undo("abc\r\n")}},
    {"typing elsewhere is a step of its own",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Type(0, "y", "yabcx\r\n"), Undo("abcx\r\n"), Undo("abc\r\n")}},
    {"typing further on is a step of its own",
     {"abc", "def"},
     {Type(1, "x", "axbc\r\ndef\r\n"), Type(7, "y", "axbc\r\ndyef\r\n"), Undo("axbc\r\ndef\r\n"),
      Undo("abc\r\ndef\r\n")}},
    {"typing over a selection keeps the selected text in its step",
     {"abc", "def"},
     {Edit(1, 6, "Z", Kind::kTyping, "aZef\r\n"), Type(2, "Y", "aZYef\r\n"), Undo("abc\r\ndef\r\n"),
      Redo("aZYef\r\n")}},
    {"a run of Backspace is one step",
     {"abcd"},
     {Edit(3, 4, "", kBack, "abc\r\n"), Edit(2, 3, "", kBack, "ab\r\n"), Undo("abcd\r\n"), Redo("ab\r\n"),
      Undo("abcd\r\n")}},
    {"a run of Delete is one step",
     {"abcd"},
     {Edit(1, 2, "", kForward, "acd\r\n"), Edit(1, 2, "", kForward, "ad\r\n"), Undo("abcd\r\n"), Redo("ad\r\n")}},
    {"Backspace then Delete are two steps",
     {"abcd"},
     {Edit(1, 2, "", kBack, "acd\r\n"), Edit(1, 2, "", kForward, "ad\r\n"), Undo("acd\r\n"), Undo("abcd\r\n")}},
    {"Backspace over a line break and back across the line above",
     {"abc", "def"},
     {Edit(3, 5, "", kBack, "abcdef\r\n"), Edit(2, 3, "", kBack, "abdef\r\n"), Undo("abc\r\ndef\r\n"),
      Redo("abdef\r\n")}},
    {"a range between CR and LF is undone whole",
     {"abc", "def"},
     {Edit(4, 5, "", kOther, "abcdef\r\n"), Undo("abc\r\ndef\r\n"), Redo("abcdef\r\n")}},
    {"a paste is a step of its own, also after typing",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Edit(4, 4, "1\n2", kOther, "abcx1\r\n2\r\n"), Type(8, "y", "abcx1\r\n2y\r\n"),
      Undo("abcx1\r\n2\r\n"), Undo("abcx\r\n"), Undo("abc\r\n"), Redo("abcx\r\n"), Redo("abcx1\r\n2\r\n")}},
    {"a cut of several lines comes back",
     {"ab", "cd", "ef"},
     {Edit(1, 9, "", kOther, "af\r\n"), Undo("ab\r\ncd\r\nef\r\n"), Redo("af\r\n"), Undo("ab\r\ncd\r\nef\r\n")}},
    {"an edit drops what was undone",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Undo("abc\r\n"), Type(0, "y", "yabc\r\n"), Redo("yabc\r\n", false), Undo("abc\r\n"),
      Undo("abc\r\n", false)}},
    {"an edit that changes nothing keeps what was undone",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Undo("abc\r\n"), Edit(0, 0, "", kBack, "abc\r\n"), Redo("abcx\r\n")}},
    {"typing after an undo is a step of its own",
     {"abc"},
     {Type(3, "x", "abcx\r\n"), Seal(), Type(4, "y", "abcxy\r\n"), Undo("abcx\r\n"), Type(4, "z", "abcxz\r\n"),
      Undo("abcx\r\n"), Undo("abc\r\n")}},
    {"everything deleted and typed anew",
     {"ab", "cd"},
     {Edit(0, 8, "q", Kind::kTyping, "q"), Type(1, "r", "qr"), Undo("ab\r\ncd\r\n"), Redo("qr")}},
};

class TextHistoryScripts : public testing::TestWithParam<Script> {};

TEST_P(TextHistoryScripts, EachOpLeavesTheText) {
  const Script& s = GetParam();
  TextModel model;
  // These lines go straight into the model, not through the history, so they are no step: undoing
  // past a script's first edit must return false.
  for (const std::string& line : s.lines) model.AppendLine(line);
  TextHistory history;
  for (std::size_t i = 0; i < s.ops.size(); ++i) {
    const Op& op = s.ops[i];
    switch (op.what) {
      case Op::kEdit:
        history.Replace(model, op.start, op.end, op.bytes, op.kind);
        break;
      case Op::kUndo:
        EXPECT_EQ(history.Undo(model), op.done) << "op " << i;
        break;
      case Op::kRedo:
        EXPECT_EQ(history.Redo(model), op.done) << "op " << i;
        break;
      case Op::kSeal:
        history.Seal();
        // Continues the loop over the ops, not just the switch, and so passes over the comparison
        // below.
        continue;
    }
    // Reached after a refused undo or redo as well. The op's index is printed because a script may
    // expect the same text at several steps.
    EXPECT_EQ(Saved(model), op.saved) << "op " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TextHistoryScripts, testing::ValuesIn(kScripts),
                         [](const testing::TestParamInfo<Script>& info) {
                           // GoogleTest accepts no spaces or punctuation in a test's name and
                           // wants each name once in the suite, so two scripts must differ in more
                           // than those: "a run of Delete is one step" becomes
                           // "arunofDeleteisonestep".
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// One entry per character in reading order. Line breaks and empty lines add none, so the same
// colours split into other lines would compare equal; the text has to be checked beside it.
std::vector<TColor> ColoursOf(const TextModel& model) {
  std::vector<TColor> out;
  for (std::int64_t y = 0; y < model.LineCount(); ++y)
    for (std::int64_t x = 0; x < std::int64_t(model.LineText(y).size()); ++x) out.push_back(model.ColourAt(y, x));
  return out;
}

// Coloured art cut in part, by Delete and by Backspace runs, comes back in its own colours.
TEST(TextHistory, UndoneEditsGiveBackTheirColours) {
  TextModel model;
  const std::vector<TColor> first = {MakeColor(1, 2, 3), MakeColor(200, 0, 9), 0, MakeColor(7, 7, 7)};
  const std::vector<TColor> second = {0, 0, 0, 0};
  const std::vector<TColor> third = {MakeColor(9, 8, 7), 0, MakeColor(255, 255, 255), MakeColor(0, 0, 255)};
  model.AppendLine("abcd", first.data());
  model.AppendLine("efgh", second.data());
  model.AppendLine("ijkl", third.data());
  const std::string text = Saved(model);
  const std::vector<TColor> colours = ColoursOf(model);
  // Three lines of four characters; the empty last line adds nothing. It makes sure the later
  // comparisons have colours to compare.
  ASSERT_EQ(colours.size(), 12u);

  TextHistory history;
  // Each line takes six positions with its break, so k is at 12 + 2 = 14. The range runs from c
  // through the whole middle line to j.
  history.Replace(model, 2, 14, "Z", Kind::kOther);  // "ab" + "Z" + "kl"
  history.Replace(model, 3, 4, "", Kind::kDeleteForward);
  history.Replace(model, 3, 4, "", Kind::kDeleteForward);
  history.Replace(model, 1, 2, "", Kind::kDeleteBackward);
  history.Replace(model, 0, 1, "", Kind::kDeleteBackward);
  EXPECT_EQ(Saved(model), "Z\r\n");
  // Two undos are enough for four removals: the first brings back the Backspace run (b, then a),
  // the second the Delete run (k, then l).
  ASSERT_TRUE(history.Undo(model));
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(Saved(model), "abZkl\r\n");
  EXPECT_EQ(model.ColourAt(0, 4), third[3]);
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(Saved(model), text);
  EXPECT_EQ(ColoursOf(model), colours);
  // Done again and undone again: the colours of the text taken out travel with it each time.
  ASSERT_TRUE(history.Redo(model));
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(ColoursOf(model), colours);
}

// The selection before a step comes back with its undo; a redo leaves the caret after the text.
TEST(TextHistory, UndoPutsBackTheSelectionAndRedoTheCaret) {
  // The selection is made backwards, anchor 4 and caret 1, so the undo has to give back its
  // direction and not just its extent.
  TextModel model;
  model.AppendLine("abcdef");
  model.SetSelection(4, 1);
  TextHistory history;
  // The result is the position after the inserted text: 1 + 2 = 3.
  EXPECT_EQ(history.Replace(model, 1, 4, "XY", Kind::kOther), 3);
  EXPECT_EQ(model.Caret(), 3);
  EXPECT_EQ(model.SelLength(), 0);
  ASSERT_TRUE(history.Undo(model));
  EXPECT_EQ(model.Anchor(), 4);
  EXPECT_EQ(model.Caret(), 1);
  ASSERT_TRUE(history.Redo(model));
  EXPECT_EQ(model.Anchor(), 3);
  EXPECT_EQ(model.Caret(), 3);
}

// A cleared history has nothing to undo or redo, and the text stays as it is.
TEST(TextHistory, ClearForgetsEveryStep) {
  TextModel model;
  model.AppendLine("abc");
  TextHistory history;
  // The text goes from "abc" to "bc" to "zbc", and the undo returns it to "bc". One step is then
  // left to undo and one to redo, so Clear has both kinds to forget.
  history.Replace(model, 0, 1, "", Kind::kOther);
  history.Replace(model, 0, 0, "z", Kind::kOther);
  ASSERT_TRUE(history.Undo(model));
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.Undo(model));
  EXPECT_FALSE(history.Redo(model));
  EXPECT_EQ(Saved(model), "bc\r\n");
}

}  // namespace
}  // namespace gw
