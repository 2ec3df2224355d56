#include "options/OptionsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QValidator>
#include <climits>
#include <cmath>
#include <utility>

#include "convert/Settings.h"
#include "platform/Cp1252.h"
#include "widgets/GuardedConnect.h"
#include "widgets/UiFont.h"

namespace gw {

TOptionsForm* OptionsForm = nullptr;

namespace {

// Refuses an edit that would put a character without a Windows-1252 byte into the field, so
// the text shown is always the text a conversion uses.
class Cp1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (char32_t cp : input.toStdU32String())
      if (UnicodeToCp1252(cp) < 0) return Invalid;
    return Acceptable;
  }
};

QLabel* MakeLabel(QWidget* parent, const char* caption, int left, int top, int pixelSize = 11) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  if (pixelSize != 11) label->setFont(UiFont(pixelSize));
  label->move(left, top);
  label->adjustSize();  // labels size themselves to their captions
  return label;
}

}  // namespace

TOptionsForm::TOptionsForm() : TForm("Options", Border::Dialog) {
  SetClientSize(313, 323);
  QWidget* client = Client();

  Label1 = MakeLabel(client, "Available characters", 104, 16);
  Edit1 = new QLineEdit(client);
  Edit1->setGeometry(16, 32, 281, 21);
  Edit1->setMaxLength(INT_MAX);
  Edit1->setValidator(new Cp1252Validator(Edit1));
  SetAvailableCharacters(kDefaultAvailableCharacters);

  CheckBox1 = new QCheckBox("Colour", client);
  CheckBox1->setGeometry(120, 64, 57, 17);

  // The two tone modes sit beside Colour, the other switch of how characters are placed.
  fineTonesBox = new QCheckBox("Fine tones", client);
  fineTonesBox->setGeometry(24, 64, 88, 17);
  ditherBox = new QCheckBox("Dither", client);
  ditherBox->setGeometry(200, 64, 56, 17);
  // Shape matching, last in the row; it works on each character's block of the picture, so at
  // 100 % both ways (a pixel per character) it is tone matching, and the hint under the row
  // says so while it is ticked there.
  shapeBox = new QCheckBox("Shape", client);
  shapeBox->setGeometry(256, 64, 56, 17);
  shapeHint = MakeLabel(client, "Shape follows lines in shrunk pictures; at 100 % it is by tone.", 16, 81, 10);
  shapeHint->hide();
  connect(this, &TOptionsForm::changed, this, &TOptionsForm::ShowShapeHint);

  BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", client);
  BitBtn1->setGeometry(72, 280, 75, 25);
  BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", client);
  BitBtn2->setGeometry(160, 280, 75, 25);

  GroupBox1 = new QGroupBox("Image Pre-Processing", client);
  GroupBox1->setGeometry(48, 96, 217, 161);
  Label2 = MakeLabel(GroupBox1, "Horizontal Shrink Ratio", 16, 32);
  Label3 = MakeLabel(GroupBox1, "Vertical Shrink Ratio", 28, 64);
  Label4 = MakeLabel(GroupBox1, "%", 188, 32, 13);
  Label5 = MakeLabel(GroupBox1, "%", 188, 62, 13);
  Label6 = MakeLabel(GroupBox1, "Increase Grey-Level Contrast By", 32, 102);
  Label7 = MakeLabel(GroupBox1, "%", 133, 125, 13);
  const Settings defaults;
  SpinEdit1 = new TSpinEdit(GroupBox1, kShrinkRange.min, kShrinkRange.max, defaults.shrink.horizontal);
  SpinEdit1->setGeometry(136, 24, 49, 22);
  SpinEdit2 = new TSpinEdit(GroupBox1, kShrinkRange.min, kShrinkRange.max, defaults.shrink.vertical);
  SpinEdit2->setGeometry(136, 56, 49, 22);
  SpinEdit3 = new TSpinEdit(GroupBox1, kContrastRange.min, kContrastRange.max, defaults.contrast);
  SpinEdit3->setGeometry(80, 120, 49, 22);
  // In the gap under the vertical ratio, the value it governs, moving no designed control.
  keepProportionsBox = new QCheckBox("Keep proportions", GroupBox1);
  keepProportionsBox->setGeometry(28, 81, 120, 17);
  // Made before JoinChanges, so that the vertical value is in place by the time `changed`
  // goes out for the horizontal one or for the box. While the box is ticked the vertical
  // field is greyed: it shows the followed value, and a value typed there would be
  // overwritten by the next horizontal change.
  connect(SpinEdit1, &QLineEdit::textChanged, this, &TOptionsForm::FollowHorizontal);
  connect(keepProportionsBox, &QCheckBox::toggled, this, [this](bool on) {
    SpinEdit2->setEnabled(!on);
    FollowHorizontal();
  });

  setTabOrder(Edit1, CheckBox1);
  setTabOrder(CheckBox1, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, SpinEdit1);
  setTabOrder(SpinEdit1, SpinEdit2);
  setTabOrder(SpinEdit2, SpinEdit3);
  setTabOrder(SpinEdit3, fineTonesBox);
  setTabOrder(fineTonesBox, ditherBox);
  setTabOrder(ditherBox, shapeBox);
  setTabOrder(shapeBox, keepProportionsBox);

  const std::pair<QObject*, const char*> names[] = {
      {Label1, "Label1"},       {Edit1, "Edit1"},         {CheckBox1, "CheckBox1"}, {BitBtn1, "BitBtn1"},
      {BitBtn2, "BitBtn2"},     {GroupBox1, "GroupBox1"}, {Label2, "Label2"},       {Label3, "Label3"},
      {Label4, "Label4"},       {Label5, "Label5"},       {Label6, "Label6"},       {Label7, "Label7"},
      {SpinEdit1, "SpinEdit1"}, {SpinEdit2, "SpinEdit2"}, {SpinEdit3, "SpinEdit3"}};
  for (const auto& [component, name] : names) component->setObjectName(name);
  fineTonesBox->setObjectName("fineTonesBox");
  ditherBox->setObjectName("ditherBox");
  shapeBox->setObjectName("shapeBox");
  shapeHint->setObjectName("shapeHint");
  keepProportionsBox->setObjectName("keepProportionsBox");
  setObjectName("OptionsForm");

  GuardedConnect(BitBtn1, &QPushButton::clicked, this, &TOptionsForm::BitBtn1Click);
  GuardedConnect(BitBtn2, &QPushButton::clicked, this, &TOptionsForm::BitBtn2Click);
  SetKeyButtons(BitBtn1, BitBtn2);
  OnActivate = Guarded(this, [this] { FormActivate(); });
  JoinChanges();
}

