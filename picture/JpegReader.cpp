#include "picture/JpegReader.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "platform/Bitmap24.h"
#include "platform/Concurrency.h"
#include "platform/Error.h"

namespace gw {

namespace detail {

struct JpegState {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  jpeg_source_mgr src{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool created = false;
  bool started = false;
  bool finished = false;
  bool failed = false;
  bool redFirst = false;
  int failedCode = 0;
  std::string failedWords;  // libjpeg's text for the failed code
  Warn warn;
  JSAMPARRAY row = nullptr;  // libjpeg's own one-row buffer, released with the decoder
  std::vector<TColorTriple> table;

  ~JpegState() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }

  // Runs libjpeg calls; a decoder error comes back here through longjmp and leaves as an
  // exception. Nothing between here and libjpeg has a destructor to skip.
  // After an error libjpeg's state is undefined, so every later call fails the same way.
  template <class F>
  void Guard(F&& call) {
    if (failed) throw JpegError(failedCode, failedWords);
    if (setjmp(jump)) {
      failed = true;
      failedCode = err.msg_code;
      char words[JMSG_LENGTH_MAX] = {};
      err.format_message(reinterpret_cast<j_common_ptr>(&cinfo), words);
      failedWords = words;
      throw JpegError(failedCode, failedWords);
    }
    call();
  }
};

}  // namespace detail

namespace {

// Every scan of a progressive file passes over the whole picture again, and a file may repeat a
// scan as often as it likes (the decoder only warns), so a few kilobytes of repeats can keep it
// busy for minutes. Real encoders write a few dozen scans at most (libjpeg's own scripts: 10);
// a hundred bounds the repeats to about the cost of decoding the picture once more.
constexpr int kMaxScans = 100;

// A file read in several scans keeps every coefficient of the picture until its last scan: two
// bytes for each of 64 per block and component, up to eight bytes a pixel. That buffer may be
// twice the largest picture at 24 bits; beyond, the file is refused before anything is made.
constexpr std::uint64_t kMaxCoefficientBytes = 2 * kMaxBitmapPixels * 3;
// libjpeg's own limit on what it allocates, a second guard should the count above miss a case:
// the coefficients and a margin for its row buffers and tables.
constexpr std::uint64_t kMaxDecoderBytes = kMaxCoefficientBytes + (std::uint64_t(64) << 20);

// Measured as the wall time of a whole decode, one decoder against two, on the 6028 x 3391
// photo scaled down: on an idle machine two decoders win from about 0.4 megapixels (0.77 of one
// decoder at 0.33 Mpx... 0.66 at 5.8 Mpx; 1.6 times one decoder at 0.04 Mpx, where starting a
// second decoder is most of the work); with one core busy elsewhere they win only from about
// 2 Mpx. One megapixel loses little in the worst case (a millisecond) and gains in the usual one.
constexpr std::int64_t kMinSplitPixels = std::int64_t(1) << 20;
// Where the two parts' processor times meet on that photo (each thread's own clock, so the
// figure holds on a busy machine): 0.058 s above against 0.060 s below.
constexpr double kSplitFraction = 0.59;

detail::JpegState& StateOf(j_common_ptr cinfo) { return *static_cast<detail::JpegState*>(cinfo->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { std::longjmp(StateOf(cinfo).jump, 1); }

// Warnings (corrupt data, a premature end) are not fatal; libjpeg passes on the first of a
// decode only, and the reader's Warn decides whether anyone is told.
void PassOnWarning(j_common_ptr cinfo) {
  const detail::JpegState& s = StateOf(cinfo);
  if (!s.warn) return;
  char words[JMSG_LENGTH_MAX] = {};
  cinfo->err->format_message(cinfo, words);
  s.warn(words);
}

void WatchScans(j_common_ptr cinfo) {
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
    ERREXIT1(cinfo, JERR_BAD_SCAN_SCRIPT, kMaxScans);
}

// The bytes of the whole-picture coefficient buffer, 0 for a file read in one scan.
std::uint64_t CoefficientBytes(const jpeg_decompress_struct& c) {
  if (!c.progressive_mode && c.comps_in_scan >= c.num_components) return 0;
  std::uint64_t bytes = 0;
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& comp = c.comp_info[i];
    // Rows and columns of blocks are allocated in whole groups of the sampling factors.
    const auto roundUp = [](std::uint64_t n, std::uint64_t to) { return to ? (n + to - 1) / to * to : n; };
    bytes += roundUp(comp.width_in_blocks, std::uint64_t(comp.h_samp_factor)) *
             roundUp(comp.height_in_blocks, std::uint64_t(comp.v_samp_factor)) * sizeof(JBLOCK);
  }
  return bytes;
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start, so being asked for more means the file
// has ended: an empty file is an error, otherwise an end-of-image marker finishes it.
boolean FillInput(j_decompress_ptr cinfo) {
  static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
  if (StateOf(reinterpret_cast<j_common_ptr>(cinfo)).size == 0) ERREXIT(cinfo, JERR_INPUT_EMPTY);
  WARNMS(cinfo, JWRN_JPEG_EOF);  // as libjpeg's own file source says of a file cut short
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  while (count > long(cinfo->src->bytes_in_buffer)) {
    count -= long(cinfo->src->bytes_in_buffer);
    FillInput(cinfo);
  }
  cinfo->src->next_input_byte += count;
  cinfo->src->bytes_in_buffer -= std::size_t(count);
}

}  // namespace

JpegRowDecoder::JpegRowDecoder(const std::uint8_t* data, std::size_t size, Warn warn)
    : s_(std::make_unique<detail::JpegState>()) {
  detail::JpegState& s = *s_;
  s.warn = std::move(warn);
  s.data = data;
  s.size = size;
  s.cinfo.err = jpeg_std_error(&s.err);
  s.err.error_exit = ErrorExit;
  s.err.output_message = PassOnWarning;
  s.cinfo.client_data = &s;
  s.Guard([&] {
    jpeg_create_decompress(&s.cinfo);
    s.created = true;
  });
  s.cinfo.mem->max_memory_to_use = long(kMaxDecoderBytes);
  s.progress.progress_monitor = WatchScans;
  s.cinfo.progress = &s.progress;
  s.src.init_source = InitSource;
  s.src.fill_input_buffer = FillInput;
  s.src.skip_input_data = SkipInput;
  s.src.resync_to_restart = jpeg_resync_to_restart;
  s.src.term_source = TermSource;
  s.src.next_input_byte = data;
  s.src.bytes_in_buffer = size;
  s.cinfo.src = &s.src;
  s.Guard([&] { jpeg_read_header(&s.cinfo, TRUE); });
}

JpegRowDecoder::~JpegRowDecoder() = default;
JpegRowDecoder::JpegRowDecoder(JpegRowDecoder&&) noexcept = default;
JpegRowDecoder& JpegRowDecoder::operator=(JpegRowDecoder&&) noexcept = default;

int JpegRowDecoder::Width() const { return int(s_->cinfo.image_width); }
int JpegRowDecoder::Height() const { return int(s_->cinfo.image_height); }
bool JpegRowDecoder::Greyscale() const { return s_->cinfo.num_components == 1; }
const std::vector<TColorTriple>& JpegRowDecoder::ColorTable() const { return s_->table; }
int JpegRowDecoder::RowsRead() const { return s_->started ? int(s_->cinfo.output_scanline) : 0; }

bool JpegRowDecoder::CanSplit() const {
  const jpeg_decompress_struct& c = s_->cinfo;
  return !s_->started && c.num_components > 1 && !c.progressive_mode && CoefficientBytes(c) == 0;
}

void JpegRowDecoder::Skip(int rows) {
  Start();
  detail::JpegState& s = *s_;
  if (rows <= 0) return;
  s.Guard([&] { jpeg_skip_scanlines(&s.cinfo, JDIMENSION(rows)); });
}

bool JpegRowDecoder::AskRedFirst() {
#ifdef JCS_EXTENSIONS
  const jpeg_decompress_struct& c = s_->cinfo;
  s_->redFirst =
      !s_->started && c.num_components > 1 && c.jpeg_color_space != JCS_CMYK && c.jpeg_color_space != JCS_YCCK;
#endif
  return s_->redFirst;
}

void JpegRowDecoder::Start() {
  detail::JpegState& s = *s_;
  if (s.started) return;
  jpeg_decompress_struct& c = s.cinfo;
  c.scale_num = 1;
  c.scale_denom = 1;
  // libjpeg's default is the integer transform; the floating-point one is asked for.
  c.dct_method = JDCT_FLOAT;
  c.do_fancy_upsampling = TRUE;
  c.do_block_smoothing = TRUE;
  if (c.num_components == 1) {
    c.out_color_space = JCS_GRAYSCALE;
    c.quantize_colors = TRUE;
    c.desired_number_of_colors = 236;
  } else if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK) {
    c.out_color_space = JCS_CMYK;  // libjpeg has no CMYK-to-RGB step; ours follows
  } else {
    // libjpeg-turbo delivers the same RGB conversion in our byte order, so rows can be decoded
    // straight into the caller's buffer without a swap.
#ifdef JCS_EXTENSIONS
    c.out_color_space = s.redFirst ? JCS_EXT_RGB : JCS_EXT_BGR;
#else
    c.out_color_space = JCS_RGB;
#endif
  }
  CheckBitmapSize(c.image_width, c.image_height);
  if (CoefficientBytes(c) > kMaxCoefficientBytes)
    throw Error(SystemError(ENOMEM).what(),
                JpegBufferTooLargeText(c.image_width, c.image_height, CoefficientBytes(c), kMaxCoefficientBytes));
  s.Guard([&] {
    jpeg_start_decompress(&c);
    s.row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                   c.output_width * JDIMENSION(c.output_components), 1);
  });
  s.started = true;
  if (c.quantize_colors)
    for (int i = 0; i < c.actual_number_of_colors; ++i) {
      const std::uint8_t grey = c.colormap[0][i];
      s.table.push_back({grey, grey, grey});
    }
}

namespace {

// Adobe's CMYK is stored inverted (255 = no ink), so each channel is its value times the
// inverted black, scaled back to 0..255 and rounded.
std::uint8_t InkToLight(unsigned value, unsigned black) { return std::uint8_t((value * black + 127) / 255); }

}  // namespace

int JpegRowDecoder::ReadRows(std::uint8_t* out, std::size_t stride, int count) {
  return Read(out, stride, count, false);
}

int JpegRowDecoder::ReadIndexRows(std::uint8_t* out, std::size_t stride, int count) {
  if (!Greyscale()) throw std::logic_error("JpegRowDecoder::ReadIndexRows: not a greyscale file");
  return Read(out, stride, count, true);
}

int JpegRowDecoder::Read(std::uint8_t* out, std::size_t stride, int count, bool indices) {
  Start();
  detail::JpegState& s = *s_;
  const jpeg_decompress_struct& c = s.cinfo;
  int given = 0;
#ifdef JCS_EXTENSIONS
  if ((c.out_color_space == JCS_EXT_BGR || c.out_color_space == JCS_EXT_RGB) && !indices) {
    constexpr int kBatch = 16;
    while (given < count && c.output_scanline < c.output_height) {
      JSAMPROW rows[kBatch];
      const int n = std::min(kBatch, count - given);
      for (int i = 0; i < n; ++i) rows[i] = out + std::size_t(i) * stride;
      JDIMENSION got = 0;
      s.Guard([&] { got = jpeg_read_scanlines(&s.cinfo, rows, JDIMENSION(n)); });
      if (got == 0) break;  // our source never suspends; this only guards the loop
      given += int(got);
      out += std::size_t(got) * stride;
    }
  }
#endif
  for (; given < count && c.output_scanline < c.output_height; ++given, out += stride) {
    s.Guard([&] { jpeg_read_scanlines(&s.cinfo, s.row, 1); });
    const JSAMPLE* in = s.row[0];
    if (indices) {
      std::copy_n(in, c.output_width, out);
      continue;
    }
    std::uint8_t* o = out;
    const JDIMENSION width = c.output_width;
    if (c.out_color_space == JCS_GRAYSCALE) {
      for (JDIMENSION x = 0; x < width; ++x, o += 3) {
        const TColorTriple t = in[x] < s.table.size() ? s.table[in[x]] : TColorTriple{0, 0, 0};
        o[0] = t.Blue;
        o[1] = t.Green;
        o[2] = t.Red;
      }
    } else if (c.out_color_space == JCS_CMYK) {
      for (const JSAMPLE* p = in; p != in + width * 4; p += 4, o += 3) {
        o[0] = InkToLight(p[2], p[3]);
        o[1] = InkToLight(p[1], p[3]);
        o[2] = InkToLight(p[0], p[3]);
      }
    } else if (c.out_color_space != JCS_RGB) {
      std::copy_n(in, std::size_t(width) * 3, o);  // already in the order asked for
    } else {
      for (const JSAMPLE* p = in; p != in + width * 3; p += 3, o += 3) {
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
      }
    }
  }
  if (given > 0 && c.output_scanline == c.output_height && !s.finished) {
    s.finished = true;
    s.Guard([&] { jpeg_finish_decompress(&s.cinfo); });
  }
  return given;
}

double JpegSplitFraction(std::int64_t pixels) {
  // Below this a second thread costs more than it saves.
  if (pixels < kMinSplitPixels) return 0.0;
  // The second decoder reads the upper rows' data too, at about 0.35 of what decoding them
  // costs; both parts take as long when the split lies near 1 / (2 - 0.35) of the height.
  return kSplitFraction;
}

namespace {

// The rows from `firstRow`, `count` of them, put in their places in the picture: straight into
// its rows where it is seen as stored, otherwise a band at a time through `turned` (red first
// where the decoder was asked for that).
void DecodePart(JpegRowDecoder& decoder, TPicture& picture, const TurnedRows* turned, bool redFirst, int firstRow,
                int count) {
  const bool indices = decoder.Greyscale();
  const auto read = [&](std::uint8_t* out, std::size_t stride, int rows) {
    return indices ? decoder.ReadIndexRows(out, stride, rows) : decoder.ReadRows(out, stride, rows);
  };
  if (!turned) {
    read(picture.Row(firstRow), picture.RowBytes(), count);
    return;
  }
  const std::size_t stride = std::size_t(decoder.Width()) * (indices ? 1 : 3);
  std::vector<std::uint8_t> band(stride * kTurnBandRows);
  for (int row = firstRow, end = firstRow + count; row < end;) {
    const int got = read(band.data(), stride, std::min(turned->BandRows(row), end - row));
    if (got == 0) break;
    turned->Place(row, band.data(), stride, got, redFirst);
    row += got;
  }
}

}  // namespace

TPicture DecodeJpeg(const std::uint8_t* data, std::size_t size, const Parallelism& parallelism, Orientation orientation,
                    const Warn& warn) {
  JpegRowDecoder decoder(data, size, warn);
  const bool canSplit = decoder.CanSplit();
  const bool redFirst = ReversesRows(orientation) && decoder.AskRedFirst();
  decoder.Start();
  const bool swaps = SwapsSides(orientation);
  TPicture picture(swaps ? decoder.Height() : decoder.Width(), swaps ? decoder.Width() : decoder.Height(),
                   decoder.Greyscale() ? PixelFormat::k8Bit : PixelFormat::k24Bit, decoder.ColorTable());
  if (picture.Empty()) return picture;
  std::optional<TurnedRows> turned;
  if (orientation != Orientation::kUpright) turned.emplace(picture, orientation);
  const TurnedRows* const turn = turned ? &*turned : nullptr;
  const int height = decoder.Height();
  const int split = parallelism.SplitRow(height, canSplit, JpegSplitFraction(std::int64_t(decoder.Width()) * height));
  if (split >= height) {
    DecodePart(decoder, picture, turn, redFirst, 0, height);
    return picture;
  }

  AsidePart lower(
      [&] {
        JpegRowDecoder second(data, size, warn);
        if (redFirst) second.AskRedFirst();
        second.Skip(split);
        DecodePart(second, picture, turn, redFirst, split, height - split);
      },
      true);
  // The upper part's error comes first, being earlier in the file; the lower part is joined
  // either way before the picture goes.
  if (split > 0) DecodePart(decoder, picture, turn, redFirst, 0, split);
  lower.Join();
  return picture;
}

JpegRows::JpegRows(const std::uint8_t* data, std::size_t size, int firstRow, Warn warn)
    : data_(data), size_(size), firstRow_(firstRow), warn_(warn), decoder_(data, size, std::move(warn)) {}

int JpegRows::ReadRows(std::uint8_t* out, std::size_t stride, int count) {
  if (!skipped_) {
    decoder_.Skip(firstRow_);
    skipped_ = true;
  }
  return decoder_.ReadRows(out, stride, count);
}

double JpegRows::SplitFraction() const { return JpegSplitFraction(std::int64_t(Width()) * Height()); }

std::unique_ptr<RowSource> JpegRows::RowsFrom(int row) { return std::make_unique<JpegRows>(data_, size_, row, warn_); }

}  // namespace gw
