#include "widgets/ErrorBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/Error.h"

namespace gw {

void ShowErrorBox(QWidget* parent, const std::string& text) {
  const QString title = QString::fromUtf8(kApplicationTitle);
  QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(MessageBoxText(text)), QMessageBox::Ok, parent);
  // A short message made a box narrower than its own title, which the frame then cut short.
  // Room for the title in a bold face, and for the frame's icon and buttons beside it.
  QFont bold = box.font();
  bold.setBold(true);
  const int titleRoom = QFontMetrics(bold).horizontalAdvance(title) + 140;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  box.exec();
}

}  // namespace gw
