#include "widgets/ErrorBox.h"

#include <QMessageBox>

#include "platform/Error.h"

namespace gw {

void ShowErrorBox(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                  QString::fromStdString(MessageBoxText(text)), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace gw
