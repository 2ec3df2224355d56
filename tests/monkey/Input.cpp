/*
 * Sends mouse and key events to native windows through QTest, and draws random keys, points and
 * texts from the dice. The mouse functions share one path: look up the native window, record the
 * top-level widget as touched, map the point into that window, send. Each does nothing when the
 * widget isn't on screen. AnyKey, AnyText and Anywhere send nothing; they only use up rolls, so
 * adding a roll or a list entry changes what an existing seed produces.
 */
#include "Input.h"

#include <QGuiApplication>
#include <QtTest/QTest>
#include <vector>

namespace gw::monkey {

QWindow* WindowOf(const QWidget* widget) {
  if (!widget || !widget->isVisible()) return nullptr;
  // The top-level widget is asked because an ordinary child usually has no native window handle of
  // its own.
  QWindow* window = widget->window()->windowHandle();
  return window && window->isVisible() ? window : nullptr;
}

namespace {

// Where a widget's point lies in its window. QTest takes (0, 0) to mean the window's centre,
// so the corner is nudged by a pixel.
QPoint InWindow(const QWidget* widget, QPoint at) {
  const QPoint p = widget->mapTo(widget->window(), at);
  return p.isNull() ? QPoint(0, 1) : p;
}

// Becomes null by itself when the window is deleted, so LastTouched can't return a dangling
// pointer.
QPointer<QWidget> touched;

// Records the touched window before sending, because the event may run code that deletes the
// widget or touches another window; recording afterwards could read a dead widget or overwrite the
// newer record.
template <class Send>
void Mouse(QWidget* widget, QPoint at, Send send) {
  QWindow* window = WindowOf(widget);
  if (!window) return;
  touched = widget->window();
  send(window, InWindow(widget, at));
}

}  // namespace

QWidget* LastTouched() { return touched; }

// Changes the record without sending an event; null clears it.
void Touch(QWidget* window) { touched = window; }

void Click(QWidget* widget, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  Mouse(widget, at, [&](QWindow* w, QPoint p) { QTest::mouseClick(w, button, modifiers, p); });
}

void DoubleClick(QWidget* widget, QPoint at) {
  Mouse(widget, at, [&](QWindow* w, QPoint p) { QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p); });
}

// Leaves the button down until a matching Release, which sends nothing if the widget has been
// hidden by then.
void Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
  Mouse(widget, at, [&](QWindow* w, QPoint p) { QTest::mousePress(w, button, Qt::NoModifier, p); });
}

void Move(QWidget* widget, QPoint at) {
  Mouse(widget, at, [&](QWindow* w, QPoint p) { QTest::mouseMove(w, p); });
}

void Release(QWidget* widget, QPoint at, Qt::MouseButton button) {
  Mouse(widget, at, [&](QWindow* w, QPoint p) { QTest::mouseRelease(w, button, Qt::NoModifier, p); });
}

// The window itself goes in unchecked, so it must not be null. The search covers nested children
// at every depth. The pointers are plain ones: sending an event may delete widgets in the list.
std::vector<QWidget*> ShownWidgets(QWidget* window) {
  std::vector<QWidget*> shown = {window};
  for (QWidget* child : window->findChildren<QWidget*>())
    if (child->isVisible() && child->width() > 0 && child->height() > 0) shown.push_back(child);
  return shown;
}

QPoint Anywhere(const QWidget* widget, Dice& dice) {
  // Returns before rolling, so the dice are not asked for a number below zero or less.
  if (widget->width() <= 0 || widget->height() <= 0) return widget->rect().center();
  return QPoint(int(dice.Below(widget->width())), int(dice.Below(widget->height())));
}

void Key(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (!window) return;
  QTest::sendKeyEvent(QTest::Click, window, key, text, modifiers);
}

void Type(QWindow* window, const QString& text) {
  // Each key may close the window, so the loop looks again before every character and drops the
  // rest of the text once it is gone.
  QPointer<QWindow> alive(window);
  for (qsizetype i = 0; i < text.size() && alive; ++i) {
    QString one(text[i]);
    // A character beyond the basic plane comes as one key with both halves of its text.
    if (text[i].isHighSurrogate() && i + 1 < text.size()) one += text[++i];
    const QChar c = one[0];
    Qt::Key key = Qt::Key_unknown;
    // Qt's codes for printable ASCII equal the character, with letters as capitals: 'a' (0x61)
    // becomes 0x41, Key_A, while the text stays "a". Other characters keep Key_unknown and are
    // carried by their text alone.
    if (one.size() == 1 && c.unicode() >= 0x20 && c.unicode() < 0x7F) key = Qt::Key(c.toUpper().unicode());
    if (c == '\t') key = Qt::Key_Tab;
    Key(alive, key, Qt::NoModifier, one);
  }
}

