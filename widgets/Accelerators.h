// Automatic accelerator letters for menus whose captions carry no '&' of their own.
#pragma once

#include <QChar>
#include <QStringList>

class QAction;
class QWidget;

namespace gw {

// Each caption gets a '&' before its first letter or digit not yet taken by an earlier caption
// of the same menu (letters compared without case); a caption with none free gets no mark.
// A '&' already in a caption is doubled so that it shows as itself.
QStringList WithAccelerators(const QStringList& captions);

// Applies WithAccelerators to the actions of a menu bar or menu (separators skipped), and
// to every submenu, each menu on its own. An action given a letter of its own
// (SetAcceleratorLetter) gets that letter, and the other captions of its menu get theirs
// from the letters left.
void AssignAccelerators(QWidget* menuOrBar);

// The letter an action's caption is to be marked at, where the first free letter is not the
// one wanted; it must occur in the caption.
void SetAcceleratorLetter(QAction* action, QChar letter);

}  // namespace gw
