/*
 * Builds the reciprocal table once, leaving entry 0 zero for greys.
 */
#include "convert/PassColourFast.h"

namespace gw {

PassColourFast::PassColourFast() {
  for (std::uint64_t d = 1; d < reciprocal_.size(); ++d) reciprocal_[d] = (std::uint64_t(1) << 32) / d + 1;
}

}  // namespace gw
