// The widgets under the windows: the spin edit's reading, setting and clamping, its arrow
// buttons and typing filter; accelerator letters; window placement; the error box.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <climits>
#include <new>

#include "TestSupport.h"
#include "platform/Error.h"
#include "widgets/Accelerators.h"
#include "widgets/Application.h"
#include "widgets/ErrorBox.h"
#include "widgets/Form.h"
#include "widgets/GuardedConnect.h"
#include "widgets/SpinEdit.h"

using namespace gw;

// Drives real widgets through simulated keys, clicks and focus changes, then compares what they
// show or return. QTest::qExec in main runs each private slot as a test. A slot ending in _data
// fills a table first, and the slot of the same name then runs once per row, fetching its columns
// by name. The class has no fields: each test builds its own widgets on the stack, and child
// widgets die with their window. A failed QCOMPARE or QVERIFY returns from its slot, so later
// steps may rely on the earlier checks. The focus tests need a desktop that lets a window become
// active.
class WidgetsTest : public QObject {
  Q_OBJECT

 private slots:
  // The rows marked false carry 0 only to fill the column; parseWholeNumber does not compare it.
  void parseWholeNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "100" << true << 100;
    QTest::newRow("plus sign") << "+5" << true << 5;
    QTest::newRow("minus sign") << "-7" << true << -7;
    QTest::newRow("leading zeros") << "0042" << true << 42;
    QTest::newRow("largest") << "2147483647" << true << INT_MAX;
    QTest::newRow("smallest") << "-2147483648" << true << INT_MIN;
    // One past INT_MAX, and in the next row one below INT_MIN: such text has to be refused, not
    // wrapped or cut to the nearest int.
    QTest::newRow("beyond 32 bits") << "2147483648" << false << 0;
    QTest::newRow("below 32 bits") << "-2147483649" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("lone sign") << "-" << false << 0;
    QTest::newRow("decimal separator") << "1.5" << false << 0;
    QTest::newRow("space") << " 5" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
  }
  void parseWholeNumber() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    const std::optional<int> parsed = ParseWholeNumber(text);
    QCOMPARE(parsed.has_value(), valid);
    // Dereferencing an empty optional is undefined. The comparison above has already returned if
    // parsed and valid disagree, so a value is present here.
    if (valid) QCOMPARE(*parsed, value);
  }

  // The constructor takes parent, minimum, maximum and starting value. Value() reads whatever the
  // text says, while SetValue() brings the number into the range first: with 1 to 100, 250 becomes
  // 100 and -3 becomes 1.
  void spinEditReadsMinimumWhenNoNumberAndClampsWhenSet() {
    TSpinEdit spin(nullptr, 1, 100, 100);
    QCOMPARE(spin.text(), QString("100"));
    spin.setText("abc");
    QCOMPARE(spin.Value(), 1);
    QCOMPARE(spin.text(), QString("abc"));  // reading changes nothing
    spin.setText("250");
    QCOMPARE(spin.Value(), 250);  // unclamped until set or left
    spin.SetValue(250);
    QCOMPARE(spin.text(), QString("100"));
    spin.SetValue(-3);
    QCOMPARE(spin.text(), QString("1"));
    TSpinEdit single(nullptr, 5, 5, 5);  // a range of one number clamps nothing
    single.SetValue(9);
    QCOMPARE(single.Value(), 9);
  }

  // Key_Up at 100 and Key_Down at 0 must leave the value alone; in between, a key press moves it
  // by one, as from 100 to 99.
  void arrowKeysStopAtTheLimits() {
    QWidget window;
    auto* spin = new TSpinEdit(&window, 0, 100, 100);
    window.show();
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->Value(), 100);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->Value(), 99);
    spin->SetValue(0);
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->Value(), 0);
    spin->setText("x");  // no number reads as the minimum, and steps from there
    QTest::keyClick(spin, Qt::Key_Up);
    QCOMPARE(spin->text(), QString("1"));
  }

  // The filter judges single characters, not the whole text: from "a1 b-2+" the letters and the
  // space are dropped, and "1-2+" stays although it is no number. Pasted text comes in whole, and
  // Value() then falls back to the minimum, 1.
  void typingIsFilteredButPastingIsNot() {
    QWidget window;
    auto* spin = new TSpinEdit(&window, 1, 100, 100);
    window.show();
    spin->clear();
    QTest::keyClicks(spin, "a1 b-2+");
    QCOMPARE(spin->text(), QString("1-2+"));
    spin->clear();
    // This replaces whatever the clipboard held before the test ran.
    QApplication::clipboard()->setText("no number");
    QTest::keyClick(spin, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(spin->text(), QString("no number"));
    QCOMPARE(spin->Value(), 1);
  }

  void leavingForAnotherControlClampsButLeavingTheWindowDoesNot() {
    QWidget window;
    auto* spin = new TSpinEdit(&window, 1, 100, 100);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    // A widget has focus only while its window is active, so hasFocus() and the focus changes
    // below mean nothing before this wait succeeds.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    spin->setText("150");
    // Tab goes to the line edit, the next widget created in the same window. Losing focus this way
    // clamps 150 to 100.
    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(other->hasFocus());
    QCOMPARE(spin->text(), QString("100"));

    spin->setFocus();
    spin->setText("junk");  // no number: already reads as the minimum, kept as typed
    other->setFocus();
    QCOMPARE(spin->text(), QString("junk"));

    spin->setFocus();
    // 0 lies below the minimum of 1, so a clamp on leaving would show as "1". Focus now moves to
    // another top-level window, and the text must stay "0".
    spin->setText("0");
    QWidget elsewhere;
    auto* field = new QLineEdit(&elsewhere);
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    field->setFocus();
    QCOMPARE(spin->text(), QString("0"));
  }

  // Starts at 10 in a range of 0 to 100, which leaves room for repeated steps before a limit could
  // stop them and hide a fault in the timer.
  void arrowButtonsStepAtOnceThenRepeatWhileHeld() {
    QWidget window;
    auto* spin = new TSpinEdit(&window, 0, 100, 10);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Focus is put elsewhere first, so that the hasFocus() check after the click proves that an
    // arrow button hands focus to its edit.
    other->setFocus();
    QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
    QCOMPARE(spin->Value(), 9);
    QVERIFY(spin->hasFocus());

    // The press alone steps from 9 to 10. The button stays down until mouseRelease, so the steps
    // after this one come from the repeat timer.
    QTest::mousePress(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(spin->Value(), 10);
    QTest::qWait(TSpinArrow::kFirstRepeatMs - 150);  // timers never fire early
    QCOMPARE(spin->Value(), 10);
    // Three more steps must follow while the button is held. The check polls and allows five
    // seconds, so a slow machine does not fail it.
    QTRY_VERIFY_WITH_TIMEOUT(spin->Value() >= 13, 5000);
    QTest::mouseRelease(spin->UpButton(), Qt::LeftButton);
    // The value is read after the release because the number of repeats varies from run to run.
    // Three repeat periods without a change show that the timer has stopped.
    const int held = spin->Value();
    QTest::qWait(3 * TSpinArrow::kRepeatMs);
    QCOMPARE(spin->Value(), held);

    spin->SetValue(100);
    QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
    QCOMPARE(spin->Value(), 100);
  }

  // Each caption takes its first letter that no earlier caption has. For "Save", "Send", "send"
  // these are S, then e because S is gone, then n because both s and e are gone. If none is left
  // the caption gets no mark, and an ampersand of its own is doubled so that Qt shows it instead
  // of reading it as a mark.
  void accelerators_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("menu bar") << QStringList{"File", "Help"} << QStringList{"&File", "&Help"};
    QTest::newRow("file menu") << QStringList{"Load Picture", "Save Text", "Options", "Exit"}
                               << QStringList{"&Load Picture", "&Save Text", "&Options", "&Exit"};
    QTest::newRow("first letter taken") << QStringList{"Save", "Send", "send"}
                                        << QStringList{"&Save", "S&end", "se&nd"};
    QTest::newRow("letters compared without case")
        << QStringList{"abc", "ABC", "Cab"} << QStringList{"&abc", "A&BC", "&Cab"};
    QTest::newRow("nothing free, ampersand shown")
        << QStringList{"ab", "ba", "a&b"} << QStringList{"&ab", "&ba", "a&&b"};
  }
  void accelerators() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, marked);
    QCOMPARE(WithAccelerators(captions), marked);
  }

  // Letters chosen for some items come first; the others take theirs from what is left.
  void chosenAcceleratorLetters_data() {
    // A chosen letter is matched in its own case first: O marks the capital in "Zoom Out", not the
    // earlier small o. Only without such a match does the other case count, as N does for the n in
    // "Font...".
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("chosen");  // a letter per caption, '.' for none
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("view menu") << QStringList{"Live Update", "Fit Picture", "Font...",
                                              "Zoom In",     "Zoom Out",    "Actual Size"}
                               << "LFNIOA" << QStringList{"&Live Update", "&Fit Picture", "Fo&nt...",
                                                          "Zoom &In",     "Zoom &Out",    "&Actual Size"};
    // "Open" comes first and would take O, but O is reserved for "Other", so it moves on to p.
    QTest::newRow("a chosen letter is not taken before it")
        << QStringList{"Open", "Other"} << ".O" << QStringList{"O&pen", "&Other"};
    QTest::newRow("export's letter after Save Text")
        << QStringList{"Save Text", "Export...", "Exit"} << ".P." << QStringList{"&Save Text", "Ex&port...", "&Exit"};
    QTest::newRow("other case where the letter's own is missing") << QStringList{"Font"} << "N" << QStringList{"Fo&nt"};
  }
  // The string of chosen letters is indexed along with the captions, so a row needs one character
  // for each caption.
  void chosenAcceleratorLetters() {
    QFETCH(QStringList, captions);
    QFETCH(QString, chosen);
    QFETCH(QStringList, marked);
    QMenu menu;
    for (qsizetype i = 0; i < captions.size(); ++i) {
      QAction* action = menu.addAction(captions[i]);
      if (chosen[i] != '.') SetAcceleratorLetter(action, chosen[i]);
    }
    // Called once, after all the choices are set, because a letter chosen for a late item must
    // already be barred to the earlier ones.
    AssignAccelerators(&menu);
    QStringList got;
    for (QAction* action : menu.actions()) got << action->text();
    QCOMPARE(got, marked);
  }

  // Half of the space left over on each axis, rounded down and not below 0: (1280 - 769) / 2 gives
  // 255 and (1024 - 397) / 2 gives 313. A window larger than the screen starts at 0, which keeps
  // its top left corner in view.
  void centredPosition_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("main window") << QSize(1280, 1024) << QSize(769, 397) << QPoint(255, 313);
    QTest::newRow("odd remainder dropped") << QSize(1024, 768) << QSize(313, 323) << QPoint(355, 222);
    QTest::newRow("larger than the screen") << QSize(640, 480) << QSize(769, 497) << QPoint(0, 0);
  }
  void centredPosition() {
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, position);
    QCOMPARE(CentredPosition(screen, window), position);
  }

  void formIsCentredOnFirstShowOnlyAndHidingKeepsItsPlace() {
    TForm form("Test", TForm::Border::Dialog);
    form.SetClientSize(313, 323);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The size with the frame is what gets centred, not the client size set above. The screen's
    // own corner is added because a primary screen need not start at 0, 0.
    QCOMPARE(form.frameGeometry().topLeft(),
             screen.topLeft() + CentredPosition(screen.size(), form.frameGeometry().size()));
    // A place the form would not pick by itself, so centring it again on the second show would be
    // noticed.
    form.move(10, 20);
    form.hide();
    form.show();
    QCOMPARE(form.pos(), QPoint(10, 20));
  }

  // The kind number selects the exception that the test throws inside Guard; the text is what the
  // box must show for it.
  void errorBoxShowsTheCompletedTextWithErrorIconAndCaption_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full stop added") << 0 << "Bitmap image is not valid.";
    QTest::newRow("ends in a full stop already")
        << 1 << "Cannot open file \"/no/such.bmp\". No such file or directory.";
    QTest::newRow("heap exhausted") << 2 << "Out of memory.";
  }
  void errorBoxShowsTheCompletedTextWithErrorIconAndCaption() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    // The error ends the handler, not its caller: the code after Guard runs.
    bool wentOn = false;
    // ReadBox runs the callable and returns the title, icon and text of the box. The catch-all
    // inside turns an exception that gets past Guard into wentOn staying false, so the test fails
    // at a check instead of being torn down.
    const test::BoxReader box = test::ReadBox([&] {
      try {
        Guard(nullptr, [&] {
          if (kind == 0) throw Error(msg::kBitmapNotValid);
          if (kind == 1) throw CannotOpenFile("/no/such.bmp", ENOENT);
          throw std::bad_alloc();
        });
        wentOn = true;
      } catch (...) {
      }
    });
    QVERIFY(wentOn);
    QCOMPARE(box.title, QString("Glyphweave"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, shown);
  }

  // A connected handler's error is caught before it reaches the signal's emitter.
  void errorInAConnectedHandlerIsShownAndTheEmitterGoesOn() {
    QWidget window;
    QAction action(&window);
    int runs = 0;
    GuardedConnect(&action, &QAction::triggered, &window, [&] {
      ++runs;
      throw Error(msg::kDivByZero);
    });
    bool wentOn = false;
    const test::BoxReader box = test::ReadBox([&] {
      try {
        action.trigger();
        wentOn = true;
      } catch (...) {
      }
    });
    QVERIFY(wentOn);
    QCOMPARE(box.text, QString("Division by zero."));
    // The second trigger shows that the connection survives an error: the handler runs again and
    // the box appears again.
    const test::BoxReader again = test::ReadBox([&] { action.trigger(); });
    QCOMPARE(again.text, QString("Division by zero."));
    QCOMPARE(runs, 2);
  }

  // The throw comes from event() itself, with no Guard or GuardedConnect around it. A plain
  // QApplication would let it out of sendEvent, so this test depends on the TApplication made in
  // main.
  void errorInAnyEventHandlerIsShownAndTheProgramGoesOn() {
    struct Throwing : QObject {
      bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw Error(msg::kDivByZero);
        return QObject::event(e);
      }
    } receiver;
    const test::BoxReader box = test::ReadBox([&] {
      QEvent event(QEvent::User);
      QApplication::sendEvent(&receiver, &event);
    });
    QCOMPARE(box.text, QString("Division by zero."));
  }
};

// The application object of the program, as the program makes it.
int main(int argc, char** argv) {
  // Must exist before any widget is made, and outlives the test object declared after it.
  TApplication application(argc, argv);
  WidgetsTest test;
  // The result counts the failed tests, so the process exits with 0 only if none failed.
  return QTest::qExec(&test, argc, argv);
}
#include "WidgetsTest.moc"
