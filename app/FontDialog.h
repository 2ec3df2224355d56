// Font...: the installed fixed-pitch families and a character height, for the text pane and
// the character table alike (the heights of kCharHeightRange).
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QSpinBox;

namespace gw {

class TFontDialog : public QDialog {
  Q_OBJECT

 public:
  TFontDialog(QWidget* parent, const std::vector<std::string>& families, const std::string& family, int charHeight);

  std::string Family() const;
  int CharHeight() const;

  QComboBox* FamilyBox;
  QSpinBox* SizeBox;
};

}  // namespace gw
