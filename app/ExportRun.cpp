/*
 * Writes art to a file in the background: Copy makes a snapshot to hand to the constructor, which
 * starts Run, and Run passes the lines to a writer for the chosen format.
 */
#include "app/ExportRun.h"

#include <climits>
#include <utility>

#include "app/SafeSave.h"
#include "export/ModelArt.h"
#include "platform/Error.h"

namespace gw {

ExportRun::ExportRun(std::string path, ExportFormat format, int scale, std::unique_ptr<const TextModel> art,
                     std::shared_ptr<const GlyphRasteriser> font, std::string title, std::function<void()> ended)
    : path_(std::move(path)),
      format_(format),
      scale_(scale),
      art_(std::move(art)),
      font_(std::move(font)),
      title_(std::move(title)),
      ended_(std::move(ended)) {
  // The member is passed because the parameter `ended` has already been moved from.
  aside_.Start([this](RunControl& control) { Run(control); }, ended_);
}

std::unique_ptr<const TextModel> ExportRun::Copy(const TextModel& art) {
  auto copy = std::make_unique<TextModel>();
  VisitArtLines(art, true, [&](std::string_view text, const TColor* colours) {
    if (colours)
      copy->AppendLine(text, colours);
    else
      copy->AppendLine(text);
  });
  return copy;
}

void ExportRun::Run(RunControl& control) {
  const std::int64_t lines = ModelArtLines(*art_);
  // Begin is given an int, so the count is capped rather than narrowed: 3,000,000,000 lines are
  // announced as INT_MAX, not as a negative number.
  control.Begin(lines > INT_MAX ? INT_MAX : int(lines));
  SaveReplacing(path_, [&](ByteOutput& out) {
    ArtLook look;
    look.scale = scale_;
    const auto writer = MakeArtWriter(format_, out, look);
    WriteModelArt(*art_, *writer, *font_, title_, [&] { control.LineDone(); });
  });
}

}  // namespace gw
