#include "widgets/ErrorBox.h"

#include <QMessageBox>
#include <new>

#include "platform/Error.h"

namespace gw {

void ShowErrorBox(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(MessageBoxText(text)), QMessageBox::Ok, parent);
  box.exec();
}

std::string ErrorText(const std::exception& e) {
  // The library's own text for an exhausted heap names a C++ type; the user reads this.
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "Out of memory";
  return e.what();
}

}  // namespace gw
