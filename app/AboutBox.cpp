#include "app/AboutBox.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "widgets/GuardedConnect.h"
#include "widgets/Panel.h"
#include "widgets/UiFont.h"

namespace gw {

TAboutBox* AboutBox = nullptr;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->move(left, top);
  label->adjustSize();
  return label;
}

// The credit line, the link and the date are settings of the build, so their widths vary: each
// keeps the middle of the place it was drawn for, within the panel.
QLabel* MakeCentredLabel(QWidget* parent, const QString& caption, int left, int top, int designedWidth) {
  QLabel* label = MakeLabel(parent, caption, left, top);
  const int centred = left + (designedWidth - label->width()) / 2;
  label->move(std::max(2, centred), top);
  return label;
}

void SetTextColour(QLabel* label, QColor colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

QString WithoutScheme(const QString& url) {
  const qsizetype end = url.indexOf("://");
  return end < 0 ? url : url.mid(end + 3);
}

QString TAboutBox::AuthorUrl() { return QStringLiteral(GLYPHWEAVE_AUTHOR_URL); }

TAboutBox::TAboutBox() : TForm("About", Border::Dialog) {
  SetClientSize(296, 213);
  Panel1 = new TPanel(Client(), TPanel::Bevel::Lowered, TPanel::Bevel::Raised);
  Panel1->setGeometry(8, 8, 281, 161);

  ProductName = MakeLabel(Panel1, "Glyphweave", 48, 16);
  ProductName->setFont(UiSerifFont(19));
  SetTextColour(ProductName, QColor(0, 0, 128));
  ProductName->adjustSize();
  Version = MakeLabel(Panel1, "Version 1.1", 112, 48);
  Label1 = MakeCentredLabel(Panel1, QStringLiteral(GLYPHWEAVE_CREDIT), 88, 80, 107);
  Label2 = MakeCentredLabel(Panel1, WithoutScheme(AuthorUrl()), 56, 104, 169);
  SetTextColour(Label2, QColor(0, 0, 255));
  Label2->setCursor(Qt::PointingHandCursor);
  Label2->installEventFilter(this);
  Label3 = MakeCentredLabel(Panel1, QStringLiteral(GLYPHWEAVE_RELEASE_DATE), 108, 136, 64);

  OKButton = new QPushButton("OK", Client());
  OKButton->setGeometry(111, 180, 75, 25);
  const std::pair<QObject*, const char*> names[] = {
      {Panel1, "Panel1"}, {ProductName, "ProductName"}, {Version, "Version"},  {Label1, "Label1"},
      {Label2, "Label2"}, {Label3, "Label3"},           {OKButton, "OKButton"}};
  for (const auto& [component, name] : names) component->setObjectName(name);
  setObjectName("AboutBox");
  GuardedConnect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
  // OK is the default button; with no cancel button, Escape does nothing.
  SetKeyButtons(OKButton, nullptr);
}

void TAboutBox::OKButtonClick() { hide(); }

void TAboutBox::Label2Click() {
  // The desktop's answer is not looked at: a page that cannot be opened changes nothing here.
  QDesktopServices::openUrl(QUrl(AuthorUrl()));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label2 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      Label2->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    Guard(this, [this] { Label2Click(); });
    return true;
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace gw
