/*
 * Expands one seed into the whole state; equal seeds give equal sequences.
 */
#include "platform/Random.h"

#include <chrono>

namespace gw {

Random::Random(std::uint64_t seed) {
  for (auto& word : s_) {
    // Each word mixes a different value one-to-one, so the state is never all zero, where xoshiro
    // would stick.
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = z ^ (z >> 31);
  }
}

Random Random::FromClock() {
  return Random(std::uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace gw
