// Start-up: the three windows, then the message loop until the main window closes.
#include <QIcon>
#include <QPixmap>
#include <exception>

#include "app/AboutBox.h"
#include "app/GlyphweaveIcon.xpm"
#include "app/MainForm.h"
#include "options/OptionsForm.h"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"

int main(int argc, char** argv) {
  gw::TApplication application(argc, argv);
  QApplication::setApplicationName("Glyphweave");
  QApplication::setWindowIcon(QIcon(QPixmap(kGlyphweaveIcon)));
  // The main window alone decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  try {
    gw::CreateForms();
  } catch (const std::exception& e) {
    // Before the message loop no handler's guard is there: a window that cannot be made (no
    // font gives the text pane its cell width) is reported here, and the program ends.
    gw::ShowErrorBox(nullptr, gw::ErrorText(e));
    delete gw::OptionsForm;
    delete gw::MainForm;
    return 1;
  }
  const int status = QApplication::exec();
  delete gw::AboutBox;
  delete gw::OptionsForm;
  delete gw::MainForm;
  return status;
}
