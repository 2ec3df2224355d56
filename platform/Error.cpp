#include "platform/Error.h"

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

Error JpegError(int code) { return Error(Format(msg::kJpegError, {std::to_string(code)})); }

Error FontNotInstalled(const std::string& family) { return Error(Format(msg::kFontNotInstalled, {family})); }

Error FontCellTooNarrow(const std::string& family, int cellWidth) {
  return Error(Format(msg::kFontCellTooNarrow, {family, std::to_string(cellWidth)}));
}

std::string FontSubstitutedText(const std::string& wanted, const std::string& used) {
  return Format(msg::kFontSubstituted, {wanted, used});
}

std::string ErrorText(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return msg::kOutOfMemory;
  return e.what();
}

Error PngError(const std::string& reason) { return Error(Format(msg::kPngError, {reason})); }

Error WebpError(const std::string& reason) { return Error(Format(msg::kWebpError, {reason})); }

Error ImageTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide) {
  return Error(Format(msg::kImageTooLarge, {std::to_string(width), std::to_string(height), std::to_string(maxSide)}));
}

std::string MessageBoxText(const std::string& text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
  return text;
}

}  // namespace gw
