// The rows a run shrank a picture to serve the next run of that very picture and shrink (and, in
// shape mode, glyph grid), whatever else changed, and nothing else: a served run reads no row of
// the picture, and every run's art is the art of a run from the picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Fakes.h"
#include "convert/KeptShrink.h"

namespace gw {
namespace {

const GlyphRasteriser& Font(int charHeight) {
  static const GlyphRasteriser designed;
  static const GlyphRasteriser large(2 * kDesignedCharHeight);
  return charHeight == kDesignedCharHeight ? designed : large;
}

// Made-up pixels that differ with `seed`, counting the rows read.
class CountedRows : public RowSource {
 public:
  CountedRows(int seed, int& read) : seed_(seed), read_(read) {}
  int Width() const override { return 400; }
  int Height() const override { return 300; }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override {
    int n = 0;
    for (; n < count && next_ < Height(); ++n, ++next_)
      for (int i = 0; i < 3 * Width(); ++i)
        out[stride * std::size_t(n) + std::size_t(i)] = std::uint8_t((next_ * 7 + i * 13) ^ (seed_ * 101 + i / 90));
    read_ += n;
    return n;
  }

 private:
  int seed_;
  int& read_;
  int next_ = 0;
};

struct Asked {
  Settings settings;
  int charHeight = kDesignedCharHeight;
  int picture = 0;  // which picture: its seed
};

RunRequest RequestOf(const Asked& run, const Random& random) {
  const int height = run.charHeight;
  return {run.settings, [height]() -> const GlyphRasteriser& { return Font(height); }, random};
}

TEST(KeptShrink, ServesTheNextRunOfTheSamePictureShrinkAndGridOnly) {
  Settings shrunk;
  shrunk.shrink = {5, 5, 0, 0};  // blocks of 20 x 20: shape mode samples them at either grid
  Settings shape = shrunk;
  shape.match = Match::kShape;
  struct Case {
    std::string what;
    Settings first;
    std::function<void(Asked&)> change;
    bool served;
  };
  const Case cases[] = {
      {"contrast", shrunk, [](Asked& r) { r.settings.contrast = 40; }, true},
      {"invert", shrunk, [](Asked& r) { r.settings.invert = true; }, true},
      {"dither", shrunk, [](Asked& r) { r.settings.dither = true; }, true},
      {"colour", shrunk, [](Asked& r) { r.settings.colour = true; }, true},
      {"characters", shrunk, [](Asked& r) { r.settings.availableCharacters = "@#+. "; }, true},
      {"font, in tone mode", shrunk, [](Asked& r) { r.charHeight = 2 * kDesignedCharHeight; }, true},
      {"shape, dither", shape, [](Asked& r) { r.settings.dither = true; }, true},
      {"shape, contrast and colour", shape,
       [](Asked& r) {
         r.settings.contrast = 30;
         r.settings.colour = true;
       },
       true},
      {"vertical ratio", shrunk, [](Asked& r) { r.settings.shrink.vertical = 4; }, false},
      {"exact columns", shrunk, [](Asked& r) { r.settings.shrink.exactColumns = 7; }, false},
      {"another picture", shrunk, [](Asked& r) { r.picture = 1; }, false},
      {"another picture, shape", shape, [](Asked& r) { r.picture = 1; }, false},
      {"another grid, shape", shape, [](Asked& r) { r.charHeight = 2 * kDesignedCharHeight; }, false},
      {"tone to shape", shrunk, [](Asked& r) { r.settings.match = Match::kShape; }, false},
  };
  for (const Case& c : cases) {
    // One picture object each: rows kept from one never serve the other, even of the same size.
    const std::shared_ptr<const void> pictures[] = {std::make_shared<int>(0), std::make_shared<int>(1)};
    KeptShrink kept;
    Random random(3);
    Asked first{c.first};
    Asked second = first;
    c.change(second);
    int reads = 0;
    for (const Asked& run : {first, second}) {
      reads = 0;
      CountedRows rows(run.picture, reads);
      test::RecordingSink got;
      RunRequest request = RequestOf(run, random);
      kept.Convert(rows, pictures[run.picture], request, got, {});
      // The art of a run from the picture, drawing from the same generator.
      int unused = 0;
      CountedRows again(run.picture, unused);
      test::RecordingSink expected;
      RunRequest plain = RequestOf(run, random);
      ConvertRows(again, plain, expected, {});
      EXPECT_EQ(got.lines, expected.lines) << c.what;
      EXPECT_EQ(got.colours, expected.colours) << c.what;
      EXPECT_EQ(Random(request.random).Next(), Random(plain.random).Next()) << c.what;
      random = request.random;
    }
    EXPECT_EQ(reads, c.served ? 0 : 300) << c.what;
  }
}

// Rows shrunk to more than a quarter of the picture are not worth their memory; a cleared
// KeptShrink has nothing to serve.
TEST(KeptShrink, KeepsNoRowsOfALightShrinkNorAfterAClear) {
  const std::shared_ptr<const void> picture = std::make_shared<int>(0);
  for (const bool clear : {false, true}) {
    Asked run;
    run.settings.shrink = clear ? ShrinkSettings{5, 5, 0, 0} : ShrinkSettings{60, 50, 0, 0};
    KeptShrink kept;
    int reads = 0;
    for (int i = 0; i < 2; ++i) {
      reads = 0;
      CountedRows rows(0, reads);
      test::RecordingSink sink;
      RunRequest request = RequestOf(run, Random(1));
      kept.Convert(rows, picture, request, sink, {});
      if (clear) kept.Clear();
    }
    EXPECT_EQ(reads, 300) << (clear ? "cleared" : "light shrink");
  }
}

}  // namespace
}  // namespace gw
