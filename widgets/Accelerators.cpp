#include "widgets/Accelerators.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QWidget>

namespace gw {

QStringList WithAccelerators(const QStringList& captions) {
  QSet<QChar> used;
  QStringList out;
  for (const QString& caption : captions) {
    QString text = caption;
    text.replace('&', "&&");
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (!c.isLetterOrNumber() || used.contains(c.toLower())) continue;
      used.insert(c.toLower());
      text.insert(i, '&');
      break;
    }
    out << text;
  }
  return out;
}

void AssignAccelerators(QWidget* menuOrBar) {
  QList<QAction*> items;
  QStringList captions;
  for (QAction* action : menuOrBar->actions()) {
    if (action->isSeparator()) continue;
    items << action;
    captions << action->text();
    if (QMenu* sub = action->menu()) AssignAccelerators(sub);
  }
  const QStringList marked = WithAccelerators(captions);
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setText(marked[i]);
}

}  // namespace gw
