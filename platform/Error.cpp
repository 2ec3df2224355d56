/*
 * Builds the program's errors and notices by filling the message table's texts through Format. The
 * error builders return an Error and leave the throwing to the caller. Some give it a second,
 * plainer text with the details, which ErrorText picks for Wording::kPlain. The limits on pictures
 * and files reuse SystemError's text as the designed one, so a picture too large reads there just
 * like a failed allocation.
 */
#include "platform/Error.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

namespace gw {

namespace {

// Fills the placeholders (%s and %d alike) of one of the table's texts, in order.
std::string Format(const char* fmt, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (const char* p = fmt; *p; ++p) {
    // Values are copied in and not scanned again, so a path that holds %s comes out unchanged. A
    // placeholder with no value left stays in the text, and values left over are dropped.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next != args.end()) {
      out += *next++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

std::string FillText(const char* text, std::initializer_list<std::string> values) { return Format(text, values); }

// Copied into a string at once, since a later strerror call may overwrite its buffer.
std::string SystemText(int errnum) { return std::strerror(errnum); }

Error CannotOpenFile(const std::string& path, int errnum) {
  return Error(Format(msg::kCannotOpenFile, {path, SystemText(errnum)}));
}

Error CannotOpenFile(const std::string& path, const std::string& cause) {
  return Error(Format(msg::kCannotOpenFile, {path, cause}));
}

Error CannotCreateFile(const std::string& path, int errnum) {
  return Error(Format(msg::kCannotCreateFile, {path, SystemText(errnum)}));
}

Error CannotWriteFile(const std::string& path, int errnum) {
  if (path.empty()) return Error(Format(msg::kCannotWriteStandardOutput, {SystemText(errnum)}));
  return Error(Format(msg::kCannotWriteFile, {path, SystemText(errnum)}));
}

Error SystemError(int errnum) { return Error(Format(msg::kSystemError, {std::to_string(errnum), SystemText(errnum)})); }

Error JpegError(int code, const std::string& words) {
  const std::string number = std::to_string(code);
  // Without words the plain text stays empty, and ErrorText then falls back to the numbered
  // message.
  return Error(Format(msg::kJpegError, {number}), words.empty() ? "" : Format(msg::kJpegErrorWords, {number, words}));
}

namespace {

// 268435456 as "268,435,456": a limit is read at a glance.
std::string Grouped(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 1234 that is before the 2,
    // giving 1,234. The test on i keeps 123 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

Error PictureTooLarge(const std::string& what, std::int64_t width, std::int64_t height, std::uint64_t maxPixels) {
  // what() points into a temporary that lives to the end of this statement, long enough for Error
  // to copy the text. Width and height must not be negative here, as the casts would turn them
  // into huge numbers.
  return Error(SystemError(ENOMEM).what(),
               Format(msg::kPictureTooLarge,
                      {what, Grouped(std::uint64_t(width)), Grouped(std::uint64_t(height)), Grouped(maxPixels)}));
}

Error PictureSideTooLong(std::int64_t width, std::int64_t height, std::int64_t maxSide) {
  return Error(SystemError(ENOMEM).what(),
               Format(msg::kPictureSideTooLong, {Grouped(std::uint64_t(width)), Grouped(std::uint64_t(height)),
                                                 Grouped(std::uint64_t(maxSide))}));
}

Error FileTooLarge(std::uint64_t bytes, std::uint64_t maxBytes) {
  return Error(SystemError(EFBIG).what(), bytes == 0 ? Format(msg::kStreamTooLarge, {Grouped(maxBytes)})
                                                     : Format(msg::kFileTooLarge, {Grouped(bytes), Grouped(maxBytes)}));
}

Error FontNotInstalled(const std::string& family) { return Error(Format(msg::kFontNotInstalled, {family})); }

Error FontCellTooNarrow(const std::string& family, int cellWidth) {
  return Error(Format(msg::kFontCellTooNarrow, {family, std::to_string(cellWidth)}));
}

std::string FontSubstitutedText(const std::string& wanted, const std::string& used) {
  return Format(msg::kFontSubstituted, {wanted, used});
}

std::string ErrorText(const std::exception& e, Wording wording) {
  // The exception comes by reference, so these casts see the type that was really thrown.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return msg::kOutOfMemory;
  if (const auto* error = dynamic_cast<const Error*>(&e);
      error && wording == Wording::kPlain && !error->Plainly().empty())
    return error->Plainly();
  return e.what();
}

std::string JpegBufferTooLargeText(std::int64_t width, std::int64_t height, std::uint64_t bytes,
                                   std::uint64_t maxBytes) {
  return Format(msg::kJpegBufferTooLarge,
                {Grouped(std::uint64_t(width)), Grouped(std::uint64_t(height)), Grouped(bytes), Grouped(maxBytes)});
}

std::string DecoderWarningText(const std::string& words) { return Format(msg::kDecoderWarning, {words}); }

std::string ReadByContentText(const std::string& name, const std::string& held, const std::string& named) {
  // The kind held is passed twice because Format takes its values strictly in order and cannot
  // reuse one.
  return Format(msg::kReadByContent, {name, held, named, held});
}

Error ProportionalFont(const std::string& family) { return Error(Format(msg::kProportionalFont, {family})); }

Error PngError(const std::string& reason) { return Error(Format(msg::kPngError, {reason})); }

Error WebpError(const std::string& reason) { return Error(Format(msg::kWebpError, {reason})); }

Error ImageTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide) {
  return Error(Format(msg::kImageTooLarge, {std::to_string(width), std::to_string(height), std::to_string(maxSide)}));
}

std::string MessageBoxText(const std::string& text) {
  // Letters, digits and the bytes of non-ASCII UTF-8 characters sort after the full stop and get
  // one; the unsigned casts keep those high bytes from counting as negative. Text ending in a full
  // stop, "!" or ")" stays as it is. The empty test comes first because back() needs a character.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
  return text;
}

}  // namespace gw
