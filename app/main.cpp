// Start-up: the three windows, then the message loop until the main window closes.
#include <QIcon>
#include <QPixmap>

#include "app/Forms.h"
#include "app/GlyphweaveIcon.xpm"
#include "widgets/Application.h"

int main(int argc, char** argv) {
  gw::TApplication application(argc, argv);
  QApplication::setApplicationName("Glyphweave");
  QApplication::setWindowIcon(QIcon(QPixmap(kGlyphweaveIcon)));
  // The main window alone decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  const gw::TForms forms;
  return QApplication::exec();
}
