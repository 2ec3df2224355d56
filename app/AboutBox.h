// The about window: product name, version, credit line, a link to the author's page and the
// release date. The link's address, the credit line and the date are settings of the build.
#pragma once

#include <QString>

#include "widgets/Form.h"

class QLabel;
class QPushButton;

namespace gw {

class TPanel;

class TAboutBox : public TForm {
  Q_OBJECT

 public:
  TAboutBox();

  TPanel* Panel1;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* OKButton;

  void OKButtonClick();
  void Label2Click();

  // The author's page, scheme included; empty where the build names none (then no link).
  static QString AuthorUrl();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inDoubleClick_ = false;
};

// The one about window of the program, made at start-up.
extern TAboutBox* AboutBox;

// A web address as the link shows it: without its scheme prefix.
QString WithoutScheme(const QString& url);

}  // namespace gw
