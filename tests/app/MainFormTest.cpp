// The main window: its designed layout, the resize rule, the splitter, centring of the
// picture, its menu, and the other windows it shows.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"
#include "app/AboutBox.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/Panel.h"
#include "widgets/ScrollBox.h"
#include "widgets/Splitter.h"

using namespace gw;

class MainFormTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForms> forms;
  std::unique_ptr<TMainForm> form;
  QTemporaryDir dir;

  void ResizeOuter(int width, int height = 397) {
    form->resize(QSize(width, height).shrunkBy(form->windowHandle()->frameMargins()));
    QTRY_COMPARE(form->OuterSize(), QSize(width, height));
  }

  // Drags the splitter by dx and releases it.
  void Drag(int dx) {
    const QPoint at(1, 10);
    QTest::mousePress(form->Splitter1, Qt::LeftButton, {}, at);
    QTest::mouseMove(form->Splitter1, at + QPoint(dx, 0));
    QTest::mouseRelease(form->Splitter1, Qt::LeftButton, {}, at + QPoint(dx, 0));
  }

  void LoadSmallPicture(int width, int height) {
    const QString path = dir.filePath("small.bmp");
    test::WriteBmp24(path, width, height, [](int, int) { return std::array<std::uint8_t, 3>{200, 10, 10}; });
    form->LoadPicture(path);
  }

 private slots:
  void initTestCase() { forms = std::make_unique<TForms>(); }

  void init() {
    form = std::make_unique<TMainForm>(*OptionsForm, *AboutBox);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(test::WaitForFrame(form.get()));
    QTRY_COMPARE(form->frameGeometry().size(), QSize(769, 397));
  }
  void cleanup() { form.reset(); }

  void designedLayout() {
    QCOMPARE(form->windowTitle(), QString("Glyphweave"));
    // The outer size, frame included, whether or not a window manager gives the window a frame.
    QCOMPARE(form->frameGeometry().size(), QSize(769, 397));
    QCOMPARE(form->OuterSize(), QSize(769, 397));
    QCOMPARE(form->ScrollBoxRatio, 378.0 / 769.0);
    QCOMPARE(form->Panel1->geometry(), QRect(0, 0, 761, 297));
    QCOMPARE(form->ScrollBox1->geometry(), QRect(1, 1, 378, 295));
    QCOMPARE(form->Splitter1->geometry(), QRect(379, 1, 3, 295));
    QCOMPARE(form->RichEdit1->geometry(), QRect(382, 1, 378, 295));
    QCOMPARE(form->ConvertButton->geometry(), QRect(296, 304, 169, 33));
    QVERIFY(!form->ConvertButton->isEnabled());
    QCOMPARE(form->Splitter1->cursor().shape(), Qt::SplitHCursor);
    for (const char* name : {"Panel1", "ScrollBox1", "Image1", "Splitter1", "RichEdit1", "ConvertButton"})
      QVERIFY2(form->findChild<QWidget*>(name), name);
  }

  void menuHasItsItemsWithDistinctAccelerators() {
    QCOMPARE(form->File1->menuAction()->text(), QString("&File"));
    QCOMPARE(form->Help1->menuAction()->text(), QString("&Help"));
    QStringList items;
    for (QAction* action : form->File1->actions()) items << (action->isSeparator() ? "-" : action->text());
    QCOMPARE(items, (QStringList{"&Load Picture", "&Save Text", "Ex&port...", "&Options", "-", "&Exit"}));
    QCOMPARE(form->About1->text(), QString("&About"));
    for (QAction* action : form->File1->actions()) QVERIFY(action->shortcut().isEmpty());
  }

  // A window narrower than the button narrows it to the panel's width, and it stays that narrow
  // when the window grows again; there it is centred under the panel, as far above the window's
  // bottom edge as designed.
  void buttonIsCentredAndOnlyEverNarrowed() {
    const int designedGap = 397 - 304;  // from the button's top to the window's bottom edge
    const auto centredUnderPanel = [&] {
      const int button = form->ConvertButton->x() * 2 + form->ConvertButton->width();
      const int panel = form->Panel1->x() * 2 + form->Panel1->width();
      return std::abs(button - panel) <= 2;  // centres within a pixel
    };
    ResizeOuter(170);
    QCOMPARE(form->ConvertButton->width(), form->Panel1->width());
    const int narrowed = form->ConvertButton->width();
    QVERIFY(narrowed < 169);
    ResizeOuter(400, 300);
    QCOMPARE(form->ConvertButton->width(), narrowed);
    QVERIFY(centredUnderPanel());
    QCOMPARE(form->OuterHeight() - form->ConvertButton->y(), designedGap);
    QCOMPARE(form->ConvertButton->height(), 33);
  }

  void paneKeepsItsShareRoundingHalfToEven() {
    ResizeOuter(770);
    QCOMPARE(form->ScrollBox1->width(), 378);
    Drag(7);
    QCOMPARE(form->ScrollBox1->width(), 385);
    QCOMPARE(form->ScrollBoxRatio, 0.5);
    ResizeOuter(771);
    QCOMPARE(form->ScrollBox1->width(), 386);  // 385.5
    ResizeOuter(773);
    QCOMPARE(form->ScrollBox1->width(), 386);  // 386.5
    QCOMPARE(form->Splitter1->x(), 387);
    QCOMPARE(form->RichEdit1->x(), 390);
  }

  void splitterSnapsClosedAndOpensAgain() {
    Drag(-348);  // would leave 30
    QCOMPARE(form->ScrollBox1->width(), 0);
    QCOMPARE(form->ScrollBoxRatio, 0.0);
    QCOMPARE(form->Splitter1->x(), 1);
    ResizeOuter(900);
    QCOMPARE(form->ScrollBox1->width(), 0);
    Drag(100);
    QCOMPARE(form->ScrollBox1->width(), 100);
    Drag(-69);  // 31 stays open
    QCOMPARE(form->ScrollBox1->width(), 31);
    Drag(5000);  // at most what leaves 30 to the text pane
    QCOMPARE(form->ScrollBox1->width(), form->Panel1->width() - 33);
  }

  void escapeEndsADragWithNothingChanged() {
    const QPoint at(1, 10);
    QTest::mousePress(form->Splitter1, Qt::LeftButton, {}, at);
    QTest::mouseMove(form->Splitter1, at + QPoint(-100, 0));
    QVERIFY(form->Splitter1->Dragging());
    QCOMPARE(form->ScrollBox1->width(), 378);  // sizes change only at the end
    QTest::keyClick(form->Splitter1, Qt::Key_Escape);
    QVERIFY(!form->Splitter1->Dragging());
    QTest::mouseRelease(form->Splitter1, Qt::LeftButton, {}, at + QPoint(-100, 0));
    QCOMPARE(form->ScrollBox1->width(), 378);
    QCOMPARE(form->ScrollBoxRatio, 378.0 / 769.0);
  }

  void smallPictureStaysCentred() {
    LoadSmallPicture(127, 64);
    QCOMPARE(form->Image1->size(), QSize(127, 64));
    QCOMPARE(form->ScrollBox1->ChildPosition(), QPoint(125, 115));  // (378-127)/2, (295-64)/2
    ResizeOuter(900, 500);
    QCOMPARE(form->ScrollBox1->width(), 442);
    QCOMPARE(form->ScrollBox1->ChildPosition(), QPoint(157, 167));
    Drag(-100);
    QCOMPARE(form->ScrollBox1->ChildPosition(), QPoint(107, 167));
  }

  void largePictureStartsAtTheCornerWithScrollBars() {
    LoadSmallPicture(600, 100);
    QCOMPARE(form->ScrollBox1->ChildPosition(), QPoint(0, 97));
    QVERIFY(form->ScrollBox1->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(form->ScrollBox1->verticalScrollBar()->maximum(), 0);
  }

  // In the text pane, Tab and Shift+Tab move the focus on and Alt+F opens the File menu, as
  // from every other control; none of them changes the text. The keys go through the window
  // system's path, to whichever control has the focus.
  void keysOfTheWindowReachItFromTheTextPane() {
    LoadSmallPicture(20, 10);  // Convert, the next stop after the pane, takes the focus once enabled
    form->RichEdit1->AppendLine("text art");
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const auto focusPane = [&] {
      form->RichEdit1->setFocus(Qt::MouseFocusReason);
      QTRY_VERIFY(form->RichEdit1->hasFocus());
    };
    focusPane();
    QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->ConvertButton);
    focusPane();
    QTest::keyClick(form->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(QApplication::focusWidget() != form->RichEdit1);
    focusPane();
    QTest::keyClick(form->windowHandle(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form->File1->isVisible());
    QTest::keyClick(form->File1, Qt::Key_Escape);
    QTRY_VERIFY(!form->File1->isVisible());
    QCOMPARE(form->RichEdit1->Model().Length(), qint64(10));
    QCOMPARE(std::string(form->RichEdit1->Model().LineText(0)), std::string("text art"));
  }

  void optionsAndAboutAreBroughtToTheFront() {
    form->Options1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(OptionsForm));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Options1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(OptionsForm));
    OptionsForm->hide();
    form->About1->trigger();
    form->About1->trigger();
    QVERIFY(QTest::qWaitForWindowActive(AboutBox));
    // The one about window, brought back, not a second one beside it.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget* w) { return qobject_cast<TAboutBox*>(w) && w->isVisible(); }),
             1);
    AboutBox->hide();
  }

  // Brought to the front means seen: a window that the user minimised comes back.
  void minimisedOptionsAndAboutComeBack() {
    if (!test::WindowManagerRuns()) QSKIP("only a window manager minimises a window");
    const std::pair<QWidget*, QAction*> windows[] = {{OptionsForm, form->Options1}, {AboutBox, form->About1}};
    for (const auto& [window, command] : windows) {
      command->trigger();
      QVERIFY(QTest::qWaitForWindowActive(window));
      window->showMinimized();  // as the minimise box of the frame does, through the window manager
      QTRY_VERIFY(!window->isActiveWindow());
      command->trigger();
      QVERIFY2(QTest::qWaitForWindowActive(window), qPrintable(window->windowTitle()));
      QVERIFY(!window->isMinimized());
      window->hide();
    }
  }

  void closingTheMainWindowEndsTheProgram() {
    AboutBox->ShowAndRaise();
    QEventLoop loop;  // stands for the program's message loop
    QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    AboutBox->hide();
  }

  // Exit, or the frame's close box, with the text as each row leaves it: typed edits not yet
  // saved bring the question, and its answer decides; converted art and saved text close at once.
  void closingAsksOnlyForUnsavedEdits_data() {
    QTest::addColumn<bool>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<int>("answer");  // the button pressed, where the question comes
    QTest::addColumn<bool>("ends");
    QTest::newRow("converted art only") << false << false << false << 0 << true;
    QTest::newRow("typed, saved since") << true << true << false << 0 << true;
    QTest::newRow("typed, Discard") << true << false << false << int(QMessageBox::Discard) << true;
    QTest::newRow("typed, Cancel") << true << false << false << int(QMessageBox::Cancel) << false;
    QTest::newRow("typed, close box, Cancel") << true << false << true << int(QMessageBox::Cancel) << false;
    QTest::newRow("typed, Save") << true << false << false << int(QMessageBox::Save) << true;
  }
  void closingAsksOnlyForUnsavedEdits() {
    QFETCH(bool, typed);
    QFETCH(bool, saved);
    QFETCH(bool, byCloseBox);
    QFETCH(int, answer);
    QFETCH(bool, ends);
    TextModel art;  // what a conversion hands the pane
    art.AppendLine("@@ ..");
    art.AppendLine(".. @@");
    form->RichEdit1->ShowArt(art);
    const QString file = dir.filePath("closing.txt");
    QFile::remove(file);
    form->AskTextFile = [file] { return std::optional<QString>(file); };
    if (typed) {
      form->RichEdit1->setFocus();
      QTest::keyClicks(form->RichEdit1, "hi");
    }
    if (saved) form->SaveText1->trigger();
    QFile::remove(file);

    QString asked;
    QTimer refused;  // local, so that it never ends a later test's loop
    refused.setSingleShot(true);
    connect(&refused, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    // The program's own loop: the one whose end closing the main window asks for.
    QTimer::singleShot(0, form.get(), [&] {
      QTimer::singleShot(0, form.get(), [&] {  // runs once the question is up, if it comes
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          asked = box->text();
          QTest::mouseClick(box->button(QMessageBox::StandardButton(answer ? answer : QMessageBox::Cancel)),
                            Qt::LeftButton);
        }
      });
      if (byCloseBox)
        form->close();
      else
        form->Exit1->trigger();
      // A close that was refused leaves the loop to end here.
      refused.start(0);
    });
    const int ended = QApplication::exec();
    QCOMPARE(asked, answer ? QString("Save changes to the text?") : QString());
    QCOMPARE(ended == 0, ends);
    QCOMPARE(form->isVisible(), !ends);
    if (answer == QMessageBox::Save) QVERIFY(QFile(file).size() > 0);
  }
};

QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
