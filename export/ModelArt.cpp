/*
 * Feeds ranges of the text model to a writer as lines, in the order Begin, Line, End. Exports take
 * their lines through VisitArtLines, which drops the empty line after a final break; saved and
 * copied text hand their range to VisitModelLines as it is. The string forms run the whole write
 * twice, to count and then to fill.
 */
#include "export/ModelArt.h"

#include <vector>

namespace gw {

namespace {

// A bare text of the range through a writer of `format`: the saved text, the clipboard's flavours.
void WriteCopied(ExportFormat format, const TextModel& model, std::int64_t start, std::int64_t end, ByteOutput& out) {
  ArtLook look;
  look.bare = true;
  const auto writer = MakeArtWriter(format, out, look);
  // An empty frame will do: the text formats ignore it, and bare HTML returns before it asks for a
  // font.
  writer->Begin(ArtFrame{});
  VisitModelLines(model, start, end, writer->NeedsColour(),
                  [&](std::string_view chars, const TColor* colours) { writer->Line(chars, colours); });
  writer->End();
}

}  // namespace

void VisitModelLines(const TextModel& model, std::int64_t start, std::int64_t end, bool withColours,
                     const ModelLineVisitor& line) {
  std::vector<TColor> colours;
  // The model hands over at most one run of characters for each line, then its line break.
  std::string_view text;
  const std::uint8_t* rgb = nullptr;
  auto give = [&] {
    if (rgb) {
      colours.resize(text.size());
      for (std::size_t i = 0; i < text.size(); ++i, rgb += 3) colours[i] = MakeColor(rgb[0], rgb[1], rgb[2]);
    }
    line(text, rgb ? colours.data() : nullptr);
    // Cleared so that a line without a run comes out empty instead of repeating the one before.
    text = {};
    rgb = nullptr;
  };
  model.Visit(start, end, [&](std::string_view piece, const std::uint8_t* pieceColours, bool lineBreak) {
    if (lineBreak) return give();
    // Only the view is kept, so the run must stay valid until give, for the last line even after
    // Visit returns.
    text = piece;
    rgb = withColours ? pieceColours : nullptr;
  });
  // No break follows the last line: "ab\n" gives "ab" here and then "", and an empty range one
  // empty line.
  give();
}

std::int64_t ModelArtLines(const TextModel& model) {
  const std::int64_t lines = model.LineCount();
  return lines > 0 && model.LineText(lines - 1).empty() ? lines - 1 : lines;
}

void VisitArtLines(const TextModel& model, bool withColours, const ModelLineVisitor& line) {
  const std::int64_t lines = ModelArtLines(model);
  // VisitModelLines would still give one empty line, and LineStart would be asked for line -1.
  if (lines == 0) return;
  // Up to the last line's last character: its line break, and the empty line after it, stay out.
  const std::int64_t end = model.LineStart(lines - 1) + std::int64_t(model.LineText(lines - 1).size());
  VisitModelLines(model, 0, end, withColours, line);
}

void WriteModelArt(const TextModel& model, ArtWriter& writer, const GlyphRasteriser& font, const std::string& title,
                   const std::function<void()>& lineDone) {
  const std::int64_t lines = ModelArtLines(model);
  writer.Begin(ArtFrame{model.WidestLine(), lines, &font, title});
  VisitArtLines(model, writer.NeedsColour(), [&](std::string_view chars, const TColor* colours) {
    writer.Line(chars, colours);
    // If this throws, End is skipped and the writer's buffered bytes are not written.
    if (lineDone) lineDone();
  });
  writer.End();
}

void WriteText(const TextModel& model, ByteOutput& out) {
  WriteCopied(ExportFormat::kCp1252, model, 0, model.Length(), out);
}

void WriteCopiedText(const TextModel& model, std::int64_t start, std::int64_t end, ByteOutput& out) {
  WriteCopied(ExportFormat::kText, model, start, end, out);
}

void WriteCopiedHtml(const TextModel& model, std::int64_t start, std::int64_t end, ByteOutput& out) {
  WriteCopied(ExportFormat::kHtml, model, start, end, out);
}

std::string RangeAsUtf8(const TextModel& model, std::int64_t start, std::int64_t end) {
  // Both passes must see the same model, as the fill does not check the counted size.
  return WrittenInPlace<std::string>([&](ByteOutput& out) { WriteCopiedText(model, start, end, out); });
}

std::string RangeAsHtml(const TextModel& model, std::int64_t start, std::int64_t end) {
  return WrittenInPlace<std::string>([&](ByteOutput& out) { WriteCopiedHtml(model, start, end, out); });
}

}  // namespace gw
