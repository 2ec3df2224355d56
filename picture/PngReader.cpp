#include "picture/PngReader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"

namespace gw {

namespace detail {

struct PngState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  char reason[200] = {};  // libpng's text for the error that ended the decoder
  bool failed = false;
  Warn warn;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  int next = 0;                     // the next row handed out
  std::vector<std::uint8_t> whole;  // an interlaced picture, decoded whole

  ~PngState() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  }

  // Runs libpng calls; a libpng error comes back here through longjmp and leaves as an
  // exception. Nothing between here and libpng has a destructor to skip. After an error
  // libpng's state is undefined, so every later call fails the same way.
  template <class F>
  void Guard(F&& call) {
    if (failed) throw PngError(reason);
    if (setjmp(png_jmpbuf(png))) {
      failed = true;
      throw PngError(reason);
    }
    call();
  }
};

}  // namespace detail

namespace {

detail::PngState& StateOf(png_structp png) { return *static_cast<detail::PngState*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  detail::PngState& s = StateOf(png);
  std::snprintf(s.reason, sizeof s.reason, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, extra image data) are not fatal; the reader's Warn
// decides whether anyone is told.
void OnWarning(png_structp png, png_const_charp message) {
  const detail::PngState& s = StateOf(png);
  if (s.warn) s.warn(message ? message : "unknown warning");
}

void ReadBytes(png_structp png, png_bytep out, png_size_t length) {
  auto& s = *static_cast<detail::PngState*>(png_get_io_ptr(png));
  if (length > s.size - s.at) png_error(png, "the file ends early");
  std::memcpy(out, s.data + s.at, length);
  s.at += length;
}

}  // namespace

PngRowDecoder::PngRowDecoder(const std::uint8_t* data, std::size_t size, Warn warn)
    : s_(std::make_unique<detail::PngState>()) {
  detail::PngState& s = *s_;
  s.warn = std::move(warn);
  s.data = data;
  s.size = data ? size : 0;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
  if (!s.png) throw SystemError(ENOMEM);
  s.info = png_create_info_struct(s.png);
  if (!s.info) throw SystemError(ENOMEM);
  png_set_read_fn(s.png, &s, ReadBytes);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  s.Guard([&] {
    // The picture's size is checked below, with the other readers' limits, rather than
    // against libpng's smaller defaults.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // libpng reads an ancillary chunk whole into memory at the length its header claims, before
    // its bytes are seen to be missing: a 162-byte file claiming a 1 GiB sPLT chunk took 1 GiB
    // and seconds. Only tRNS changes the pixels this reader gives (gamma is taken as 1 and the
    // background is white whatever the file says), so the others are passed over unread.
    static constexpr png_byte kUnused[] =
        "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kUnused, int(sizeof kUnused / 5));
    png_read_info(s.png, s.info);
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  });
  CheckPictureSize(width, height);
  s.width = int(width);
  s.height = int(height);
  s.interlaced = interlace != PNG_INTERLACE_NONE;
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0;

  png_size_t rowBytes = 0;
  s.Guard([&] {
    png_set_scale_16(s.png);
    png_set_expand(s.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_gray_to_rgb(s.png);
    if (alpha) {
      // libpng composites before it scales 16-bit channels, so nothing is rounded twice. The
      // samples are taken as they are stored (gamma 1): a gAMA chunk does not change the result.
      png_color_16 white{};
      white.red = white.green = white.blue = white.gray = 255;
      png_set_gamma_fixed(s.png, PNG_FP_1, PNG_FP_1);
      png_set_background_fixed(s.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
    }
    png_set_bgr(s.png);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    rowBytes = png_get_rowbytes(s.png, s.info);
  });
  if (rowBytes != std::size_t(s.width) * 3) throw PngError("unexpected row layout");
}

PngRowDecoder::~PngRowDecoder() = default;
PngRowDecoder::PngRowDecoder(PngRowDecoder&&) noexcept = default;
PngRowDecoder& PngRowDecoder::operator=(PngRowDecoder&&) noexcept = default;

int PngRowDecoder::Width() const { return s_->width; }
int PngRowDecoder::Height() const { return s_->height; }

int PngRowDecoder::ReadRows(std::uint8_t* out, std::size_t stride, int count) {
  detail::PngState& s = *s_;
  const int n = std::max(0, std::min(count, s.height - s.next));
  if (n == 0) return 0;
  const std::size_t rowBytes = std::size_t(s.width) * 3;
  if (s.interlaced) {
    if (s.whole.empty()) {
      // CheckPictureSize bounds this to three bytes for each pixel of the largest bitmap.
      s.whole.resize(std::max<std::size_t>(1, rowBytes * std::size_t(s.height)));
      std::vector<png_bytep> rows(std::size_t(s.height));
      for (int y = 0; y < s.height; ++y) rows[std::size_t(y)] = s.whole.data() + rowBytes * std::size_t(y);
      png_bytepp pointers = rows.data();
      s.Guard([&] { png_read_image(s.png, pointers); });
    }
    for (int i = 0; i < n; ++i)
      std::memcpy(out + stride * std::size_t(i), s.whole.data() + rowBytes * std::size_t(s.next + i), rowBytes);
  } else {
    for (int i = 0; i < n; ++i) {
      png_bytep row = out + stride * std::size_t(i);
      s.Guard([&] { png_read_row(s.png, row, nullptr); });
    }
  }
  s.next += n;
  return n;
}

TPicture DecodePng(const std::uint8_t* data, std::size_t size, const Warn& warn) {
  PngRowDecoder decoder(data, size, warn);
  TPicture picture(decoder.Width(), decoder.Height(), PixelFormat::k24Bit);
  if (!picture.Empty()) decoder.ReadRows(picture.Row(0), picture.RowBytes(), picture.Height());
  return picture;
}

}  // namespace gw
