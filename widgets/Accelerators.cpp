#include "widgets/Accelerators.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QVariant>
#include <QWidget>

namespace gw {

namespace {

constexpr const char* kLetterProperty = "gwAcceleratorLetter";

// Marks `caption` at `wanted` (where it stands in that case, else in the other), or without
// one at its first letter or digit not in `used`.
QString Marked(const QString& caption, QSet<QChar>& used, QChar wanted) {
  QString text = caption;
  text.replace('&', "&&");
  if (!wanted.isNull()) {
    qsizetype at = text.indexOf(wanted, 0, Qt::CaseSensitive);
    if (at < 0) at = text.indexOf(wanted, 0, Qt::CaseInsensitive);
    if (at >= 0) text.insert(at, '&');
    return text;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (!c.isLetterOrNumber()) continue;
    if (used.contains(c.toLower())) continue;
    used.insert(c.toLower());
    text.insert(i, '&');
    break;
  }
  return text;
}

}  // namespace

QStringList WithAccelerators(const QStringList& captions) {
  QSet<QChar> used;
  QStringList out;
  for (const QString& caption : captions) out << Marked(caption, used, QChar());
  return out;
}

void AssignAccelerators(QWidget* menuOrBar) {
  QList<QAction*> items;
  for (QAction* action : menuOrBar->actions()) {
    if (action->isSeparator()) continue;
    items << action;
    if (QMenu* sub = action->menu()) AssignAccelerators(sub);
  }
  // The chosen letters first, so that no earlier caption takes one of them.
  QSet<QChar> used;
  for (QAction* action : items) {
    const QVariant letter = action->property(kLetterProperty);
    if (letter.isValid()) used.insert(letter.toChar().toLower());
  }
  for (QAction* action : items) {
    const QVariant letter = action->property(kLetterProperty);
    action->setText(Marked(action->text(), used, letter.isValid() ? letter.toChar() : QChar()));
  }
}

void SetAcceleratorLetter(QAction* action, QChar letter) { action->setProperty(kLetterProperty, letter); }

}  // namespace gw
