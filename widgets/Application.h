// The program's application object: an error that escapes any event handler, the text pane's
// own commands and typing included, is shown in the error box and the program goes on.
#pragma once

#include <QApplication>

namespace gw {

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace gw
