// The one error type of the program and every text it shows. An Error's text is exactly what
// the user is shown; the texts live in the table below and nowhere else.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace gw {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  // `plainly`: what the tool says instead, where the window's text leaves out what a user needs
  // to act on (the decoder's own words, the limit a size passed).
  Error(const std::string& message, std::string plainly) : std::runtime_error(message), plainly_(std::move(plainly)) {}
  const std::string& Plainly() const { return plainly_; }

 private:
  std::string plainly_;
};

// A decoder's word on damaged data that it read past (a JPEG cut off, a chunk whose checksum
// fails): no error, the picture still comes; whoever reads it decides whether to tell. It may be
// called from any thread that decodes.
using Warn = std::function<void(const std::string&)>;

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
// The tool's own words, where the window keeps its designed texts.
inline constexpr const char* kPictureEmpty = "The picture is empty: it has no pixels";
// What is too large ("The picture", "The picture as shrunk"), its width and height, the limit.
inline constexpr const char* kPictureTooLarge = "%s is %s x %s pixels; at most %s pixels can be held";
inline constexpr const char* kPictureSideTooLong = "The picture is %s x %s pixels; a side can be at most %s pixels";
inline constexpr const char* kFileTooLarge = "The file is %s bytes; at most %s bytes can be read";
inline constexpr const char* kStreamTooLarge = "The picture's data is over %s bytes, the most that can be read";
inline constexpr const char* kJpegErrorWords = "JPEG error #%d: %s";
inline constexpr const char* kJpegBufferTooLarge =
    "The picture is %s x %s pixels in several scans, whose data would take %s bytes; at most %s bytes can be held";
inline constexpr const char* kDecoderWarning = "warning: %s";
inline constexpr const char* kReadByContent = "note: \"%s\" holds a %s picture, not a %s one; it is read as %s";
inline constexpr const char* kProportionalFont = "The font \"%s\" is not fixed-pitch: its characters would not line up";
// A command line that cannot be used, told in one line without the program's name; the first %s
// of most is the option as it was typed. The window and the tool share those that both can meet.
inline constexpr const char* kUnknownOption = "unknown option '%s'";
inline constexpr const char* kUnknownOptionNear = "unknown option '%s' (did you mean '%s'?)";
inline constexpr const char* kValueMissing = "%s: a value is missing";
inline constexpr const char* kQtValueMissing = "option '%s' needs a value";
inline constexpr const char* kTakesNoValue = "%s: takes no value";
inline constexpr const char* kNotWholeNumber = "%s: '%s' is not a whole number";
// The option, the value as typed, the range's least and greatest.
inline constexpr const char* kOutOfRange = "%s: %s is out of range %s..%s";
inline constexpr const char* kSeedNotWholeNumber = "%s: '%s' is not a whole number from 0 to %s";
inline constexpr const char* kNotNumberOrFont = "%s: '%s' is not a number or 'font'";
// The option, what its words are ("format", "table"), the value as typed, the words it takes.
inline constexpr const char* kUnknownWord = "%s: unknown %s '%s' (%s)";
inline constexpr const char* kNameEmpty = "%s: the %s name is empty";
inline constexpr const char* kCharsNotUtf8 = "%s: the text is not valid UTF-8";
inline constexpr const char* kCharNotCp1252 = "%s: %s is not a Windows-1252 character";
inline constexpr const char* kOnlyForFormat = "%s is for -f %s only";
inline constexpr const char* kSideSetTwice = "%s and %s both set the %s: give one of them";
inline constexpr const char* kTakesNoPicture = "%s takes no picture";
inline constexpr const char* kNoPicture = "no picture given";
inline constexpr const char* kOnePictureAtATime = "one picture at a time ('%s' is one too many)";
inline constexpr const char* kNotAPictureName =
    "'%s' is not a picture this program reads (the name must end in %s; - reads standard input)";
inline constexpr const char* kStandardInputIsTerminal =
    "standard input is a terminal: pipe a picture into '-' or name a file";
inline constexpr const char* kPngToTerminal =
    "a PNG image cannot be shown in a terminal: write it to a file with -o FILE";
// The line under a usage error, with the program's name.
inline constexpr const char* kTryHelp = "Try '%s --help' for more information.";
}  // namespace msg

// The system's description of an error number, as the user sees it after a file name.
std::string SystemText(int errnum);

// One of the table's texts with its placeholders filled, in order; for the texts that have no
// builder of their own below.
std::string FillText(const char* text, std::initializer_list<std::string> values);

// Builders for the messages with placeholders.
Error CannotOpenFile(const std::string& path, int errnum);
Error CannotOpenFile(const std::string& path, const std::string& cause);
Error CannotCreateFile(const std::string& path, int errnum);
// The text could not be written to a file open for it; an empty path is standard output.
Error CannotWriteFile(const std::string& path, int errnum);
Error SystemError(int errnum);
// `words`: libjpeg's own text for the code, which the tool adds.
Error JpegError(int code, const std::string& words = "");
// The out-of-memory System Error of a picture beyond a limit on its pixels or on a side; the
// tool names the limit and the size instead.
Error PictureTooLarge(const std::string& what, std::int64_t width, std::int64_t height, std::uint64_t maxPixels);
Error PictureSideTooLong(std::int64_t width, std::int64_t height, std::int64_t maxSide);
// The "file too large" System Error; the tool names the limit and the size, where the size is
// known (0: a pipe, read up to the limit).
Error FileTooLarge(std::uint64_t bytes, std::uint64_t maxBytes);
Error FontCellTooNarrow(const std::string& family, int cellWidth);
Error FontNotInstalled(const std::string& family);
std::string FontSubstitutedText(const std::string& wanted, const std::string& used);
std::string DecoderWarningText(const std::string& words);
std::string JpegBufferTooLargeText(std::int64_t width, std::int64_t height, std::uint64_t bytes,
                                   std::uint64_t maxBytes);
std::string ReadByContentText(const std::string& name, const std::string& held, const std::string& named);
Error ProportionalFont(const std::string& family);

// Who reads an error: the window shows the designed texts, the tool an Error's plainer words
// where it has them.
enum class Wording { kDesigned, kPlain };

// The text an exception is shown with, in the error box and by the tool alike: an Error's own
// text, and for an exhausted heap (whose library text names a C++ type) "Out of memory".
std::string ErrorText(const std::exception& e, Wording wording = Wording::kDesigned);
Error PngError(const std::string& reason);
Error WebpError(const std::string& reason);
Error ImageTooLarge(std::int64_t width, std::int64_t height, std::int64_t maxSide);

// What the message box shows for an error text: a full stop is added when the text's
// last character sorts after ".".
std::string MessageBoxText(const std::string& text);

}  // namespace gw
