#include "widgets/Accelerators.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QWidget>

namespace gw {

QStringList WithAccelerators(const QStringList& captions) { return WithAccelerators(captions, {}); }

QStringList WithAccelerators(const QStringList& captions, const QList<QChar>& chosen) {
  QSet<QChar> used;
  QStringList out;
  auto chosenOf = [&](qsizetype n) { return n < chosen.size() ? chosen[n].toLower() : QChar(); };
  for (qsizetype n = 0; n < captions.size(); ++n)
    if (!chosenOf(n).isNull()) used.insert(chosenOf(n));
  for (qsizetype n = 0; n < captions.size(); ++n) {
    QString text = captions[n];
    text.replace('&', "&&");
    if (const QChar letter = chosenOf(n); !letter.isNull()) {
      for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].toLower() == letter && (i == 0 || text[i - 1] != '&')) {
          text.insert(i, '&');
          break;
        }
      out << text;
      continue;
    }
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
  QList<QChar> chosen;
  for (QAction* action : menuOrBar->actions()) {
    if (action->isSeparator()) continue;
    items << action;
    captions << action->text();
    chosen << action->property(kChosenAccelerator).value<QChar>();
    if (QMenu* sub = action->menu()) AssignAccelerators(sub);
  }
  const QStringList marked = WithAccelerators(captions, chosen);
  for (qsizetype i = 0; i < items.size(); ++i) items[i]->setText(marked[i]);
}

}  // namespace gw
