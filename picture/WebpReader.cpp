#include "picture/WebpReader.h"

#include <webp/decode.h>

#include <cerrno>
#include <new>
#include <vector>

#include "platform/Error.h"

namespace gw {

namespace {

[[noreturn]] void Fail(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      throw SystemError(ENOMEM);
    case VP8_STATUS_NOT_ENOUGH_DATA:
      throw WebpError("the file ends early");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      throw WebpError("a feature this reader does not know");
    default:
      throw WebpError("the data is not valid");
  }
}

// libpng's rounding of a pixel put onto a background (png_composite), so that a WebP and a PNG
// of the same translucent pixels give the same colours.
std::uint8_t OntoWhite(unsigned value, unsigned alpha) {
  const unsigned sum = value * alpha + 255 * (255 - alpha) + 128;
  return std::uint8_t((sum + (sum >> 8)) >> 8);
}

// Decodes into `rows`, `stride` bytes apart, in `mode`.
void DecodeInto(const std::uint8_t* data, std::size_t size, WEBP_CSP_MODE mode, std::uint8_t* rows, std::size_t stride,
                std::size_t bytes) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) throw WebpError("the decoder does not match its library");
  config.output.colorspace = mode;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rows;
  config.output.u.RGBA.stride = int(stride);
  config.output.u.RGBA.size = bytes;
  const VP8StatusCode status = WebPDecode(data, size, &config);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) Fail(status);
}

}  // namespace

WebpHeader ReadWebpHeader(const std::uint8_t* data, std::size_t size) {
  WebPBitstreamFeatures features;
  const VP8StatusCode status = WebPGetFeatures(data, size, &features);
  if (status != VP8_STATUS_OK) Fail(status);
  // An animation is a canvas of frames that each cover part of it; its first frame alone is
  // not the picture the file shows.
  if (features.has_animation) throw WebpError("animated pictures are not read");
  return {features.width, features.height, features.has_alpha != 0};
}

TPicture DecodeWebp(const std::uint8_t* data, std::size_t size) {
  const WebpHeader header = ReadWebpHeader(data, size);
  TPicture picture(header.width, header.height, PixelFormat::k24Bit);
  if (picture.Empty()) return picture;
  const std::size_t stride = picture.RowBytes();
  if (!header.alpha) {
    DecodeInto(data, size, MODE_BGR, picture.Row(0), stride, stride * std::size_t(picture.Height()));
    return picture;
  }
  // CheckPictureSize has bounded this to four bytes for each pixel of the largest bitmap.
  const std::size_t bgraStride = std::size_t(header.width) * 4;
  std::vector<std::uint8_t> bgra;
  try {
    bgra.resize(bgraStride * std::size_t(header.height));
  } catch (const std::bad_alloc&) {
    throw SystemError(ENOMEM);
  }
  DecodeInto(data, size, MODE_BGRA, bgra.data(), bgraStride, bgra.size());
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* in = bgra.data() + bgraStride * std::size_t(y);
    std::uint8_t* out = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, in += 4, out += 3) {
      out[0] = OntoWhite(in[0], in[3]);
      out[1] = OntoWhite(in[1], in[3]);
      out[2] = OntoWhite(in[2], in[3]);
    }
  }
  return picture;
}

}  // namespace gw
