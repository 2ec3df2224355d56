/*
 * Keeps a number as the text of a line edit: Value parses the text afresh at each call and
 * SetValue writes it back. Arrow keys and arrow buttons both go through Step, which reads, adds
 * and sets, so SetValue's limits apply to either. Typing is filtered by character only, so
 * out-of-range text can arise and stays until a step, a set or focusOutEvent replaces it. The
 * arrows reach the field only through their two callbacks.
 */
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <climits>

namespace gw {

namespace {
constexpr int kArrowWidth = 15;
}

std::optional<int> ParseWholeNumber(const QString& text) {
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // One past INT_MAX is let through so that -2147483648 can be read; the check after the sign is
    // applied refuses the same digits without a minus. Stopping here also keeps a long run of
    // digits from overflowing value.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<int>(value);
}

TSpinEdit::TSpinEdit(QWidget* parent, int minValue, int maxValue, int value)
    : QLineEdit(parent),
      min_(minValue),
      max_(maxValue),
      up_(new TSpinArrow(
          this, true, [this] { setFocus(Qt::MouseFocusReason); }, [this] { Step(+1); })),
      down_(new TSpinArrow(
          this, false, [this] { setFocus(Qt::MouseFocusReason); }, [this] { Step(-1); })) {
  setTextMargins(0, 0, kArrowWidth, 0);
  SetValue(value);
}

int TSpinEdit::Value() const { return ParseWholeNumber(text()).value_or(min_); }

void TSpinEdit::SetValue(long long value) {
  // Equal limits mean no range, leaving only those of int. The wide parameter lets a step up from
  // INT_MAX arrive as 2147483648 and be clamped instead of overflowing.
  if (min_ != max_) value = value < min_ ? min_ : value > max_ ? max_ : value;
  value = value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value;
  setText(QString::number(value));
}

QWidget* TSpinEdit::UpButton() const { return up_; }
QWidget* TSpinEdit::DownButton() const { return down_; }

// Judges the character, not its place: "1-2" can be typed, and Value then falls back to the
// minimum.
bool TSpinEdit::AcceptsTyped(QChar c) const {
  if (c >= '0' && c <= '9') return true;
  if (c == '+' || c == '-') return true;
  return QLocale().decimalPoint().contains(c);
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    Step(event->key() == Qt::Key_Up ? +1 : -1);
    return;
  }
  // Only keys that would type a character are filtered; editing keys, shortcuts (paste
  // among them) and control characters go through.
  const QString typed = event->text();
  if (!typed.isEmpty() && typed[0].isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    for (QChar c : typed) {
      if (!AcceptsTyped(c)) {
        QApplication::beep();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Only a move to another control of this window settles the number; leaving the window
  // keeps the text as typed.
  const QWidget* next = QApplication::focusWidget();
  if (!next || next == this || next->window() != window()) return;
  // Text that denotes no number reads as min_, which is within the range, so it stays as typed.
  const int value = Value();
  if (value < min_ || value > max_) SetValue(value);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
  const int inner = height() - 2 * frame;
  const int x = width() - frame - kArrowWidth;
  up_->setGeometry(x, frame, kArrowWidth, inner / 2);
  // The lower arrow takes the odd pixel: an inner height of 19 splits into 9 and 10.
  down_->setGeometry(x, frame + inner / 2, kArrowWidth, inner - inner / 2);
}

TSpinArrow::TSpinArrow(QWidget* parent, bool up, std::function<void()> press, std::function<void()> step)
    : QWidget(parent), up_(up), press_(std::move(press)), step_(std::move(step)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  connect(&repeat_, &QTimer::timeout, this, [this] {
    // Each press starts the timer with the long first wait again; from the first timeout on, the
    // short interval applies.
    repeat_.setInterval(kRepeatMs);
    step_();
  });
}

void TSpinArrow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  down_ = true;
  update();
  // The arrow itself takes no focus, so the field is given it first, and only then is the number
  // changed.
  press_();
  step_();
  repeat_.start(kFirstRepeatMs);
}

void TSpinArrow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  down_ = false;
  repeat_.stop();
  update();
}

void TSpinArrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton button;
  button.initFrom(this);
  button.rect = rect();
  button.state |= down_ ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = rect().adjusted(3, 1, -3, -1);
  style()->drawPrimitive(up_ ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

}  // namespace gw
