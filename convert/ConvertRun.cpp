#include "convert/ConvertRun.h"

#include <string>

#include "convert/ColourPass.h"
#include "convert/PixelMapper.h"
#include "convert/Shrink.h"
#include "options/OptionValues.h"
#include "platform/Error.h"

namespace gw {

void ConvertRun(std::unique_ptr<Bitmap24> working, const OptionReader& options, const GlyphRasteriser& font,
                TextView& view, Random& random, RunState& state) {
  if (!working) throw Error(msg::kBitmapNotValid);

  // The options window limits the values only when the focus leaves a field, so a run can
  // meet a value typed out of range; it is taken as the nearest value in range.
  const double horizontalRatio = kShrinkRange.Clamp(options.HorizontalShrink()) / 100.0;
  const double verticalRatio = kShrinkRange.Clamp(options.VerticalShrink()) / 100.0;
  if (horizontalRatio < 1.0 || verticalRatio < 1.0)
    working = Shrink(std::move(working), horizontalRatio, verticalRatio);

  const double contrastFactor = kContrastRange.Clamp(options.Contrast()) / 100.0;

  state.CharData = InitializeCharData(options.AvailableCharacters(), font);
  state.UseColour = options.Colour();
  view.Clear();

  const int width = working->Width();
  const int height = working->Height();
  // With no character to place, no line could be made; say so rather than leave an empty
  // pane that looks like a finished run.
  if (state.CharData.empty() && width > 0 && height > 0) throw Error(msg::kNoAvailableCharacters);

  const PixelMapper mapper(state.CharData, contrastFactor);
  std::string line(std::size_t(width), ' ');
  for (int y = 0; y < height; ++y) {
    mapper.MapRow(working->ScanLine(y), width, random, line.data());
    view.AppendLine(line);
  }

  if (state.UseColour) ColourPass(*working, view);
}

}  // namespace gw
