// How the log names what the monkey touched: short, on one line, enough to replay by hand.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QString>
#include <string>

namespace gw::monkey {

// The widget's class and its object name.
inline std::string Name(const QObject* o) {
  if (!o) return "(none)";
  const QString name = o->objectName();
  return std::string(o->metaObject()->className()) + (name.isEmpty() ? "" : "/" + name.toStdString());
}

inline std::string Quoted(const QString& text) {
  QString shown = text.left(80);
  shown.replace('\n', "\\n").replace('\r', "\\r").replace('\t', "\\t");
  return "\"" + shown.toStdString() + (text.size() > 80 ? "...\"" : "\"");
}

inline std::string Where(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

inline std::string KeyName(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  return QKeySequence(QKeyCombination(modifiers, key)).toString().toStdString();
}

}  // namespace gw::monkey
