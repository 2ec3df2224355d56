// Start-up: the three windows, then the message loop until the main window closes.
#include <QIcon>
#include <QPixmap>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "app/Forms.h"
#include "app/GlyphweaveIcon.xpm"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"

int main(int argc, char** argv) {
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
  return QApplication::exec();
}
