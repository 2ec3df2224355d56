// The pane's text through the writers: the text as saved, and a range as the clipboard offers
// it (plain and as HTML), each held against its exact bytes.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "export/ModelArt.h"
#include "tests/export/ExportSupport.h"

namespace gw::test {
namespace {

std::string Saved(const TextModel& model) {
  MemoryOutput out;
  WriteText(model, out);
  return out.bytes;
}

// Two coloured lines with markup, a quotation mark and characters beyond ASCII, an empty line
// and an uncoloured one typed without a final Enter.
void Fill(TextModel& model) {
  model.AppendLine("a<\x80\"");
  model.AppendLine("&\xA3");
  model.AppendLine("");
  model.Replace(model.Length(), model.Length(), "xy");
  model.SetColour(0, 1, MakeColor(0x12, 0x34, 0x56));
  model.SetColour(0, 2, MakeColor(0x12, 0x34, 0x56));
  model.SetColour(1, 1, MakeColor(0xff, 0, 0));
}

const std::string kHead =
    "<html><head><meta charset=\"utf-8\"></head><body>"
    "<pre style=\"font-family: 'Courier New', Courier, monospace\">";
const std::string kTail = "</pre></body></html>";

std::string Span(const char* colour, const std::string& text) {
  return std::string("<span style=\"color:#") + colour + "\">" + text + "</span>";
}

// Positions: "a<\x80\"" 0-3, its break 4-5, "&\xA3" 6-7, break 8-9, "" , break 10-11, "xy" 12-13.
TEST(CopiedRange, IsTheseBytesAsPlainTextAndAsHtml) {
  TextModel model;
  Fill(model);
  struct Case {
    const char* name;
    std::int64_t start;
    std::int64_t end;
    std::string text;
    std::string html;  // between the head and the tail
  };
  const std::vector<Case> cases = {
      {"all", 0, 14, "a<\xE2\x82\xAC\"\n&\xC2\xA3\n\nxy",
       Span("000000", "a") + Span("123456", "&lt;\xE2\x82\xAC") + Span("000000", "\"\n&amp;") +
           Span("ff0000", "\xC2\xA3\n\n") + Span("000000", "xy")},
      {"within a line", 1, 3, "<\xE2\x82\xAC", Span("123456", "&lt;\xE2\x82\xAC")},
      {"ending after a line break", 6, 10, "&\xC2\xA3\n", Span("000000", "&amp;") + Span("ff0000", "\xC2\xA3\n")},
      {"starting before a line break", 4, 7, "\n&", "\n" + Span("000000", "&amp;")},
      {"between CR and LF: the whole break", 5, 6, "\n", "\n"},
      {"empty lines only", 9, 12, "\n\n", "\n\n"},
      {"nothing", 3, 3, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeAsUtf8(model, c.start, c.end), c.text) << c.name;
    EXPECT_EQ(RangeAsHtml(model, c.start, c.end), kHead + c.html + kTail) << c.name;
  }
}

// The text as saved is every line as it stands, CR LF between lines and nothing after the
// last, also where the lines pass the writer's buffer; an output that fails ends the writing
// with its own error.
TEST(SavedText, IsEveryLineWithCrLfBetween) {
  TextModel model;
  Fill(model);
  EXPECT_EQ(Saved(model), "a<\x80\"\r\n&\xA3\r\n\r\nxy");
  EXPECT_EQ(Saved(TextModel()), "");
  constexpr std::size_t kBuffer = std::size_t(1) << 20;
  for (const std::size_t length : {kBuffer - 3, kBuffer - 2, kBuffer - 1, kBuffer, kBuffer + 5}) {
    TextModel big;
    std::string expected;
    for (int i = 0; i < 3; ++i) {
      const std::string line(length, char('a' + i));
      big.AppendLine(line);
      expected += line + "\r\n";
    }
    EXPECT_TRUE(Saved(big) == expected) << "lines of " << length;
  }
  TextModel big;
  big.AppendLine(std::string(3 * kBuffer, 'x'));
  MemoryOutput full(kBuffer);
  EXPECT_THROW(WriteText(big, full), std::runtime_error);
  EXPECT_LE(full.bytes.size(), kBuffer);
}

}  // namespace
}  // namespace gw::test
