#include "export/ModelArt.h"

#include <vector>

namespace gw {

std::int64_t ModelArtLines(const TextModel& model) {
  const std::int64_t lines = model.LineCount();
  return lines > 0 && model.LineText(lines - 1).empty() ? lines - 1 : lines;
}

void WriteModelArt(const TextModel& model, ArtWriter& writer, const GlyphRasteriser& font, const std::string& title,
                   const std::function<void()>& lineDone) {
  const std::int64_t lines = ModelArtLines(model);
  writer.Begin(ArtFrame{model.WidestLine(), lines, &font, title});
  std::vector<TColor> colours;
  for (std::int64_t y = 0; y < lines; ++y) {
    const std::string_view text = model.LineText(y);
    const std::uint8_t* rgb = writer.NeedsColour() ? model.LineColours(y) : nullptr;
    if (rgb) {
      colours.resize(text.size());
      for (std::size_t i = 0; i < text.size(); ++i, rgb += 3) colours[i] = MakeColor(rgb[0], rgb[1], rgb[2]);
    }
    writer.Line(text, rgb ? colours.data() : nullptr);
    if (lineDone) lineDone();
  }
  writer.End();
}

}  // namespace gw