void TOptionsForm::JoinChanges() {
  // By kind rather than by name, so that a control added for a new option joins as well.
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    connect(edit, &QLineEdit::textChanged, this, &TOptionsForm::changed);
  for (QAbstractButton* button : findChildren<QAbstractButton*>())
    if (button->isCheckable()) connect(button, &QAbstractButton::toggled, this, &TOptionsForm::changed);
  for (QComboBox* box : findChildren<QComboBox*>())
    connect(box, &QComboBox::currentIndexChanged, this, &TOptionsForm::changed);
  for (QSpinBox* box : findChildren<QSpinBox*>()) connect(box, &QSpinBox::valueChanged, this, &TOptionsForm::changed);
  for (QSlider* slider : findChildren<QSlider*>())
    connect(slider, &QSlider::valueChanged, this, &TOptionsForm::changed);
  // OK confirms the values as they stand, also when the last one typed is out of range and
  // only now, as the focus leaves it, brought into it.
  connect(BitBtn1, &QPushButton::clicked, this, &TOptionsForm::changed);
}

void TOptionsForm::FormActivate() {
  SavedChars = Edit1->text();
  SavedColour = CheckBox1->isChecked();
  // The snapshot keeps a byte per field. A number typed out of range and not yet clamped (the
  // focus left for another window) is taken at the value a conversion reads, not cut to its
  // low bits: 300 would otherwise come back from Cancel as 44, a value nobody entered.
  const Settings now = CurrentSettings();
  SavedHShrink = static_cast<std::uint8_t>(now.shrink.horizontal);
  SavedVShrink = static_cast<std::uint8_t>(now.shrink.vertical);
  SavedContrast = static_cast<std::uint8_t>(now.contrast);
  savedFineTones = fineTonesBox->isChecked();
  savedDither = ditherBox->isChecked();
  savedShape = shapeBox->isChecked();
  savedKeepProportions = keepProportionsBox->isChecked();
  if (!activated_) {
    activated_ = true;
    Edit1->setFocus(Qt::TabFocusReason);
    Edit1->selectAll();
  }
}

void TOptionsForm::BitBtn1Click() { hide(); }

void TOptionsForm::BitBtn2Click() {
  // The box first: ticking it follows from the present values, which the saved ones replace.
  keepProportionsBox->setChecked(savedKeepProportions);
  Edit1->setText(SavedChars);
  CheckBox1->setChecked(SavedColour);
  SpinEdit1->SetValue(SavedHShrink);
  SpinEdit2->SetValue(SavedVShrink);
  SpinEdit3->SetValue(SavedContrast);
  fineTonesBox->setChecked(savedFineTones);
  ditherBox->setChecked(savedDither);
  shapeBox->setChecked(savedShape);
  hide();
}

std::string TOptionsForm::AvailableCharacters() const {
  std::string bytes;
  char32_t bad = 0;
  // The validator keeps every character of the field within the character set.
  Utf8ToCp1252(Edit1->text().toStdString(), bytes, bad);
  return bytes;
}

void TOptionsForm::SetAvailableCharacters(std::string_view cp1252) {
  Edit1->setText(QString::fromStdString(Cp1252ToUtf8(cp1252)));
}

Settings TOptionsForm::CurrentSettings() const {
  Settings s;
  s.availableCharacters = AvailableCharacters();
  s.colour = CheckBox1->isChecked();
  s.shrink.horizontal = SpinEdit1->Value();
  s.shrink.vertical = SpinEdit2->Value();
  s.contrast = SpinEdit3->Value();
  s.coverage = fineTonesBox->isChecked() ? Coverage::kGrey : Coverage::kDesign;
  s.dither = ditherBox->isChecked();
  s.match = shapeBox->isChecked() ? Match::kShape : Match::kTone;
  return s.Clamped();
}

void TOptionsForm::ShowShapeHint() {
  const Settings s = CurrentSettings();
  shapeHint->setVisible(s.match == Match::kShape && s.shrink.horizontal == 100 && s.shrink.vertical == 100);
}

void TOptionsForm::SetCellAspect(double aspect) {
  cellAspect_ = aspect;
  FollowHorizontal();
  ShowShapeHint();
}

void TOptionsForm::FollowHorizontal() {
  if (!keepProportionsBox->isChecked()) return;
  // From the value a conversion reads, so that a number typed out of range follows as it
  // will be used.
  const long long vertical = std::llround(CurrentSettings().shrink.horizontal / cellAspect_);
  // Held back: the horizontal change or the box says `changed` once for both fields, and a
  // live conversion starts once.
  const QSignalBlocker quiet(SpinEdit2);
  SpinEdit2->SetValue(vertical);
}

}  // namespace gw
