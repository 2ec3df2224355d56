#include "app/AboutBox.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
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
  Version = MakeLabel(Panel1, "Version " GLYPHWEAVE_VERSION, 112, 48);
  // The credit line, the link and the date are settings of the build: whatever their length,
  // each label keeps its designed left edge and grows to the right, as labels do.
  Label1 = MakeLabel(Panel1, QStringLiteral(GLYPHWEAVE_CREDIT), 88, 80);
  Label2 = MakeLabel(Panel1, WithoutScheme(AuthorUrl()), 56, 104);
  SetTextColour(Label2, QColor(0, 0, 255));
  // A build without a web page keeps the label in its place, empty and no link: a hand over
  // nothing would promise a page that is not there.
  if (!AuthorUrl().isEmpty()) {
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->installEventFilter(this);
  }
  Label3 = MakeLabel(Panel1, QStringLiteral(GLYPHWEAVE_RELEASE_DATE), 108, 136);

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
  if (AuthorUrl().isEmpty()) return;
  // The desktop's answer is not looked at: a page that cannot be opened changes nothing here.
  QDesktopServices::openUrl(QUrl(AuthorUrl()));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label2) {
    // Only a mouse event may be looked at as one.
    const auto mouse = [event] { return static_cast<const QMouseEvent*>(event); };
    switch (event->type()) {
      case QEvent::MouseButtonDblClick:
        // The second press of a double-click is no new click: the page opens once.
        if (mouse()->button() == Qt::LeftButton) inDoubleClick_ = true;
        return true;
      case QEvent::MouseButtonRelease:
        if (mouse()->button() != Qt::LeftButton) break;
        if (std::exchange(inDoubleClick_, false)) return true;
        if (Label2->rect().contains(mouse()->position().toPoint())) {
          Guard(this, [this] { Label2Click(); });
          return true;
        }
        break;
      default:
        break;
    }
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace gw