RandomKey AnyKey(Dice& dice) {
  static const std::vector<Qt::Key> special = {
      Qt::Key_Left,     Qt::Key_Right,   Qt::Key_Up,     Qt::Key_Down,   Qt::Key_PageUp,
      Qt::Key_PageDown, Qt::Key_Home,    Qt::Key_End,    Qt::Key_Delete, Qt::Key_Backspace,
      Qt::Key_Tab,      Qt::Key_Backtab, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter,
      Qt::Key_Space,    Qt::Key_Menu,    Qt::Key_Insert, Qt::Key_F1,     Qt::Key_F10,
      Qt::Key_Alt,      Qt::Key_Plus,    Qt::Key_Minus,  Qt::Key_Equal,  Qt::Key_0};
  RandomKey k{};
  // The weights add up to 100, so they read as percentages: half the keys have no modifier.
  switch (dice.Weighted({50, 15, 15, 10, 5, 5})) {
    case 1:
      k.modifiers = Qt::ShiftModifier;
      break;
    case 2:
      k.modifiers = Qt::ControlModifier;
      break;
    case 3:
      k.modifiers = Qt::AltModifier;
      break;
    case 4:
      k.modifiers = Qt::ControlModifier | Qt::ShiftModifier;
      break;
    case 5:
      k.modifiers = Qt::ControlModifier | Qt::AltModifier;
      break;
    default:
      break;
  }
  if (dice.Chance(0.5)) {
    // Keys without a line below, such as the arrows, keep an empty text.
    k.key = dice.Pick(special);
    if (k.key == Qt::Key_Space) k.text = " ";
    if (k.key == Qt::Key_Return || k.key == Qt::Key_Enter) k.text = "\r";
    if (k.key == Qt::Key_Tab) k.text = "\t";
    if (k.key == Qt::Key_Backspace) k.text = "\b";
    if (k.key == Qt::Key_Escape) k.text = "\x1b";
    if (k.key == Qt::Key_Plus) k.text = "+";
    if (k.key == Qt::Key_Minus) k.text = "-";
    if (k.key == Qt::Key_Equal) k.text = "=";
    if (k.key == Qt::Key_0) k.text = "0";
  } else {
    // For 'c' the key is Key_A + 2, and with Ctrl the text is 0x63 & 0x1F = 3. Ctrl is tested
    // before Shift, so Ctrl+Shift gives the control character too.
    const char letter = char('a' + dice.Below(26));
    k.key = Qt::Key(Qt::Key_A + (letter - 'a'));
    // What an X keyboard gives as text: the letter, a capital with Shift, a control character
    // with Ctrl.
    if (k.modifiers & Qt::ControlModifier)
      k.text = QString(QChar(letter & 0x1F));
    else
      k.text = QString(QChar(k.modifiers & Qt::ShiftModifier ? letter - 'a' + 'A' : letter));
  }
  if (k.modifiers & Qt::ControlModifier && dice.Chance(0.3)) {
    // The editing commands, more often than chance would give them.
    static const std::vector<Qt::Key> commands = {Qt::Key_A, Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z};
    // Replaces the key already chosen, and drops Shift or Alt so that the plain Ctrl command is
    // sent.
    k.key = dice.Pick(commands);
    k.modifiers = Qt::ControlModifier;
    // Key_V is 21 after Key_A, so its text is character 22, the same as the mask above gives for
    // 'v'.
    k.text = QString(QChar(char(k.key - Qt::Key_A + 1)));
  }
  return k;
}

QString AnyText(Dice& dice, int maxLength) {
  static const QString ascii =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
  // Picked one UTF-16 unit at a time, so every character here must fit in a single unit; the emoji
  // is in the list of whole strings below for that reason.
  static const QString cp1252 = QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ£¬éüÿ ©«»");
  static const std::vector<QString> foreign = {QString::fromUtf8("Ω"),
                                               QString::fromUtf8("ж"),
                                               QString::fromUtf8("漢"),
                                               QString::fromUtf8("😀"),
                                               QString::fromUtf8("\u0301"),
                                               QString::fromUtf8("\u200b"),
                                               QString::fromUtf8("\u202e"),
                                               QString::fromUtf8("\ufffd"),
                                               QString::fromUtf8("١"),
                                               QString::fromUtf8("５"),
                                               QString("\t"),
                                               QString(QChar(0x7F))};
  // Counts picks, not UTF-16 units: an emoji adds two. The occasional long text ignores maxLength,
  // so callers can't take it as a limit.
  const int length = dice.Chance(0.05) ? int(dice.Between(100, 400)) : int(dice.Between(0, maxLength));
  QString text;
  for (int i = 0; i < length; ++i) {
    switch (dice.Weighted({6, 2, 1, 2})) {
      case 0:
        text += ascii[qsizetype(dice.Below(ascii.size()))];
        break;
      case 1:
        text += cp1252[qsizetype(dice.Below(cp1252.size()))];
        break;
      case 2:
        text += dice.Pick(foreign);
        break;
      default:
        text += QChar('0' + int(dice.Below(10)));
        break;
    }
  }
  return text;
}

}  // namespace gw::monkey
