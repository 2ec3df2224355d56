// Input as the window system delivers it: mouse and key events handed to a window's event
// queue (QTest's window-level functions), never calls into the windows' own code. Every
// function checks that its target still exists, since any event may run a nested event loop
// in which the monkey goes on acting, and windows come and go meanwhile.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "Dice.h"

namespace gw::monkey {

// The window a widget is shown in, if it has one and it is on the screen.
QWindow* WindowOf(const QWidget* widget);

// `at` is in `widget`'s coordinates.
void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClick(QWidget* widget, QPoint at);
void Press(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void Move(QWidget* widget, QPoint at);
void Release(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton);

// Every shown widget inside a window, the window included.
std::vector<QWidget*> ShownWidgets(QWidget* window);

// The window the monkey last clicked into or activated: where a user's typing goes. Kept by the
// monkey itself rather than asked of the window manager, whose answer comes late and at
// varying times, so that a seed replays alike.
QWidget* LastTouched();
void Touch(QWidget* window);

// A point of the widget; its centre for an empty one.
QPoint Anywhere(const QWidget* widget, Dice& dice);

// A key pressed and released, with the text a keyboard would give for it.
void Key(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
// Each character of `text` typed in turn, whatever its script.
void Type(QWindow* window, const QString& text);

// Random input of the kinds a user gives.
struct RandomKey {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};
RandomKey AnyKey(Dice& dice);
// Text of every kind: plain ASCII, Windows-1252 and Latin-1 letters, and characters that have
// no Windows-1252 byte (other scripts, emoji, combining and invisible marks).
QString AnyText(Dice& dice, int maxLength);

}  // namespace gw::monkey
