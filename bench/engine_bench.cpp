// Prints the speed of the conversion's two hot loops on a 24-megapixel photo-like picture:
// mapping pixels to characters (Mpx/s of mapped pixels) and shrinking (Mpx/s of source pixels).
// Each figure is the best of several rounds, single thread, timed in the thread's own CPU time
// so that other work on a shared machine shows less in it.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "convert/CharTable.h"
#include "convert/PixelMapper.h"
#include "convert/Settings.h"
#include "convert/Shrink.h"
#include "platform/Random.h"

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kRounds = 7;

// Smooth light falling across the frame, a few soft shapes, fine texture and sensor noise:
// the mix of flat areas and detail that photos have, with every grey level in use.
gw::Bitmap24 PhotoLike() {
  gw::Bitmap24 bmp(kWidth, kHeight);
  gw::Random noise(2024);
  for (int y = 0; y < kHeight; ++y) {
    std::uint8_t* row = bmp.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const double u = double(x) / kWidth, v = double(y) / kHeight;
      const double light = 0.55 + 0.35 * std::sin(3.1 * u + 1.7 * v) * std::cos(2.3 * v - 0.8 * u);
      const double shape = std::exp(-40.0 * ((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)));
      const double texture = 0.06 * std::sin(x * 0.21) * std::sin(y * 0.17);
      const double n = (double(noise.Below(41)) - 20.0) / 255.0;
      auto channel = [&](double tint) {
        const double value = 255.0 * (light * tint + 0.4 * shape + texture + n);
        return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
      };
      row[3 * x] = channel(0.8);
      row[3 * x + 1] = channel(0.95);
      row[3 * x + 2] = channel(1.05);
    }
  }
  return bmp;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// `prepare` runs untimed before each round, `body` timed.
template <class P, class F>
double BestSeconds(P&& prepare, F&& body) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    prepare();
    const double start = CpuSeconds();
    body();
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

template <class F>
double BestSeconds(F&& body) {
  return BestSeconds([] {}, body);
}

void Report(const char* what, double megapixels, double seconds) {
  std::printf("%-44s %8.1f Mpx/s  (%.1f ms)\n", what, megapixels / seconds, seconds * 1e3);
}

}  // namespace

int main() {
  const gw::Bitmap24 picture = PhotoLike();
  const double megapixels = double(kWidth) * kHeight / 1e6;
  std::printf("engine_bench: %d x %d picture (%.1f Mpx), best of %d rounds\n", kWidth, kHeight, megapixels, kRounds);

  const gw::GlyphRasteriser font;
  const gw::TCharTable table = gw::InitializeCharData(gw::kDefaultAvailableCharacters, font);
  std::string line(kWidth, ' ');
  std::size_t checksum = 0;
  for (int percent : {0, 50}) {
    const gw::PixelMapper mapper(table, percent / 100.0);
    gw::Random random(1);
    const double s = BestSeconds([&] {
      for (int y = 0; y < kHeight; ++y) {
        mapper.MapRow(picture.ScanLine(y), kWidth, random, line.data());
        checksum += std::uint8_t(line[y % kWidth]);
      }
    });
    const std::string name = "mapping, default table, contrast " + std::to_string(percent) + " %";
    Report(name.c_str(), megapixels, s);
  }

  {
    // The per-pixel algorithm as first written, on a band of the picture, for comparison.
    const int rows = 100;
    gw::Random random(1);
    const double s = BestSeconds([&] {
      for (int y = 0; y < rows; ++y) {
        const std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < kWidth; ++x, p += 3)
          checksum += gw::detail::MapPixelPlain(table, 0.0, p[2], p[1], p[0], random);
      }
    });
    Report("mapping, table searched per pixel", double(kWidth) * rows / 1e6, s);
  }

  struct Ratios {
    int h, v;
  };
  for (const Ratios& r : {Ratios{50, 50}, Ratios{50, 25}, Ratios{10, 10}, Ratios{33, 7}, Ratios{1, 1}}) {
    std::unique_ptr<gw::Bitmap24> source;
    const double best = BestSeconds([&] { source = std::make_unique<gw::Bitmap24>(picture); },
                                    [&] {
                                      auto result = gw::Shrink(std::move(source), r.h / 100.0, r.v / 100.0);
                                      checksum += result->ScanLine(0)[0];
                                    });
    const std::string name = "Shrink " + std::to_string(r.h) + " % / " + std::to_string(r.v) + " %";
    Report(name.c_str(), megapixels, best);
  }
  // The streaming form the command-line tool uses: rows in, finished rows out, no result bitmap.
  for (const Ratios& r : {Ratios{50, 50}, Ratios{10, 10}}) {
    const double best = BestSeconds([&] {
      gw::RowShrinker shrinker(kWidth, kHeight, r.h / 100.0, r.v / 100.0);
      const gw::RowShrinker::RowSink sink = [&](int, const std::uint8_t* row) { checksum += row[0]; };
      for (int y = 0; y < shrinker.RowsNeeded(); ++y) shrinker.PushRow(picture.ScanLine(y), sink);
    });
    const std::string name = "RowShrinker " + std::to_string(r.h) + " % / " + std::to_string(r.v) + " %";
    Report(name.c_str(), megapixels, best);
  }
  std::printf("(checksum %zu)\n", checksum);
  return 0;
}
