// A whole-number field with a pair of arrow buttons, up over down, at its right end. Its value
// is whatever number its text denotes at the moment it is read; a number outside the range
// may stay in the text until the value is set or the focus moves to another control of the
// same window.
#pragma once

#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <optional>

namespace gw {

// The signed 32-bit number that `text` denotes in decimal (an optional sign, then digits),
// or nothing.
std::optional<int> ParseWholeNumber(const QString& text);

class TSpinArrow;

class TSpinEdit : public QLineEdit {
  Q_OBJECT

 public:
  TSpinEdit(QWidget* parent, int minValue, int maxValue, int value);

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }

  // The text's number, or MinValue when the text denotes none. Reading changes nothing.
  int Value() const;
  // Brought into the range (when the range is not a single number), then written as the text.
  void SetValue(long long value);

  QWidget* UpButton() const;
  QWidget* DownButton() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Step(int delta) { SetValue(static_cast<long long>(Value()) + delta); }
  bool AcceptsTyped(QChar c) const;

  int min_;
  int max_;
  TSpinArrow* up_;
  TSpinArrow* down_;
};

// One arrow button: a press steps at once and, held down, steps again after 400 ms and then
// every 100 ms until it is released.
class TSpinArrow : public QWidget {
  Q_OBJECT

 public:
  TSpinArrow(QWidget* parent, bool up, std::function<void()> press, std::function<void()> step);

  static constexpr int kFirstRepeatMs = 400;
  static constexpr int kRepeatMs = 100;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool up_;
  bool down_ = false;
  std::function<void()> press_;
  std::function<void()> step_;
  QTimer repeat_;
};

}  // namespace gw
