// Start-up: the three windows, then the message loop until the main window closes.
#include <QIcon>
#include <QPixmap>
#include <exception>
#include <optional>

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
    gw::ShowErrorBox(nullptr, gw::ErrorText(e));
    return 1;
  }
  return QApplication::exec();
}
