#include "app/ExportRun.h"

#include <climits>
#include <utility>
#include <vector>

#include "app/SafeSave.h"
#include "colour/ColorConv.h"
#include "export/ModelArt.h"
#include "platform/Error.h"

namespace gw {

namespace {

// The save-file writer's sink as the writers' output: a refused piece ends the export.
class SinkOutput : public ByteOutput {
 public:
  explicit SinkOutput(const ByteSink& sink) : sink_(sink) {}
  void Write(const char* data, std::size_t size) override {
    if (!sink_(data, size)) throw Error(msg::kFailedSaveStream);
  }

 private:
  const ByteSink& sink_;
};

}  // namespace

ExportRun::ExportRun(std::string path, ExportFormat format, int scale, std::unique_ptr<const TextModel> art,
                     std::shared_ptr<const GlyphRasteriser> font, std::string title, std::function<void()> ended)
    : path_(std::move(path)),
      format_(format),
      scale_(scale),
      art_(std::move(art)),
      font_(std::move(font)),
      title_(std::move(title)),
      ended_(std::move(ended)) {
  aside_.Start([this](RunControl& control) { Run(control); }, ended_);
}

std::unique_ptr<const TextModel> ExportRun::Copy(const TextModel& art) {
  auto copy = std::make_unique<TextModel>();
  std::vector<TColor> colours;
  const std::int64_t lines = ModelArtLines(art);
  for (std::int64_t y = 0; y < lines; ++y) {
    const std::string_view text = art.LineText(y);
    const std::uint8_t* rgb = art.LineColours(y);
    if (!rgb) {
      copy->AppendLine(text);
      continue;
    }
    colours.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i, rgb += 3) colours[i] = MakeColor(rgb[0], rgb[1], rgb[2]);
    copy->AppendLine(text, colours.data());
  }
  return copy;
}

void ExportRun::Run(RunControl& control) {
  const std::int64_t lines = ModelArtLines(*art_);
  control.Begin(lines > INT_MAX ? INT_MAX : int(lines));
  SaveReplacing(path_, [&](const ByteSink& sink) {
    SinkOutput out(sink);
    const auto writer = MakeArtWriter(format_, out, ArtLook{false, scale_});
    WriteModelArt(*art_, *writer, *font_, title_, [&] { control.LineDone(); });
    return true;
  });
}

}  // namespace gw
