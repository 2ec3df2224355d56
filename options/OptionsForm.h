// The options window: the one place where the option values live, in its controls. OK keeps
// them; Cancel puts back what the controls held when the window last became the program's
// active window.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/Settings.h"
#include "widgets/Form.h"
#include "widgets/SpinEdit.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gw {

class TOptionsForm : public TForm {
  Q_OBJECT

 public:
  TOptionsForm();

  QLabel* Label1;
  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLabel* Label7;
  TSpinEdit* SpinEdit1;
  TSpinEdit* SpinEdit2;
  TSpinEdit* SpinEdit3;
  // Beyond the designed controls, in the Colour row: the grey-measured character table and
  // error diffusion, both off at start.
  QCheckBox* fineTonesBox;
  QCheckBox* ditherBox;
  // Characters chosen by the shape of their block as well as its tone; off at start. The hint
  // shows while it is ticked at 100 % both ways, where it is tone matching.
  QCheckBox* shapeBox;
  QLabel* shapeHint;
  // Under the vertical ratio, off at start: while ticked, the vertical ratio follows the
  // horizontal one through the cell aspect, so that the art keeps the picture's proportions.
  QCheckBox* keepProportionsBox;

  void FormActivate();
  void BitBtn1Click();
  void BitBtn2Click();

  // The Available characters text as Windows-1252 bytes; the field takes only characters that
  // have such a byte.
  std::string AvailableCharacters() const;
  void SetAvailableCharacters(std::string_view cp1252);

  // The settings a conversion started now is to use: the controls' present values, a number
  // typed out of range taken as the nearest in range.
  Settings CurrentSettings() const;

  // The character cell's height over its width in the font the art is drawn with. A change
  // moves a following vertical ratio quietly, without `changed`: whoever changes the font
  // converts anew with it, and one change is to make one conversion.
  void SetCellAspect(double aspect);
  double CellAspect() const { return cellAspect_; }

 signals:
  // An option value may have changed: typed, stepped, set, put back by Cancel, or confirmed
  // by OK. Every value control of the window joins it (JoinChanges), whatever its kind.
  void changed();

 private:
  // Connects every value control of the window to `changed`; called once all are made.
  void JoinChanges();
  void ShowShapeHint();
  // Sets the vertical ratio from the horizontal one while Keep proportions is ticked.
  void FollowHorizontal();

  QString SavedChars;
  bool SavedColour = false;
  // The spin values' low 8 bits, as the snapshot keeps them.
  std::uint8_t SavedHShrink = 0;
  std::uint8_t SavedVShrink = 0;
  std::uint8_t SavedContrast = 0;
  bool savedFineTones = false;
  bool savedDither = false;
  bool savedShape = false;
  bool savedKeepProportions = false;
  // The pane's own font (8 by 14 pixel cells) until the main window says otherwise.
  double cellAspect_ = 14.0 / 8.0;
  bool activated_ = false;
};

// The one options window of the program, made at start-up.
extern TOptionsForm* OptionsForm;

}  // namespace gw
