// JPEG decoding through libjpeg: full size, floating-point inverse transform, fancy upsampling
// and block smoothing; colour files come out as 24-bit colour, greyscale files quantised to
// 236 grey levels with Floyd-Steinberg dithering, CMYK and YCCK files converted to RGB.
// Every decoder error fails with "JPEG error #%d" and libjpeg's message code (its own words for
// the code in the error's plain wording); a file that ends early is completed as libjpeg
// completes missing data, without an error: a Warn, where given, is told libjpeg's first
// warning of each decoder (a premature end, corrupt data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "colour/ColorConv.h"
#include "picture/Orientation.h"
#include "picture/Picture.h"
#include "platform/Concurrency.h"
#include "platform/Error.h"
#include "platform/RowSource.h"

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
  JpegRowDecoder(const std::uint8_t* data, std::size_t size, Warn warn = {});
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

  // Before Start: asks ReadRows for 24-bit rows red, green, blue instead, where that costs
  // nothing (a colour file, libjpeg-turbo converting straight into either order). Returns
  // whether they will come so.
  bool AskRedFirst();

  // Greyscale files, once started: the decoder's grey levels.
  const std::vector<TColorTriple>& ColorTable() const;

  int RowsRead() const;

  // Whether a second decoder over the same bytes can skip to any row and give the rows from
  // there exactly as this one does: a colour file in one scan. Greyscale files are dithered
  // with an error that runs down the rows, and a file in several scans is read whole before
  // its first row comes out, so neither gains from a second decoder.
  bool CanSplit() const;

  // Starts, and passes over the next `rows` rows: their data is read (and its errors are
  // those of a full decode) but no pixel is made. The rows after come out as a full decode
  // gives them.
  void Skip(int rows);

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

// A JPEG's rows as a RowSource, decoded a few at a time, over bytes that outlive it. Where the
// file CanSplit, RowsFrom gives a second decoder over the same bytes that skips to its row.
class JpegRows : public RowSource {
 public:
  // `firstRow`: the rows above it are skipped (see JpegRowDecoder::Skip) at the first read.
  JpegRows(const std::uint8_t* data, std::size_t size, int firstRow = 0, Warn warn = {});
  int Width() const override { return decoder_.Width(); }
  int Height() const override { return decoder_.Height(); }
  int ReadRows(std::uint8_t* out, std::size_t stride, int count) override;
  bool CanSplit() const override { return firstRow_ == 0 && decoder_.CanSplit(); }
  double SplitFraction() const override;
  std::unique_ptr<RowSource> RowsFrom(int row) override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  int firstRow_;
  Warn warn_;  // for a second decoder too
  bool skipped_ = false;
  JpegRowDecoder decoder_;
};

// The whole picture: 24-bit colour, or for greyscale files 8 bits per pixel whose colour
// table holds the decoder's grey levels. A large file that CanSplit is decoded on two threads,
// the lower rows by a second decoder, with the same pixels and the same error as one decoder
// (the upper part's error first, being earlier in the file); the second thread is joined
// before the call returns, also on an error. `parallelism` decides whether and where to split.
// An EXIF `orientation` other than upright gives the picture turned as it says, each decoder
// putting its rows in their turned places as it decodes them (TurnedRows).
TPicture DecodeJpeg(const std::uint8_t* data, std::size_t size, const Parallelism& parallelism = Parallelism::Serial(),
                    Orientation orientation = Orientation::kUpright, const Warn& warn = {});

// Where DecodeJpeg and a streamed conversion split a picture of this many pixels: the first
// row of the second decoder, as a fraction of the height, or 0 for a picture too small to gain
// from a second thread. A parallelism's forced row is not applied here.
double JpegSplitFraction(std::int64_t pixels);

}  // namespace gw
