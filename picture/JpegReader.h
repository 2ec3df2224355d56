// JPEG decoding through libjpeg: full size, floating-point inverse transform, fancy upsampling
// and block smoothing; colour files come out as 24-bit colour, greyscale files quantised to
// 236 grey levels with Floyd-Steinberg dithering, CMYK and YCCK files converted to RGB.
// Every decoder error fails with "JPEG error #%d" and libjpeg's message code; a file that
// ends early is completed as libjpeg completes missing data, without an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "colour/ColorConv.h"
#include "picture/Picture.h"

namespace gw {

namespace detail {
struct JpegState;
}

// Decodes a JPEG file held in memory a few rows at a time, so that a large picture never
// has to be held whole. The bytes must outlive the decoder.
class JpegRowDecoder {
 public:
  // Parses the header at once; 0 bytes fail with code 42 and a file that does not begin
  // with a start-of-image marker with code 53.
  JpegRowDecoder(const std::uint8_t* data, std::size_t size);
  ~JpegRowDecoder();
  JpegRowDecoder(JpegRowDecoder&&) noexcept;
  JpegRowDecoder& operator=(JpegRowDecoder&&) noexcept;

  int Width() const;
  int Height() const;
  bool Greyscale() const;  // one component: decoded to indices into ColorTable()

  // Starts decoding (a progressive file is read whole here). Fails with the out-of-memory
  // System Error when the declared size is beyond the largest bitmap, before decoding.
  // ReadRows and ReadIndexRows start by themselves when needed.
  void Start();

  // Greyscale files, once started: the decoder's grey levels.
  const std::vector<TColorTriple>& ColorTable() const;

  int RowsRead() const;

  // Decodes up to `count` next rows, top to bottom, as 24-bit blue, green, red, the rows
  // `stride` bytes apart; greyscale through ColorTable(). Returns how many rows it gave,
  // 0 once every row has been read.
  int ReadRows(std::uint8_t* out, std::size_t stride, int count);

  // Greyscale files only: as ReadRows, with one colour-table index per pixel.
  int ReadIndexRows(std::uint8_t* out, std::size_t stride, int count);

 private:
  int Read(std::uint8_t* out, std::size_t stride, int count, bool indices);

  std::unique_ptr<detail::JpegState> s_;
};

// The whole picture: 24-bit colour, or for greyscale files 8 bits per pixel whose colour
// table holds the decoder's grey levels.
TPicture DecodeJpeg(const std::uint8_t* data, std::size_t size);

// DecodeJpeg over a file's content; "Cannot open file "%s". %s" when it cannot be read.
TPicture LoadJpegFile(const std::string& path);

}  // namespace gw
