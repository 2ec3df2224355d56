// PNG export: a 300 x 150-character coloured art, and a full 20 M-character art at 100 %
// written line by line as the tool writes it, with the process's peak memory beside the
// size of the text. The image goes to a counting output: the figures are the export's own.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "export/ArtWriter.h"
#include "platform/GlyphRasteriser.h"

namespace {

class CountingOutput : public gw::ByteOutput {
 public:
  void Write(const char*, std::size_t size) override { bytes += size; }
  std::size_t bytes = 0;
};

// Art like a photo's: characters of the default set, colours that change smoothly with a
// little noise, so that neither compresses unusually well.
void WriteArt(gw::ArtWriter& writer, const gw::GlyphRasteriser& font, int columns, int lines) {
  static const char kChars[] = "@#%&8BMWQ0OmwqpdbkhaoZ*+=-:. ~^\"',;_!?|()[]{}<>/\\ilIjtfrxnuvczXYUJCLsy";
  writer.Begin(gw::ArtFrame{columns, lines, &font, "bench"});
  std::string chars(std::size_t(columns), ' ');
  std::vector<gw::TColor> colours(static_cast<std::size_t>(columns));
  std::uint32_t seed = 12345;
  for (int y = 0; y < lines; ++y) {
    for (int x = 0; x < columns; ++x) {
      seed = seed * 1664525u + 1013904223u;
      chars[std::size_t(x)] = kChars[(seed >> 24) % (sizeof kChars - 1)];
      const int noise = int((seed >> 8) & 15);
      colours[std::size_t(x)] =
          gw::MakeColor(std::uint8_t((x * 255 / columns + noise) & 255), std::uint8_t((y * 255 / lines + noise) & 255),
                        std::uint8_t(((x + y) * 128 / (columns + lines) + noise) & 255));
    }
    writer.Line(chars, colours.data());
  }
  writer.End();
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const gw::GlyphRasteriser font;
  double best = 1e9;
  std::size_t bytes = 0;
  for (int i = 0; i < 5; ++i) {
    CountingOutput out;
    const auto start = std::chrono::steady_clock::now();
    WriteArt(*gw::MakeArtWriter(gw::ExportFormat::kPng, out), font, 300, 150);
    best = std::min(best, Seconds(start));
    bytes = out.bytes;
  }
  std::printf("png 300 x 150 characters (%d x %d pixels): %.3f s, %zu bytes\n", 300 * font.Advance(),
              150 * font.LineHeight(), best, bytes);
  if (argc > 1 && std::strcmp(argv[1], "--small") == 0) return 0;

  // 5472 x 3655 characters: a 20-megapixel photo converted at 100 %.
  const int columns = 5472, lines = 3655;
  const long before = PeakKiB();
  CountingOutput out;
  const auto start = std::chrono::steady_clock::now();
  WriteArt(*gw::MakeArtWriter(gw::ExportFormat::kPng, out), font, columns, lines);
  const double text = double(columns) * lines;
  std::printf(
      "png %d x %d characters (%lld x %lld pixels): %.1f s, %zu bytes; peak memory %.1f MiB (%.1f MiB "
      "before), the text %.1f MiB (%.1f MiB with its colours)\n",
      columns, lines, (long long)columns * font.Advance(), (long long)lines * font.LineHeight(), Seconds(start),
      out.bytes, PeakKiB() / 1024.0, before / 1024.0, text / 1048576.0, 4 * text / 1048576.0);
}
