/*
 * Runs one conversion in the background: the constructor stores the inputs and starts Run, which
 * sends the converted rows through the sink into art_.
 */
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
  aside_.Start([this](RunControl& control) { Run(control); },
               [this] {
                 // Calling an empty std::function throws, so a run given no callback ends without
                 // a report.
                 if (ended_) ended_(id_);
               });
}

void ArtRun::Run(RunControl& control) {
  // The rows are read as the working bitmap would hold them, without the copy.
  PictureRows rows(*picture_);
  const RunContext context{parallelism_, &control};
  if (kept_)
    kept_->Convert(rows, picture_, request_, sink_, context);
  else
    ConvertRows(rows, request_, sink_, context);
}

}  // namespace gw
