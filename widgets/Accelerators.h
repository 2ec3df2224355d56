// Automatic accelerator letters for menus whose captions carry no '&' of their own.
#pragma once

#include <QChar>
#include <QList>
#include <QStringList>

class QWidget;

namespace gw {

// Each caption gets a '&' before its first letter or digit not yet taken by an earlier caption
// of the same menu (letters compared without case); a caption with none free gets no mark.
// A '&' already in a caption is doubled so that it shows as itself.
QStringList WithAccelerators(const QStringList& captions);
// The same, where chosen[i], unless null, is caption i's letter: taken first, before the
// others are given theirs, so that no earlier caption takes it.
QStringList WithAccelerators(const QStringList& captions, const QList<QChar>& chosen);

// The property of an action that holds its chosen letter (a QChar).
inline constexpr const char* kChosenAccelerator = "chosenAccelerator";

// Applies WithAccelerators to the actions of a menu bar or menu (separators skipped), with the
// letters chosen in their kChosenAccelerator property, and to every submenu, each on its own.
void AssignAccelerators(QWidget* menuOrBar);

}  // namespace gw
