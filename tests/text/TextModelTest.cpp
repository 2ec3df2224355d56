// The text pane's content without the pane: edits, positions and line breaks, colours, the
// selection. Tables of edits, each checked through the text as saved, which shows every line
// and line break at once.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "text/TextArena.h"
#include "text/TextModel.h"

namespace gw {
namespace {

// The text as saved: every line break as CR LF, nothing after the last line.
std::string Saved(const TextModel& model) {
  std::string out;
  for (std::int64_t y = 0; y < model.LineCount(); ++y) {
    if (y) out += "\r\n";
    out.append(model.LineText(y));
  }
  return out;
}

void Fill(TextModel& model, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) model.AppendLine(line);
}

struct Edit {
  const char* name;
  std::vector<std::string> lines;  // appended, as a conversion leaves them
  std::int64_t start;
  std::int64_t end;
  std::string bytes;
  std::string saved;
  std::int64_t after;  // the position Replace returns
  std::int64_t lineCount;
};

// Positions of "abc", "def": a 0, b 1, c 2, CR 3, LF 4, d 5, e 6, f 7, CR 8, LF 9, end 10.
const Edit kEdits[] = {
    {"insert inside a line", {"abc"}, 1, 1, "X", "aXbc\r\n", 2, 2},
    {"replace inside a line", {"abc"}, 0, 2, "Z", "Zc\r\n", 1, 2},
    {"delete across a line break", {"abc", "def"}, 2, 6, "", "abef\r\n", 2, 2},
    {"delete a line break whole", {"abc", "def"}, 3, 5, "", "abcdef\r\n", 3, 2},
    {"start between CR and LF takes the whole break", {"abc", "def"}, 4, 5, "", "abcdef\r\n", 3, 2},
    {"end between CR and LF takes the whole break", {"abc", "def"}, 2, 4, "", "abdef\r\n", 2, 2},
    {"CR alone is widened to the break", {"abc", "def"}, 3, 4, "", "abcdef\r\n", 3, 2},
    {"line breaks inserted", {"ab"}, 1, 1, "1\n2\n3", "a1\r\n2\r\n3b\r\n", 8, 4},
    {"a line break typed at the end of a line", {"ab"}, 2, 2, "\n", "ab\r\n\r\n", 4, 3},
    {"everything deleted", {"ab", "cd"}, 0, 8, "", "", 0, 1},
    {"range clamped to the text", {"ab"}, -5, 100, "z", "z", 1, 1},
    {"reversed range is empty", {"abc"}, 2, 1, "-", "ab-c\r\n", 3, 2},
    {"into an empty text", {}, 0, 0, "x", "x", 1, 1},
    {"text typed after the last line", {"ab"}, 4, 4, "xy", "ab\r\nxy", 6, 2},
    {"replace spanning three lines", {"ab", "cd", "ef"}, 1, 9, "\n", "a\r\nf\r\n", 3, 3},
};

// Names a case by what it does where the test's name is shown, instead of its raw bytes.
void PrintTo(const Edit& e, std::ostream* os) { *os << '"' << e.name << '"'; }

class TextModelEdits : public testing::TestWithParam<Edit> {};

TEST_P(TextModelEdits, SavedTextAndPositionAfter) {
  const Edit& e = GetParam();
  TextModel model;
  Fill(model, e.lines);
  EXPECT_EQ(model.Replace(e.start, e.end, e.bytes), e.after);
  EXPECT_EQ(Saved(model), e.saved);
  EXPECT_EQ(model.LineCount(), e.lineCount);
  EXPECT_EQ(model.Length(), std::int64_t(e.saved.size()));
}

INSTANTIATE_TEST_SUITE_P(Table, TextModelEdits, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<Edit>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

// Line starts follow every edit, including ones far above lines already measured.
TEST(TextModel, PlacesAndLineStartsFollowEdits) {
  TextModel model;
  Fill(model, {"ab", "", "cde"});
  struct Case {
    std::int64_t position;
    std::int64_t line;
    std::int64_t column;
  };
  const Case before[] = {{-1, 0, 0}, {0, 0, 0}, {2, 0, 2},  {3, 0, 3}, {4, 1, 0},
                         {6, 2, 0},  {9, 2, 3}, {11, 3, 0}, {99, 3, 0}};
  EXPECT_EQ(model.Length(), 11);
  for (const Case& c : before) {
    const TextPlace p = model.PlaceOf(c.position);
    EXPECT_EQ(p.line, c.line) << "position " << c.position;
    EXPECT_EQ(p.column, c.column) << "position " << c.position;
  }
  EXPECT_EQ(model.LineStart(3), 11);
  model.Replace(0, 0, "xyz\n");  // a new first line moves every later start by 5
  EXPECT_EQ(model.LineStart(1), 5);
  EXPECT_EQ(model.LineStart(4), 16);
  EXPECT_EQ(model.PlaceOf(11).line, 3);
  EXPECT_EQ(model.PositionOf({3, 1}), 12);
}

TEST(TextModel, ColoursTravelWithTheirCharacters) {
  TextModel model;
  Fill(model, {"abc", "def"});
  model.SetColour(1, 0, 0x0000FF);
  model.SetColour(1, 2, 0xFF0000);
  model.SetColour(0, 3, 0x00FF00);  // the line break: left alone
  model.SetColour(5, 0, 0x00FF00);  // outside the text: left alone
  EXPECT_EQ(model.LineColours(0), nullptr);

  model.Replace(3, 5, "");  // joins the lines
  EXPECT_EQ(Saved(model), "abcdef\r\n");
  const TColor joined[] = {0, 0, 0, 0x0000FF, 0, 0xFF0000};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(model.ColourAt(0, x), joined[x]) << "column " << x;

  model.Replace(3, 3, "\n");  // splits them again before "d"
  EXPECT_EQ(model.ColourAt(1, 0), TColor(0x0000FF));
  EXPECT_EQ(model.ColourAt(1, 2), TColor(0xFF0000));

  model.Replace(1, 2, "XY", 0x123456);  // new characters take the colour given
  EXPECT_EQ(model.ColourAt(0, 1), TColor(0x123456));
  EXPECT_EQ(model.ColourAt(0, 2), TColor(0x123456));
  EXPECT_EQ(model.ColourAt(0, 3), TextModel::kDefaultColour);

  model.SetRangeColour(2, 7, 0x00AA00);  // "Yc", the break, "d"
  EXPECT_EQ(model.ColourAt(0, 1), TColor(0x123456));
  EXPECT_EQ(model.ColourAt(0, 2), TColor(0x00AA00));
  EXPECT_EQ(model.ColourAt(0, 3), TColor(0x00AA00));
  EXPECT_EQ(model.ColourAt(1, 0), TColor(0x00AA00));
  EXPECT_EQ(model.ColourAt(1, 1), TextModel::kDefaultColour);
}

TEST(TextModel, SelectionIsClampedToTheTextAndFollowsDeletion) {
  TextModel model;
  Fill(model, {"abc"});
  model.SetSelection(100, -3);
  EXPECT_EQ(model.Anchor(), 5);
  EXPECT_EQ(model.Caret(), 0);
  EXPECT_EQ(model.SelStart(), 0);
  EXPECT_EQ(model.SelLength(), 5);
  model.Replace(0, 5, "");
  EXPECT_EQ(model.Anchor(), 0);
  EXPECT_EQ(model.SelLength(), 0);
}

TEST(TextModel, DisplayColumnsAndNearestColumnWithTabs) {
  TextModel model;
  Fill(model, {"a\tb", "abcd"});
  struct Case {
    std::int64_t line;
    std::int64_t column;
    std::int64_t display;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{0, 2, 8}, Case{0, 3, 9}, Case{1, 3, 3}})
    EXPECT_EQ(model.DisplayColumn(c.line, c.column), c.display) << c.line << ":" << c.column;
  // Characters 10 pixels wide: the tab covers pixels 10 to 80, its middle at 45. A pixel exactly
  // in a middle belongs to the right edge, with a tab as without.
  struct Near {
    std::int64_t line;
    std::int64_t x;
    std::int64_t column;
  };
  for (const Near& c :
       {Near{0, -3, 0}, Near{0, 44, 1}, Near{0, 45, 2}, Near{0, 46, 2}, Near{0, 84, 2}, Near{0, 85, 3}, Near{0, 86, 3},
        Near{0, 500, 3}, Near{1, 14, 1}, Near{1, 15, 2}, Near{1, 16, 2}, Near{1, 500, 4}})
    EXPECT_EQ(model.ColumnNearest(c.line, c.x, 10), c.column) << c.line << " at x " << c.x;
  EXPECT_EQ(model.WidestLine(), 9);
  model.Replace(0, 5, "");  // the line with the tab goes
  EXPECT_EQ(model.WidestLine(), 4);
}

TEST(TextArena, BlocksDoNotOverlapAndReleaseGivesAllBack) {
  TextArena arena;
  EXPECT_EQ(arena.Reserved(), 0u);
  std::vector<std::pair<std::uint8_t*, std::size_t>> taken;
  // Small pieces, then one larger than any block so far.
  for (std::size_t n : {std::size_t(1), std::size_t(9), std::size_t(1000), std::size_t(3) << 20, std::size_t(17)}) {
    std::uint8_t* p = arena.Allocate(n);
    std::memset(p, int(taken.size() + 1), n);
    taken.emplace_back(p, n);
  }
  for (std::size_t i = 0; i < taken.size(); ++i) {
    const auto [p, n] = taken[i];
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
    for (std::size_t k : {std::size_t(0), n - 1}) EXPECT_EQ(p[k], std::uint8_t(i + 1)) << "piece " << i;
  }
  EXPECT_GE(arena.Reserved(), (std::size_t(3) << 20) + 1027);
  arena.Release();
  EXPECT_EQ(arena.Reserved(), 0u);
}

}  // namespace
}  // namespace gw
