// The monkey's one source of chance: everything it does follows from the seed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

namespace gw::monkey {

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}

  // A whole number in [low, high].
  long long Between(long long low, long long high) {
    return std::uniform_int_distribution<long long>(low, high)(engine_);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Between(0, static_cast<long long>(n) - 1)); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_) < p; }

  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

  // The index of one weight, chosen in proportion to the weights.
  std::size_t Weighted(std::initializer_list<double> weights) { return Weighted(std::vector<double>(weights)); }
  std::size_t Weighted(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights) total += w;
    double at = std::uniform_real_distribution<double>(0.0, total)(engine_);
    std::size_t i = 0;
    for (double w : weights) {
      if (at < w) return i;
      at -= w;
      ++i;
    }
    return weights.size() - 1;
  }

  std::uint64_t Raw() { return engine_(); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace gw::monkey
