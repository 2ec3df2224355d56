// Start-up: the three windows, then the message loop until the main window closes.
#include <QIcon>
#include <QPixmap>

#include "app/AboutBox.h"
#include "app/GlyphweaveIcon.xpm"
#include "app/MainForm.h"
#include "options/OptionsForm.h"
#include "widgets/Application.h"

int main(int argc, char** argv) {
  gw::TApplication application(argc, argv);
  QApplication::setApplicationName("Glyphweave");
  QApplication::setWindowIcon(QIcon(QPixmap(kGlyphweaveIcon)));
  // The main window alone decides when the program ends.
  QApplication::setQuitOnLastWindowClosed(false);
  gw::CreateForms();
  const int status = QApplication::exec();
  delete gw::AboutBox;
  delete gw::OptionsForm;
  delete gw::MainForm;
  return status;
}
