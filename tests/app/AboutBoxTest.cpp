// The about window: its texts, the link, and the keys and buttons that hide it.
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QtTest>

#include "TestSupport.h"
#include "app/AboutBox.h"

using namespace gw;

class AboutBoxTest : public QObject {
  Q_OBJECT

  TAboutBox* box = nullptr;
  QList<QUrl> opened;

  // Whether this build names a web page for the link.
  static bool HasPage() { return !TAboutBox::AuthorUrl().isEmpty(); }

 public slots:
  void Open(const QUrl& url) { opened << url; }

 private slots:
  void init() {
    box = new TAboutBox;
    box->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowActive(box));
  }
  void cleanup() { delete box; }

  void showsItsTexts() {
    QCOMPARE(box->windowTitle(), QString("About"));
    QCOMPARE(box->size(), QSize(296, 213));
    QCOMPARE(box->ProductName->text(), QString("Glyphweave"));
    QCOMPARE(box->Version->text(), QString("Version " GLYPHWEAVE_VERSION));  // the project's version
    QCOMPARE(box->Label1->text(), QString(GLYPHWEAVE_CREDIT));
    QCOMPARE(box->Label2->text(), WithoutScheme(GLYPHWEAVE_AUTHOR_URL));
    QCOMPARE(box->Label3->text(), QString(GLYPHWEAVE_RELEASE_DATE));
    // A hand over the link only where there is a page to open.
    QCOMPARE(box->Label2->cursor().shape(), HasPage() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // OK looks like the default button it is.
    QVERIFY(box->OKButton->isDefault());
    // Labels keep their designed left edges, whatever the length of the texts of the build.
    QCOMPARE(box->Label1->pos(), QPoint(88, 80));
    QCOMPARE(box->Label2->pos(), QPoint(56, 104));
    QCOMPARE(box->Label3->pos(), QPoint(108, 136));
  }

  // Each label's text starts at the label's designed left edge and is drawn whole: a text of
  // the build longer or shorter than the designed one grows or shrinks to the right only.
  void labelsKeepTheirLeftEdgeAndGrowRight_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("designed");
    QTest::newRow("product name") << "ProductName" << QPoint(48, 16);
    QTest::newRow("version") << "Version" << QPoint(112, 48);
    QTest::newRow("credit") << "Label1" << QPoint(88, 80);
    QTest::newRow("link") << "Label2" << QPoint(56, 104);
    QTest::newRow("date") << "Label3" << QPoint(108, 136);
  }
  void labelsKeepTheirLeftEdgeAndGrowRight() {
    QFETCH(QString, name);
    QFETCH(QPoint, designed);
    auto* label = box->findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->pos(), designed);
    if (name == "Label2" && !HasPage()) {
      QCOMPARE(label->text(), QString());
      return;
    }
    QVERIFY2(label->width() >= label->sizeHint().width(), "the text is cut off on the right");
    // The first drawn column, in the label's own coordinates.
    const QImage image = label->grab().toImage();
    const QRgb paper = image.pixel(image.width() - 1, image.height() - 1);
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x)
      for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != paper) first = x;
    QVERIFY2(first >= 0, "nothing is drawn");
    QVERIFY2(first <= 2, qPrintable(QString("the text starts %1 pixels right of the label's left edge").arg(first)));
  }

  // Centred on the screen by its outer size, frame included, once the frame is known.
  void centredByItsOuterSize() {
    QVERIFY(test::WaitForFrame(box));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTRY_COMPARE(box->frameGeometry().topLeft(), CentredPosition(screen.size(), box->frameGeometry().size()));
  }

  void linkShowsTheAddressWithoutItsScheme() {
    QCOMPARE(WithoutScheme("https://glyphweave.example.org/"), QString("glyphweave.example.org/"));
    QCOMPARE(WithoutScheme("http://a.example/x"), QString("a.example/x"));
    QCOMPARE(WithoutScheme("a.example"), QString("a.example"));
  }

  void clickOnTheLinkOpensThePageAndKeepsTheWindow() {
    if (!HasPage()) {
      // The empty label opens nothing, in any scheme.
      for (const char* scheme : {"https", "http", "file"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
      QTest::mouseClick(box->Label2, Qt::LeftButton);
      for (const char* scheme : {"https", "http", "file"}) QDesktopServices::unsetUrlHandler(scheme);
      QCOMPARE(opened, QList<QUrl>{});
      QVERIFY(box->isVisible());
      return;
    }
    const QString scheme = QUrl(TAboutBox::AuthorUrl()).scheme();
    QDesktopServices::setUrlHandler(scheme, this, "Open");
    QTest::mouseClick(box->Label2, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl(TAboutBox::AuthorUrl())});
    // A double-click, as the window system delivers it, opens the page once.
    opened.clear();
    QTest::qWait(QTest::mouseDoubleClickInterval);  // the click above starts no double-click
    const QPoint at = box->Label2->mapTo(box, box->Label2->rect().center());
    QTest::mouseDClick(box->windowHandle(), Qt::LeftButton, {}, at);
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(opened, QList<QUrl>{QUrl(TAboutBox::AuthorUrl())});
    QVERIFY(box->isVisible());
    box->OKButton->click();
    QVERIFY(!box->isVisible());
  }

  void enterHidesEscapeDoesNothing() {
    QTest::keyClick(box, Qt::Key_Escape);
    QVERIFY(box->isVisible());
    QTest::keyClick(box->OKButton, Qt::Key_Return);
    QVERIFY(!box->isVisible());
  }

  void showingAgainKeepsThePlaceTheUserLeftItAt() {
    box->move(40, 50);
    box->close();
    QVERIFY(!box->isVisible());
    box->ShowAndRaise();
    QCOMPARE(box->pos(), QPoint(40, 50));
  }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
