#include "platform/Error.h"

#include <cstring>
#include <string>

namespace gw {

namespace {

std::string Format(const char* fmt, const std::string& a, const std::string& b) {
  // Formats here hold only %s placeholders; replace them in order.
  std::string out;
  const std::string* args[] = {&a, &b};
  int next = 0;
  for (const char* p = fmt; *p; ++p) {
    if (p[0] == '%' && p[1] == 's' && next < 2) {
      out += *args[next++];
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The system's description of a cause, as the user sees it after a file name.
std::string Describe(int errnum) {
  std::string text = std::strerror(errnum);
  return text;
}

}  // namespace

Error CannotOpenFile(const std::string& path, int errnum) {
  return Error(Format(msg::kCannotOpenFile, path, Describe(errnum)));
}

Error CannotCreateFile(const std::string& path, int errnum) {
  return Error(Format(msg::kCannotCreateFile, path, Describe(errnum)));
}

Error SystemError(int errnum) {
  return Error("System Error.  Code: " + std::to_string(errnum) + ".\r\n" + Describe(errnum));
}

Error JpegError(int code) { return Error("JPEG error #" + std::to_string(code)); }

Error PngError(const std::string& reason) { return Error(Format(msg::kPngError, reason, "")); }

std::string MessageBoxText(const std::string& text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) return text + ".";
  return text;
}

}  // namespace gw
