// The web page and the vector picture as a user sees them: opened in a real browser (headless
// Chromium), whose screenshot is held cell by cell against the PNG image of the same art. The
// browser draws its own anti-aliased glyphs, so what is compared is how much ink of each
// colour each cell holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "export/ArtWriter.h"
#include "platform/GlyphRasteriser.h"
#include "tests/export/ExportSupport.h"

namespace gw::test {
namespace {

const GlyphRasteriser& Font() {
  static const GlyphRasteriser font;
  return font;
}

std::string FindChromium() {
  for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string candidate = dirs.substr(start, end - start) + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return "";
}

#define GW_REQUIRE_BROWSER(browser)                                                                  \
  do {                                                                                               \
    if ((browser).empty()) {                                                                         \
      const char* ci = std::getenv("CI");                                                            \
      const char* line = "no chromium to open the exported pages in (scripts/install-deps browser)"; \
      if (ci && *ci) FAIL() << line;                                                                 \
      GTEST_SKIP() << line;                                                                          \
    }                                                                                                \
  } while (false)

struct TempFolder {
  std::string path;
  TempFolder() {
    char name[] = "/tmp/gw-browser-XXXXXX";
    path = mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// The browser's picture of a page, `width` x `height` pixels at one pixel per CSS pixel.
Image Screenshot(const std::string& browser, const std::string& page, int width, int height,
                 const std::string& folder) {
  const std::string shot = folder + "/shot.png";
  const std::string size = "--window-size=" + std::to_string(width) + "," + std::to_string(height);
  const std::string out = "--screenshot=" + shot;
  const std::string url = "file://" + page;
  const std::string profile = "--user-data-dir=" + folder + "/profile";
  const pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(browser.c_str(), browser.c_str(), "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
          "--force-device-scale-factor=1", "--no-first-run", profile.c_str(), size.c_str(), out.c_str(), url.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(shot, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty()) throw std::runtime_error("the browser made no screenshot (status " + std::to_string(status) + ")");
  return ReadPng(bytes);
}

// How alike the cells of `expected` and those of `seen` moved by (dx, dy) pixels are: the
// correlation, over the cells and the three channels, of each cell's ink (its mean distance
// from the background). A browser's anti-aliased glyphs carry more or less ink than the
// pane's, but in the same cells and colours; a grid out of place puts it elsewhere.
double CellLikeness(const Image& expected, const Image& seen, int dx, int dy, TColor background) {
  const int cw = Font().Advance(), lh = Font().LineHeight();
  std::vector<double> a, b;
  for (int top = 0; top + lh <= expected.height; top += lh)
    for (int left = 0; left + cw <= expected.width; left += cw) {
      double sum[2][3] = {};
      for (int y = top; y < top + lh; ++y)
        for (int x = left; x < left + cw; ++x) {
          const TColor e = expected.At(x, y);
          const int sx = x + dx, sy = y + dy;
          const TColor s = sx >= 0 && sy >= 0 && sx < seen.width && sy < seen.height ? seen.At(sx, sy) : background;
          for (int k = 0; k < 3; ++k) {
            const int bg = int((background >> (8 * k)) & 0xFF);
            sum[0][k] += std::abs(int((e >> (8 * k)) & 0xFF) - bg);
            sum[1][k] += std::abs(int((s >> (8 * k)) & 0xFF) - bg);
          }
        }
      for (int k = 0; k < 3; ++k) {
        a.push_back(sum[0][k]);
        b.push_back(sum[1][k]);
      }
    }
  const double n = double(a.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

struct BrowserCase {
  const char* name;
  ExportFormat format;
  bool dark;
};

class SeenInABrowser : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(SeenInABrowser, LooksLikeThePngImageCellByCell) {
  const std::string browser = FindChromium();
  GW_REQUIRE_BROWSER(browser);
  const BrowserCase& c = GetParam();
  const Art art = ColouredChecks(48, 14);
  const ArtLook look{c.dark, 1};
  MemoryOutput png, page;
  art.WriteTo(*MakeArtWriter(ExportFormat::kPng, png, look), Font());
  art.WriteTo(*MakeArtWriter(c.format, page, look), Font());
  const Image expected = ReadPng(png.bytes);

  TempFolder folder;
  const std::string file = folder.path + (c.format == ExportFormat::kSvg ? "/art.svg" : "/art.html");
  std::ofstream(file, std::ios::binary) << page.bytes;
  // The page's text starts inside its 8-pixel margin; the vector picture at the corner.
  const int margin = c.format == ExportFormat::kHtml ? 8 : 0;
  const Image seen =
      Screenshot(browser, file, expected.width + 2 * margin + 40, expected.height + 2 * margin + 40, folder.path);

  const TColor background = c.dark ? 0 : 0xFFFFFF;
  const double aligned = CellLikeness(expected, seen, margin, margin, background);
  const double across = CellLikeness(expected, seen, margin + Font().Advance(), margin, background);
  const double down = CellLikeness(expected, seen, margin, margin + Font().LineHeight() / 2, background);
  // Measured: about 0.97 aligned (svg and html alike); below 0.6 a cell across or half a line
  // down, and about 0.5 with the spaces at the start of lines collapsed.
  EXPECT_GT(aligned, 0.9);
  EXPECT_LT(across, 0.7);
  EXPECT_LT(down, 0.7);
}

INSTANTIATE_TEST_SUITE_P(Formats, SeenInABrowser,
                         ::testing::Values(BrowserCase{"svg", ExportFormat::kSvg, false},
                                           BrowserCase{"html", ExportFormat::kHtml, false},
                                           BrowserCase{"svgDark", ExportFormat::kSvg, true},
                                           BrowserCase{"htmlDark", ExportFormat::kHtml, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gw::test
