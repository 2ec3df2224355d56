// The pseudo-random generator behind the choice among equally near characters.
#pragma once

#include <cstdint>

namespace gw {

// xoshiro256** seeded through splitmix64: fast, small state, and well distributed in its
// high bits, which the bounded draw uses.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  // Seeded from the high-resolution clock; differs from run to run.
  static Random FromClock();

  std::uint64_t Next();

  // Uniform in 0..bound-1 (bound >= 1), without modulo bias (Lemire's multiply-and-reject).
  std::uint32_t Below(std::uint32_t bound) {
    std::uint64_t m = std::uint64_t(std::uint32_t(Next() >> 32)) * bound;
    auto low = std::uint32_t(m);
    if (low < bound) {
      const std::uint32_t threshold = std::uint32_t(-bound) % bound;
      while (low < threshold) {
        m = std::uint64_t(std::uint32_t(Next() >> 32)) * bound;
        low = std::uint32_t(m);
      }
    }
    return std::uint32_t(m >> 32);
  }

 private:
  std::uint64_t s_[4];
};

inline std::uint64_t Random::Next() {
  auto rotl = [](std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); };
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

}  // namespace gw
