#include "app/ArtRun.h"

#include <utility>

namespace gw {

ArtRun::ArtRun(std::uint64_t id, std::shared_ptr<const TPicture> picture, RunRequest request,
               const Parallelism& parallelism, std::function<void(std::uint64_t)> ended,
               std::shared_ptr<KeptShrink> kept)
    : id_(id),
      picture_(std::move(picture)),
      request_(std::move(request)),
      parallelism_(parallelism),
      ended_(std::move(ended)),
      kept_(std::move(kept)) {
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
    const RunContext context{parallelism_, &control_};
    if (kept_)
      kept_->Convert(rows, picture_, request_, sink_, context);
    else
      ConvertRows(rows, request_, sink_, context);
  } catch (const RunStopped&) {
    stopped_ = true;
  } catch (...) {
    error_ = std::current_exception();
  }
  if (ended_) ended_(id_);
}

void ArtRun::Join() { part_->Join(); }

}  // namespace gw
