// The art as a PNG image, written row by row as the lines arrive: no more of the image is held
// than the band of rows the next line can still reach.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "export/ArtRaster.h"
#include "export/WriterParts.h"
#include "platform/Error.h"
#include "platform/GlyphRasteriser.h"

namespace gw::detail {

namespace {

class PngWriter : public ArtWriter {
 public:
  PngWriter(ByteOutput& target, const ArtLook& look) : ArtWriter(target, look), look_(look) {
    if (look_.scale < 1 || look_.scale > kMaxPngScale) throw std::logic_error("PNG scale out of range");
  }
  ~PngWriter() override {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
  }

  bool NeedsColour() const override { return true; }

  void Begin(const ArtFrame& frame) override {
    if (!frame.font) throw std::logic_error("an image needs the art's font");
    const GlyphRasteriser& font = *frame.font;
    const std::int64_t scale = look_.scale;
    // Worked out in 64 bits from sides that are each at most 2^31 cells: no overflow.
    const std::int64_t width = frame.columns * font.Advance() * scale;
    const std::int64_t height = frame.lines * font.LineHeight() * scale;
    if (width <= 0 || height <= 0) throw Error(msg::kNothingToDraw);
    if (width > kMaxPngSide || height > kMaxPngSide) throw ImageTooLarge(width, height, kMaxPngSide);

    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, OnError, OnWarning);
    if (!png_) throw SystemError(ENOMEM);
    info_ = png_create_info_struct(png_);
    if (!info_) throw SystemError(ENOMEM);
    Guard([&] {
      png_set_write_fn(png_, this, WriteBytes, nullptr);
      // Text art is long runs of one colour: the fastest compression gives nearly the smallest
      // files, and filters would only cost time (measured on coloured art of photos).
      png_set_compression_level(png_, 1);
      png_set_filter(png_, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
      png_set_IHDR(png_, info_, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                   PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png_, info_);
    });
    if (scale > 1) scaled_.resize(std::size_t(width) * 3);
    raster_.emplace(font, frame.columns, frame.lines, look_.darkBackground,
                    [this](const std::uint8_t* rgb) { WriteRow(rgb); });
  }

  void Line(std::string_view chars, const TColor* colours) override {
    if (raster_) raster_->Line(chars, colours);
  }

  void End() override {
    if (!raster_) throw std::logic_error("an image ended before it began");
    raster_->Finish();
    Guard([&] { png_write_end(png_, nullptr); });
    ArtWriter::End();
  }

 private:
  void WriteRow(const std::uint8_t* rgb) {
    const int scale = look_.scale;
    if (scale == 1) {
      Guard([&] { png_write_row(png_, rgb); });
      return;
    }
    // Each pixel `scale` times across, and the row `scale` times down.
    std::uint8_t* out = scaled_.data();
    const std::size_t pixels = scaled_.size() / 3 / std::size_t(scale);
    for (std::size_t x = 0; x < pixels; ++x, rgb += 3)
      for (int k = 0; k < scale; ++k, out += 3) {
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
      }
    for (int k = 0; k < scale; ++k) Guard([&] { png_write_row(png_, scaled_.data()); });
  }

  // Runs libpng calls; a libpng error comes back here through longjmp and leaves as an
  // exception: the output's own when writing failed, else libpng's text. Nothing between here
  // and libpng has a destructor to skip. After an error every later call fails the same way.
  template <class F>
  void Guard(F&& call) {
    Rethrow();
    if (setjmp(png_jmpbuf(png_))) {
      failed_ = true;
      Rethrow();
    }
    call();
  }

  void Rethrow() {
    if (!failed_) return;
    if (writeError_) std::rethrow_exception(writeError_);
    throw PngError(reason_);
  }

  [[noreturn]] static void OnError(png_structp png, png_const_charp message) {
    auto& self = *static_cast<PngWriter*>(png_get_error_ptr(png));
    std::snprintf(self.reason_, sizeof self.reason_, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
  }
  static void OnWarning(png_structp, png_const_charp) {}

  static void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    auto& self = *static_cast<PngWriter*>(png_get_io_ptr(png));
    bool failed = false;
    try {
      self.Append(std::string_view(reinterpret_cast<const char*>(data), length));
    } catch (...) {
      self.writeError_ = std::current_exception();
      failed = true;
    }
    // Outside the handler: longjmp must not leave a catch block.
    if (failed) png_error(png, "the image could not be written");
  }

  ArtLook look_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::optional<ArtRaster> raster_;
  std::vector<std::uint8_t> scaled_;
  std::exception_ptr writeError_;
  char reason_[200] = {};
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<ArtWriter> MakePngWriter(ByteOutput& target, const ArtLook& look) {
  return std::make_unique<PngWriter>(target, look);
}

}  // namespace gw::detail
