/*
 * Delivers events inside Guard; when a handler throws a std::exception, handled stays false and
 * notify returns that.
 */
#include "widgets/Application.h"

#include "widgets/ErrorBox.h"

namespace gw {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Guard(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace gw
