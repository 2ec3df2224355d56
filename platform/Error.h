// The one error type of the program. Its text is exactly what the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace gw {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The system's message texts. Formats use printf conventions.
namespace msg {
inline constexpr const char* kCannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* kCannotCreateFile = "Cannot create file \"%s\". %s";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kStreamRead = "Stream read error";
inline constexpr const char* kSystemError = "System Error.  Code: %d.\r\n%s";
inline constexpr const char* kJpegError = "JPEG error #%d";
inline constexpr const char* kPngError = "PNG error: %s";
inline constexpr const char* kScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* kInvalidFloatOp = "Invalid floating point operation";
inline constexpr const char* kFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kDivByZero = "Division by zero";
inline constexpr const char* kFailedSaveStream = "Failed to Save Stream";
inline constexpr const char* kInvalidShrinkRatio = "A shrink ratio must be a positive number";
inline constexpr const char* kNoAvailableCharacters = "There are no available characters to draw with";
}  // namespace msg

// Builders for the messages with placeholders.
Error CannotOpenFile(const std::string& path, int errnum);
Error CannotCreateFile(const std::string& path, int errnum);
Error SystemError(int errnum);
Error JpegError(int code);
Error PngError(const std::string& reason);

// What the message box shows for an error text: a full stop is added when the text's
// last character sorts after ".".
std::string MessageBoxText(const std::string& text);

}  // namespace gw
