#include "convert/KeptShrink.h"

#include <cstdint>
#include <utility>

namespace gw {

struct KeptShrink::Rows {
  std::shared_ptr<const void> from;
  ShrinkSettings shrink;
  Bitmap24 rows;
  // Each cell's samples, where the run that made the rows was in shape mode.
  CellSamples samples;
};

std::shared_ptr<const KeptShrink::Rows> KeptShrink::Current() const {
  const std::lock_guard lock(mutex_);
  return kept_;
}

void KeptShrink::Clear() {
  const std::lock_guard lock(mutex_);
  kept_.reset();
}

void KeptShrink::Convert(RowSource& rows, const std::shared_ptr<const void>& picture, RunRequest& request,
                         LineSink& sink, const RunContext& context) {
  const Settings& settings = request.settings;
  const std::shared_ptr<const Rows> kept = Current();
  // Shape mode needs each block's samples at the font's glyph grid, or to know that none could
  // be taken there.
  if (kept && kept->from == picture && kept->shrink == settings.shrink &&
      (settings.match == Match::kTone || kept->samples.grid == GridOf(request.font()))) {
    Settings unshrunk = settings;
    unshrunk.shrink = {};
    BitmapRows keptRows(kept->rows);
    detail::ConvertRows(keptRows, unshrunk, request.font, sink, request.random, context,
                        {nullptr, nullptr, &kept->samples});
    return;
  }
  auto made = std::make_shared<Rows>();
  made->from = picture;
  made->shrink = settings.shrink;
  detail::ConvertRows(rows, settings, request.font, sink, request.random, context,
                      {&made->rows, &made->samples, nullptr});
  // Kept only where a shrink saves much: at a quarter of the picture or more, reading it again
  // costs little beside the mapping, and the copy would weigh on memory. Cell samples are taken
  // only from blocks of the glyph grid or more, so they hold at most a byte per pixel of the
  // picture (a third of its own size).
  const std::int64_t size = std::int64_t(made->rows.Width()) * made->rows.Height();
  if (size == 0 || size * 4 > std::int64_t(rows.Width()) * rows.Height()) return;
  const std::lock_guard lock(mutex_);
  kept_ = std::move(made);
}

}  // namespace gw
