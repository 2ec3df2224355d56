// How many inputs a decoder's fuzz target ran and how many of them decoded fully, said once as
// the process ends. A fuzzer whose inputs never get past a file's headers checks little beyond
// them, however long it runs: this line shows it.
#pragma once

#include <cstddef>
#include <cstdio>

namespace gw::fuzz {

class Tally {
 public:
  static Tally& Get() {
    static Tally tally;
    return tally;
  }
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;

  void Ran() { ++ran_; }
  void Decoded() { ++decoded_; }
  std::size_t DecodedCount() const { return decoded_; }

 private:
  Tally() = default;
  ~Tally() {
    if (ran_ > 0) std::fprintf(stderr, "decoded fully: %zu of %zu inputs\n", decoded_, ran_);
  }

  std::size_t ran_ = 0;
  std::size_t decoded_ = 0;
};

}  // namespace gw::fuzz
