#include "app/ArtRun.h"

#include <utility>

#include "convert/ConvertRun.h"

namespace gw {

ArtRun::ArtRun(std::uint64_t id, std::shared_ptr<const TPicture> picture, const Settings& settings,
               std::shared_ptr<const GlyphRasteriser> font, const Random& random, const Parallelism& parallelism,
               std::function<void(std::uint64_t)> ended, std::shared_ptr<const ShrunkPicture> shrunk)
    : id_(id),
      picture_(std::move(picture)),
      settings_(settings),
      font_(std::move(font)),
      random_(random),
      parallelism_(parallelism),
      ended_(std::move(ended)),
      given_(std::move(shrunk)) {
  part_.emplace([this] { Run(); }, true);
}

ArtRun::~ArtRun() {
  control_.RequestStop();
  part_.reset();
}

void ArtRun::Run() noexcept {
  try {
    const FontSource font = [this]() -> const GlyphRasteriser& { return *font_; };
    if (given_ && given_->Serves(picture_, settings_, GridOf(*font_))) {
      Settings unshrunk = settings_;
      unshrunk.shrink = {};
      BitmapRows rows(given_->rows);
      ConvertRows(rows, unshrunk, font, sink_, random_, {parallelism_, &control_, nullptr, nullptr, &given_->samples});
    } else {
      auto made = std::make_shared<ShrunkPicture>();
      made->from = picture_;
      made->shrink = settings_.shrink;
      // The rows are read as the working bitmap would hold them, without the copy.
      PictureRows rows(*picture_);
      ConvertRows(rows, settings_, font, sink_, random_, {parallelism_, &control_, &made->rows, &made->samples});
      // Kept only where a shrink saves much: at a quarter of the picture or more, reading it
      // again costs little beside the mapping, and the copy would weigh on memory. Cell samples
      // are taken only from blocks of the glyph grid or more, so they hold at most a byte per
      // pixel of the picture (a third of its own size).
      const std::int64_t kept = std::int64_t(made->rows.Width()) * made->rows.Height();
      if (kept > 0 && kept * 4 <= std::int64_t(picture_->Width()) * picture_->Height()) made_ = std::move(made);
    }
  } catch (const RunStopped&) {
    stopped_ = true;
  } catch (...) {
    error_ = std::current_exception();
  }
  if (ended_) ended_(id_);
}

void ArtRun::Join() { part_->Join(); }

}  // namespace gw
