// Automatic accelerator letters for menus whose captions carry no '&' of their own.
#pragma once

#include <QStringList>

class QWidget;

namespace gw {

// Each caption gets a '&' before its first letter or digit not yet taken by an earlier caption
// of the same menu (letters compared without case); a caption with none free gets no mark.
// A '&' already in a caption is doubled so that it shows as itself.
QStringList WithAccelerators(const QStringList& captions);

// Applies WithAccelerators to the actions of a menu bar or menu (separators skipped), and
// to every submenu, each menu on its own.
void AssignAccelerators(QWidget* menuOrBar);

}  // namespace gw
