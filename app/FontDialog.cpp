#include "app/FontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "convert/Settings.h"

namespace gw {

TFontDialog::TFontDialog(QWidget* parent, const std::vector<std::string>& families, const std::string& family,
                         int charHeight)
    : QDialog(parent) {
  setWindowTitle("Font");
  setObjectName("FontDialog");
  FamilyBox = new QComboBox(this);
  FamilyBox->setObjectName("FamilyBox");
  for (const std::string& name : families) FamilyBox->addItem(QString::fromStdString(name));
  // The face in use stays offered even where the list does not name it (a stand-in face).
  if (FamilyBox->findText(QString::fromStdString(family)) < 0) FamilyBox->addItem(QString::fromStdString(family));
  FamilyBox->setCurrentText(QString::fromStdString(family));
  SizeBox = new QSpinBox(this);
  SizeBox->setObjectName("SizeBox");
  SizeBox->setRange(kCharHeightRange.min, kCharHeightRange.max);
  SizeBox->setSuffix(" px");
  SizeBox->setValue(charHeight);

  auto* form = new QFormLayout;
  form->addRow("&Font:", FamilyBox);
  form->addRow("&Size:", SizeBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(layout->spacing());
  layout->addWidget(buttons);
  // Sized to its contents and not resizable: stretched, it only gained empty space, and the
  // window manager's resize strip sat right under the buttons.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::string TFontDialog::Family() const { return FamilyBox->currentText().toStdString(); }

int TFontDialog::CharHeight() const { return SizeBox->value(); }

}  // namespace gw
