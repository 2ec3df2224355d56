// The colour the fast form gives a character must be the colour pass's, for every colour there is.
#include <gtest/gtest.h>

#include "convert/ColourPass.h"
#include "convert/PassColourFast.h"

namespace gw::test {
namespace {

TEST(PassColourFast, EqualsThePassForEveryColour) {
  const PassColourFast fast;
  CachedPassColour cached(fast);  // every colour once, and again: entries are replaced all along
  long mismatches = 0;
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g)
      for (int b = 0; b < 256; ++b) {
        const TColorTriple t{std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
        const TColor expected = PassColour(t);
        if ((fast(t.Blue, t.Green, t.Red) != expected || cached(t.Blue, t.Green, t.Red) != expected ||
             cached(t.Blue, t.Green, t.Red) != expected) &&
            ++mismatches <= 5)
          ADD_FAILURE() << "red " << r << " green " << g << " blue " << b;
      }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace gw::test
