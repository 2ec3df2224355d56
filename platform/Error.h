// The one error type of the program and every text it shows. An Error's text is exactly what
// the user is shown; the texts live in the table below and nowhere else.
#pragma once

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace gw {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The system's message texts. %s stands for a text, %d for a whole number, in order.
namespace msg {
inline constexpr const char* kCannotOpenFile = "Cannot open file \"%s\". %s";
inline constexpr const char* kCannotCreateFile = "Cannot create file \"%s\". %s";
inline constexpr const char* kCannotWriteFile = "Cannot write file \"%s\". %s";
inline constexpr const char* kCannotWriteStandardOutput = "Cannot write to standard output. %s";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kStreamRead = "Stream read error";
inline constexpr const char* kSystemError = "System Error.  Code: %d.\r\n%s";
inline constexpr const char* kJpegError = "JPEG error #%d";
inline constexpr const char* kPngError = "PNG error: %s";
// Standard input, read as a picture by the tool, begins like none of the kinds it reads.
inline constexpr const char* kNotAPicture = "Standard input holds no BMP, JPEG, PNG or WebP picture";
// The cause shown after "Cannot open file" for a name the window will not wait on.
inline constexpr const char* kWouldWait = "It is a pipe, a device or a socket, which cannot be read without waiting";
inline constexpr const char* kWebpError = "WebP error: %s";
inline constexpr const char* kScanLineOutOfRange = "Scan line index out of range";
inline constexpr const char* kInvalidFloatOp = "Invalid floating point operation";
inline constexpr const char* kFloatDivByZero = "Floating point division by zero";
inline constexpr const char* kDivByZero = "Division by zero";
inline constexpr const char* kFailedSaveStream = "Failed to Save Stream";
inline constexpr const char* kInvalidShrinkRatio = "A shrink ratio must be a positive number";
inline constexpr const char* kNoAvailableCharacters = "There are no available characters to draw with";
inline constexpr const char* kOutOfMemory = "Out of memory";
inline constexpr const char* kFontEngineFailed = "The font engine could not be started";
inline constexpr const char* kNoFixedPitchFont = "No fixed-pitch font could be loaded for the text pane";
inline constexpr const char* kFontCellTooNarrow = "The font \"%s\" cannot be drawn with characters %d pixels wide";
// Exporting the art as an image.
inline constexpr const char* kNothingToDraw = "There is no text to draw: the image would be empty";
inline constexpr const char* kImageTooLarge =
    "The image would be %s x %s pixels; a PNG image can be at most %s pixels wide and high";
// Not an error: a notice the program and the tool show as they see fit.
inline constexpr const char* kFontSubstituted = "the font \"%s\" is not installed; using \"%s\" instead.";
inline constexpr const char* kFontNotInstalled = "No fixed-pitch font \"%s\" is installed";
}  // namespace msg

// The system's description of an error number, as the user sees it after a file name.
std::string SystemText(int errnum);

// Builders for the messages with placeholders.
Error CannotOpenFile(const std::string& path, int errnum);
Error CannotOpenFile(const std::string& path, const std::string& cause);
Error CannotCreateFile(const std::string& path, int errnum);
// The text could not be written to a file open for it; an empty path is standard output.
Error CannotWriteFile(const std::string& path, int errnum);
Error SystemError(int errnum);
Error JpegError(int code);
Error FontCellTooNarrow(const std::string& family, int cellWidth);
Error FontNotInstalled(const std::string& family);
std::string FontSubstitutedText(const std::string& wanted, const std::string& used);

// The text an exception is shown with, in the error box and by the tool alike: an Error's own
// text, and for an exhausted heap (whose library text names a C++ type) "Out of memory".
std::string ErrorText(const std::exception& e);
Error PngError(const std::string& reason);
Error WebpError(const std::string& reason);
Error ImageTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide);

// What the message box shows for an error text: a full stop is added when the text's
// last character sorts after ".".
std::string MessageBoxText(const std::string& text);

}  // namespace gw
