/*
 * Builds encoded pictures in memory: the EXIF bytes are laid out by hand, while libjpeg, libpng
 * and libwebp do the picture formats. The result of ExifWithOrientation can go to EncodeJpeg as
 * its `app1`. Buffers allocated by a library are copied into a vector and released before
 * returning. PNG and WebP failures throw, whereas libjpeg's standard error handler ends the
 * process.
 */
#include "Encoders.h"

#include <png.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace gw::test {

namespace {

// Appends the low `bytes` bytes of `value`: 0x0112 in two bytes becomes 01 12 big-endian and 12 01
// little-endian.
void Put(Bytes& out, std::uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    out.push_back(std::uint8_t(value >> shift));
  }
}

// Takes ownership of `data`, which must come from libwebp's allocator because WebPFree releases
// it. A size of 0 is how the encoder reports failure.
Bytes Webp(std::size_t size, std::uint8_t* data) {
  if (size == 0) throw std::runtime_error("WebP encoding failed");
  Bytes bytes(data, data + size);
  WebPFree(data);
  return bytes;
}

}  // namespace

Bytes ExifWithOrientation(std::uint32_t orientation, bool bigEndian, std::uint16_t type, int entriesBefore) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  b.push_back(bigEndian ? 'M' : 'I');
  b.push_back(bigEndian ? 'M' : 'I');
  Put(b, 42, 2, bigEndian);
  // Offsets count from the byte-order mark, not from "Exif": 2 + 2 + 4 bytes of header make 8.
  Put(b, 8, 4, bigEndian);  // the first directory right after the header
  Put(b, std::uint32_t(entriesBefore + 1), 2, bigEndian);
  for (int i = 0; i < entriesBefore; ++i) {  // ImageWidth-like SHORT entries
    Put(b, 0x0100 + std::uint32_t(i), 2, bigEndian);
    Put(b, 3, 2, bigEndian);
    Put(b, 1, 4, bigEndian);
    Put(b, 640, 2, bigEndian);
    Put(b, 0, 2, bigEndian);
  }
  Put(b, 0x0112, 2, bigEndian);
  Put(b, type, 2, bigEndian);
  Put(b, 1, 4, bigEndian);
  // The value field is four bytes wide and a SHORT fills its first two in either byte order, so
  // big-endian 6 is 00 06 00 00, not 00 00 00 06.
  if (type == 4) {
    Put(b, orientation, 4, bigEndian);
  } else {
    Put(b, orientation, 2, bigEndian);
    Put(b, 0, 2, bigEndian);
  }
  Put(b, 0, 4, bigEndian);  // no next directory
  return b;
}

Bytes EncodeJpeg(const RgbaPixels& pixels, const std::optional<Bytes>& app1) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(pixels.width);
  cinfo.image_height = JDIMENSION(pixels.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  // Must follow jpeg_set_defaults, which would otherwise leave the chroma at reduced resolution.
  for (int i = 0; i < cinfo.num_components; ++i)
    cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts extra markers only between starting the compression and the first scanline.
  if (app1) jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1->data(), unsigned(app1->size()));
  std::vector<std::uint8_t> row(std::size_t(pixels.width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < pixels.width; ++x)
      for (int c = 0; c < 3; ++c) row[std::size_t(x) * 3 + c] = pixels.At(x, int(cinfo.next_scanline))[c];
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // `buffer` and `size` are final only once jpeg_finish_compress has run.
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

Bytes EncodePng(const RgbaPixels& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(pixels.width);
  image.height = png_uint_32(pixels.height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no buffer this call only computes the size needed; the second one writes, and `size` then
  // holds the bytes used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.rgba.data(), 0, nullptr))
    throw std::runtime_error("PNG encoding failed");
  Bytes bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.rgba.data(), 0, nullptr))
    throw std::runtime_error("PNG encoding failed");
  bytes.resize(size);
  return bytes;
}

Bytes EncodeWebpLossless(const RgbaPixels& pixels) {
  std::uint8_t* out = nullptr;
  const std::size_t size =
      WebPEncodeLosslessRGBA(pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4, &out);
  return Webp(size, out);
}

Bytes EncodeWebpLossy(const RgbaPixels& pixels) {
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) rgb.insert(rgb.end(), &pixels.rgba[i], &pixels.rgba[i] + 3);
  std::uint8_t* out = nullptr;
  const std::size_t size = WebPEncodeRGB(rgb.data(), pixels.width, pixels.height, pixels.width * 3, 80, &out);
  return Webp(size, out);
}

}  // namespace gw::test
