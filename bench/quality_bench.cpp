// How near a text art comes to its picture when it is seen: the text is drawn back as the pane
// draws it (the pane's monochrome glyphs, one per cell at the pane's pitch) and compared with the
// picture's grey levels resampled to the same pixels.
//
//   quality_bench --metrics                 prints "ADVANCE LINEHEIGHT" of the pane's font
//   quality_bench --draw TEXT OUT.png       draws TEXT (UTF-8 lines) as a PNG image, through the
//                                           writer of the tool's -f png: another tool's art in
//                                           the pane's font and cells, beside Glyphweave's
//   quality_bench PICTURE [--palette=CHARS] TEXT...
//                     prints "TONE STRUCTURE EDGES" for each text (UTF-8 lines); the palette
//                     (the tool's characters, by default Glyphweave's) decides the darkest tone
//
// The drawn ink is turned into tones so that the darkest glyph of the tool's palette, a whole
// cell of it, is black and paper is white: the tones the tool has to work with. Then:
//  - tone: both blurred by one cell (a Gaussian whose sigma is the cell's width across and its
//    height down), sampled at each cell's centre, and compared by the mean SSIM (11 x 11
//    Gaussian windows, sigma 1.5): the art seen from where its cells merge;
//  - structure: both blurred by a quarter of a cell, the mean SSIM at full resolution: the art
//    seen from where it is read, its strokes against the picture's lines and edges;
//  - edges: the correlation of the Sobel gradient magnitudes of those quarter-cell blurs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/PictureSource.h"
#include "convert/PixelMapper.h"
#include "convert/Settings.h"
#include "export/ArtWriter.h"
#include "platform/Cp1252.h"
#include "platform/GlyphRasteriser.h"

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<double> v;
  Image(int w, int h) : width(w), height(h), v(std::size_t(w) * std::size_t(h), 0.0) {}
  double& at(int x, int y) { return v[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  double at(int x, int y) const { return v[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The picture's grey levels (the conversion's own formula), area-averaged to width x height.
Image PictureGrey(const std::string& path, int width, int height) {
  auto source = gw::cli::OpenPicture(path, gw::PictureReading{});
  const int sw = source->Width(), sh = source->Height();
  Image out(width, height);
  std::vector<double> weightY(static_cast<std::size_t>(height), 0.0);
  std::vector<std::uint8_t> row(std::size_t(sw) * 3);
  std::vector<double> across(static_cast<std::size_t>(width), 0.0);
  const double fx = double(width) / sw, fy = double(height) / sh;
  for (int y = 0; y < sh; ++y) {
    if (source->ReadRows(row.data(), row.size(), 1) != 1) break;
    std::fill(across.begin(), across.end(), 0.0);
    for (int x = 0; x < sw; ++x) {
      const double g = gw::GreyLevel(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
      // Source pixel x covers [x * fx, (x + 1) * fx) of the result.
      const double a = x * fx, b = (x + 1) * fx;
      for (int d = int(a); d < width && d < b; ++d)
        across[d] += g * (std::min<double>(b, d + 1) - std::max<double>(a, d));
    }
    const double a = y * fy, b = (y + 1) * fy;
    for (int d = int(a); d < height && d < b; ++d) {
      const double w = std::min<double>(b, d + 1) - std::max<double>(a, d);
      weightY[d] += w;
      for (int x = 0; x < width; ++x) out.at(x, d) += across[x] * w;
    }
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.at(x, y) /= (weightY[y] > 0 ? weightY[y] : 1);
  return out;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string bytes;
    char32_t bad = 0;
    if (!gw::Utf8ToCp1252(line, bytes, bad)) bytes = line;
    lines.push_back(bytes);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The mean ink of a glyph over its cell, as the pane draws it.
double MeanInk(const gw::GlyphRasteriser& font, std::uint8_t byte) {
  const int cw = font.Advance(), ch = font.LineHeight();
  const gw::GlyphBitmap& g = font.Glyph(byte);
  double sum = 0;
  for (int gy = 0; gy < g.rows; ++gy)
    for (int gx = 0; gx < g.width; ++gx) {
      const int x = g.left + gx, y = font.Ascent() - g.top + gy;
      if (x >= 0 && x < cw && y >= 0 && y < ch)
        sum += g.cover[std::size_t(gy) * std::size_t(g.width) + std::size_t(gx)] / 255.0;
    }
  return sum / (cw * ch);
}

// The text rendered as ink (0 paper .. 1 full), then as tones from the darkest glyph of the
// tool's palette (a whole cell of it) to white: the range the tool has to work with.
Image RenderText(const std::vector<std::string>& lines, int columns, const gw::GlyphRasteriser& font,
                 const std::string& palette) {
  const int cw = font.Advance(), ch = font.LineHeight();
  Image ink(columns * cw, int(lines.size()) * ch);
  double darkest = 0;
  for (char c : palette) darkest = std::max(darkest, MeanInk(font, std::uint8_t(c)));
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (int c = 0; c < columns && c < int(lines[l].size()); ++c) {
      const gw::GlyphBitmap& g = font.Glyph(std::uint8_t(lines[l][std::size_t(c)]));
      double sum = 0;
      for (int gy = 0; gy < g.rows; ++gy)
        for (int gx = 0; gx < g.width; ++gx) {
          const int x = g.left + gx, y = font.Ascent() - g.top + gy;
          if (x < 0 || x >= cw || y < 0 || y >= ch) continue;  // one glyph per cell
          const double v = g.cover[std::size_t(gy) * std::size_t(g.width) + std::size_t(gx)] / 255.0;
          ink.at(c * cw + x, int(l) * ch + y) = v;
          sum += v;
        }
      darkest = std::max(darkest, sum / (cw * ch));  // a character beyond the palette
    }
  for (double& v : ink.v) v = 255.0 - 255.0 * v / (darkest > 0 ? darkest : 1.0);
  return ink;
}

// Separable filter with a kernel, edges clamped.
Image Filter(const Image& in, const std::vector<double>& kx, const std::vector<double>& ky) {
  Image mid(in.width, in.height), out(in.width, in.height);
  const int rx = int(kx.size()) / 2, ry = int(ky.size()) / 2;
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      double s = 0;
      for (int k = 0; k < int(kx.size()); ++k) s += kx[k] * in.at(std::clamp(x + k - rx, 0, in.width - 1), y);
      mid.at(x, y) = s;
    }
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      double s = 0;
      for (int k = 0; k < int(ky.size()); ++k) s += ky[k] * mid.at(x, std::clamp(y + k - ry, 0, in.height - 1));
      out.at(x, y) = s;
    }
  return out;
}

// A Gaussian of one cell's size (sigma = the cell's width or height): at the distance where
// the cells of a text merge into tones for the eye.
std::vector<double> CellBlur(double cell) {
  const int r = int(std::ceil(3 * cell));
  std::vector<double> k(static_cast<std::size_t>(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[std::size_t(i + r)] = std::exp(-double(i * i) / (2.0 * cell * cell));
  for (double& v : k) v /= sum;
  return k;
}

std::vector<double> Gaussian() {
  std::vector<double> k(11);
  double sum = 0;
  for (int i = 0; i < 11; ++i) sum += k[i] = std::exp(-((i - 5) * (i - 5)) / (2 * 1.5 * 1.5));
  for (double& v : k) v /= sum;
  return k;
}

double MeanSsim(const Image& a, const Image& b) {
  const auto g = Gaussian();
  Image aa(a.width, a.height), bb(a.width, a.height), ab(a.width, a.height);
  for (std::size_t i = 0; i < a.v.size(); ++i)
    aa.v[i] = a.v[i] * a.v[i], bb.v[i] = b.v[i] * b.v[i], ab.v[i] = a.v[i] * b.v[i];
  const Image ma = Filter(a, g, g), mb = Filter(b, g, g), saa = Filter(aa, g, g), sbb = Filter(bb, g, g),
              sab = Filter(ab, g, g);
  const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  for (std::size_t i = 0; i < a.v.size(); ++i) {
    const double mx = ma.v[i], my = mb.v[i];
    const double vx = saa.v[i] - mx * mx, vy = sbb.v[i] - my * my, cxy = sab.v[i] - mx * my;
    total += ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
  }
  return total / double(a.v.size());
}

// Each cell's centre.
Image CellSamples(const Image& a, int cw, int ch) {
  Image out(a.width / cw, a.height / ch);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.at(x, y) = a.at(x * cw + cw / 2, y * ch + ch / 2);
  return out;
}

Image SobelMagnitude(const Image& a) {
  Image out(a.width, a.height);
  const auto at = [&](int x, int y) { return a.at(std::clamp(x, 0, a.width - 1), std::clamp(y, 0, a.height - 1)); };
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const double gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x - 1, y) -
                        at(x - 1, y + 1);
      const double gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - 2 * at(x, y - 1) -
                        at(x + 1, y - 1);
      out.at(x, y) = std::sqrt(gx * gx + gy * gy);
    }
  return out;
}

double Correlation(const Image& a, const Image& b) {
  const double n = double(a.v.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < a.v.size(); ++i) ma += a.v[i], mb += b.v[i];
  ma /= n, mb /= n;
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.v.size(); ++i) {
    const double da = a.v[i] - ma, db = b.v[i] - mb;
    ab += da * db, aa += da * da, bb += db * db;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

[[maybe_unused]] double CellError(const Image& a, const Image& b, int cw, int ch) {
  double total = 0;
  long cells = 0;
  for (int y0 = 0; y0 + ch <= a.height; y0 += ch)
    for (int x0 = 0; x0 + cw <= a.width; x0 += cw) {
      double sa = 0, sb = 0;
      for (int y = y0; y < y0 + ch; ++y)
        for (int x = x0; x < x0 + cw; ++x) sa += a.at(x, y), sb += b.at(x, y);
      const double d = (sa - sb) / (cw * ch);
      total += d * d;
      ++cells;
    }
  return cells ? total / double(cells) : 0;
}

// A file written as it comes.
class FileOutput : public gw::ByteOutput {
 public:
  explicit FileOutput(const std::string& path) : out_(path, std::ios::binary), path_(path) {
    if (!out_) throw std::runtime_error(path + ": cannot write");
  }
  void Write(const char* data, std::size_t size) override {
    if (!out_.write(data, std::streamsize(size))) throw std::runtime_error(path_ + ": cannot write");
  }

 private:
  std::ofstream out_;
  std::string path_;
};

// The text as the tool's PNG export draws art: each line as it is, the image as wide as the
// widest line.
void DrawText(const std::string& textPath, const std::string& pngPath, const gw::GlyphRasteriser& font) {
  const std::vector<std::string> lines = ReadLines(textPath);
  std::size_t columns = 0;
  for (const auto& l : lines) columns = std::max(columns, l.size());
  if (lines.empty() || columns == 0) throw std::runtime_error(textPath + ": no text");
  FileOutput file(pngPath);
  const auto png = gw::MakeArtWriter(gw::ExportFormat::kPng, file);
  png->Begin(gw::ArtFrame{std::int64_t(columns), std::int64_t(lines.size()), &font, {}});
  for (const auto& l : lines) png->Line(l, nullptr);
  png->End();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const gw::GlyphRasteriser font;
    if (argc == 2 && std::string(argv[1]) == "--metrics") {
      std::cout << font.Advance() << ' ' << font.LineHeight() << '\n';
      return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--draw") {
      DrawText(argv[2], argv[3], font);
      return 0;
    }
    if (argc < 3) {
      std::cerr << "usage: quality_bench --metrics | --draw TEXT OUT.png | PICTURE TEXT...\n";
      return 2;
    }
    const int cw = font.Advance(), ch = font.LineHeight();
    std::optional<Image> picture;
    std::string palette = gw::kDefaultAvailableCharacters;
    for (int i = 2; i < argc; ++i) {
      if (std::string arg = argv[i]; arg.starts_with("--palette=")) {
        palette = arg.substr(10);  // for the texts after it
        continue;
      }
      const std::vector<std::string> lines = ReadLines(argv[i]);
      std::size_t columns = 0;
      for (const auto& l : lines) columns = std::max(columns, l.size());
      if (lines.empty() || columns == 0) throw std::runtime_error(std::string(argv[i]) + ": no text");
      const Image text = RenderText(lines, int(columns), font, palette);
      // Every text of one call has the same grid as a rule: the picture is read once for it.
      if (!picture || picture->width != text.width || picture->height != text.height)
        picture.emplace(PictureGrey(argv[1], text.width, text.height));
      const Image blurredText = Filter(text, CellBlur(cw), CellBlur(ch)),
                  blurredPicture = Filter(*picture, CellBlur(cw), CellBlur(ch));
      if (const char* dump = std::getenv("QUALITY_DUMP")) {  // both blurred pictures, to look at
        for (const auto& [img, suffix] : {std::pair{&blurredText, "-text.pgm"}, {&blurredPicture, "-picture.pgm"}}) {
          std::ofstream out(std::string(dump) + suffix, std::ios::binary);
          out << "P5\n" << img->width << ' ' << img->height << "\n255\n";
          for (double v : img->v) out.put(char(std::clamp(int(v + 0.5), 0, 255)));
        }
      }
      const Image fineText = Filter(text, CellBlur(cw / 4.0), CellBlur(ch / 4.0)),
                  finePicture = Filter(*picture, CellBlur(cw / 4.0), CellBlur(ch / 4.0));
      std::printf("%.4f %.4f %.4f\n", MeanSsim(CellSamples(blurredText, cw, ch), CellSamples(blurredPicture, cw, ch)),
                  MeanSsim(fineText, finePicture), Correlation(SobelMagnitude(fineText), SobelMagnitude(finePicture)));
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quality_bench: " << e.what() << '\n';
    return 1;
  }
}
