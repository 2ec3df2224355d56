// Start-up: the command line, the three windows, then the message loop until the main window
// closes.
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Forms.h"
#include "app/GlyphweaveIcon.xpm"
#include "platform/Error.h"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"
#include "widgets/GuardedConnect.h"

namespace {

constexpr int kUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  // Read before the application object exists: --help and --version must work where there is
  // no display at all (a terminal over ssh, a package's checks).
  const gw::StartLine line = gw::ReadStartLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case gw::StartLine::Action::kHelp:
      std::cout << gw::StartUsageText();
      return 0;
    case gw::StartLine::Action::kVersion:
      std::cout << "glyphweave " GLYPHWEAVE_VERSION "\n";
      return 0;
    case gw::StartLine::Action::kUsageError:
      std::cerr << "glyphweave: " << line.problem << '\n' << gw::FillText(gw::msg::kTryHelp, {"glyphweave"}) << '\n';
      return kUsage;
    case gw::StartLine::Action::kRun:
      break;
  }
  gw::TApplication application(argc, argv);
  QApplication::setApplicationName("Glyphweave");
  QApplication::setWindowIcon(QIcon(QPixmap(kGlyphweaveIcon)));
  // The main window alone decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  // Before the message loop no handler's guard is there: a window that cannot be made (no font
  // gives the text pane its cell width) is reported here, and the program ends.
  std::optional<gw::TForms> forms;
  try {
    forms.emplace();
  } catch (const std::exception& e) {
    const std::string text = gw::ErrorText(e);
    // Where no font is found at all the box has none to draw its text in either: the message
    // goes where the program was started from too.
    std::cerr << "glyphweave: " << text << '\n';
    gw::ShowErrorBox(nullptr, text);
    return 1;
  }
  // Loaded once the message loop runs, as a picture chosen in the dialog is: its errors go to
  // the error box over the window, and the program goes on.
  if (line.picture)
    QTimer::singleShot(0, gw::MainForm, gw::Guarded(gw::MainForm, [path = QFile::decodeName(line.picture->c_str())] {
                         gw::MainForm->LoadPicture(path);
                       }));
  return QApplication::exec();
}
