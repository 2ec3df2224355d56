#include "app/ArtRun.h"

#include <utility>

#include "convert/ConvertRun.h"

namespace gw {

ArtRun::ArtRun(std::uint64_t id, std::shared_ptr<const TPicture> picture, const Settings& settings,
               std::shared_ptr<const GlyphRasteriser> font, const Random& random, const Parallelism& parallelism,
               std::function<void(std::uint64_t)> ended)
    : id_(id),
      picture_(std::move(picture)),
      settings_(settings),
      font_(std::move(font)),
      random_(random),
      parallelism_(parallelism),
      ended_(std::move(ended)) {
  part_.emplace([this] { Run(); }, true);
}

ArtRun::~ArtRun() {
  control_.RequestStop();
  part_.reset();
}

void ArtRun::Run() noexcept {
  try {
    // The rows are read as the working bitmap would hold them, without the copy.
    PictureRows rows(*picture_);
    ConvertRows(rows, settings_, [this]() -> const GlyphRasteriser& { return *font_; }, sink_, random_,
                {parallelism_, &control_});
  } catch (const RunStopped&) {
    stopped_ = true;
  } catch (...) {
    error_ = std::current_exception();
  }
  if (ended_) ended_(id_);
}

void ArtRun::Join() { part_->Join(); }

}  // namespace gw
