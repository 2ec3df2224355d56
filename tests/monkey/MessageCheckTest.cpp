// The monkey's verdict on a message box: the program's own texts pass, exactly as the error box
// shows them; anything else is a finding.
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>

#include "MessageCheck.h"
#include "platform/Error.h"

namespace gw::monkey {
namespace {

std::string Shown(const std::exception& e) { return MessageBoxText(ErrorText(e)); }

TEST(MessageCheck, TextsTheProgramShowsPass) {
  const std::string shown[] = {
      Shown(CannotOpenFile("/scratch/out/a picture.bmp", ENOENT)),
      // A file name may itself hold what follows it in the message.
      Shown(CannotOpenFile("/scratch/\"x\". No such file or directory/y.jpg", EACCES)),
      Shown(CannotCreateFile("/scratch/locked/é 漢.txt", EACCES)),
      Shown(SystemError(ENOMEM)),
      Shown(JpegError(53)),
      Shown(std::bad_alloc()),
      Shown(Error(msg::kBitmapNotValid)),
      Shown(Error(msg::kFailedSaveStream)),
      Shown(FontCellTooNarrow("DejaVu Sans Mono", 0)),
      Shown(WebpError("the data is not valid")),
      // A pipe or a device chosen as the picture: refused rather than waited on.
      Shown(CannotOpenFile("/scratch/in.fifo", msg::kWouldWait)),
  };
  for (const std::string& text : shown) EXPECT_TRUE(IsProgramMessage(text)) << text;
}

TEST(MessageCheck, AnythingElseIsAFinding) {
  const std::string findings[] = {
      "",
      "std::bad_alloc",
      "basic_string::_M_create",
      // Completed wrongly: the full stop missing, or added twice.
      ErrorText(JpegError(53)),
      Shown(JpegError(53)) + ".",
      // A placeholder left unfilled, or filled with what the program never puts there.
      std::string("Cannot open file \"%s\". %s."),
      "Cannot open file \"picture.bmp\". No such file or directory.",
      "Cannot open file \"/a.bmp\". Something went wrong.",
      "JPEG error #x.",
      // The system's text must be that of the number shown.
      "System Error.  Code: 12.\r\nNo such file or directory.",
      // The font notice goes to the terminal, never into a box.
      MessageBoxText(FontSubstitutedText("Courier", "DejaVu Sans Mono")),
  };
  for (const std::string& text : findings) EXPECT_FALSE(IsProgramMessage(text)) << text;
}

// The window's two questions are the program's, in its words; an error is not a question.
TEST(MessageCheck, TheProgramsQuestions) {
  EXPECT_TRUE(IsProgramQuestion("Save changes to the text?"));
  EXPECT_TRUE(
      IsProgramQuestion("The image will be 8,920 \u00d7 14,000 pixels (125 megapixels); many viewers "
                        "cannot open an image this large.\n\nExport it anyway?"));
  EXPECT_FALSE(IsProgramQuestion("The image will be 8,920 \u00d7 14,000 pixels (125 megapixels)."));
  EXPECT_FALSE(IsProgramQuestion("Save changes to the text"));
  EXPECT_FALSE(IsProgramQuestion(Shown(JpegError(53))));
}

}  // namespace
}  // namespace gw::monkey
