// The options window: defaults, the snapshot that Cancel puts back and when it is taken,
// Enter and Escape, the close box, and the values a conversion reads.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "convert/Settings.h"
#include "options/OptionsForm.h"
#include "platform/Cp1252.h"

using namespace gw;

class OptionsFormTest : public QObject {
  Q_OBJECT

  TOptionsForm* form = nullptr;
  QWidget* main = nullptr;  // another window of the program

  // Shows the options window coming from the other window, as File > Options does.
  void OpenFromMain() {
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    form->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowActive(form));
  }

 private slots:
  void init() {
    main = new QWidget;
    main->show();
    form = new TOptionsForm;
  }
  void cleanup() {
    delete form;
    delete main;
  }

  void startsWithTheDefaults() {
    const Settings read = form->CurrentSettings();
    QCOMPARE(read.availableCharacters, kDefaultAvailableCharacters);
    QCOMPARE(read.availableCharacters.size(), std::size_t(97));
    QVERIFY(!read.colour);
    QCOMPARE(read.shrink.horizontal, 100);
    QCOMPARE(read.shrink.vertical, 100);
    QCOMPARE(read.contrast, 0);
    QVERIFY(!read.invert);
    QVERIFY(read.coverage == Coverage::kDesign);
    QVERIFY(!read.dither);
    QCOMPARE(form->windowTitle(), QString("Options"));
    QCOMPARE(form->size(), QSize(313, 323));
  }

  void firstActivationSelectsTheCharactersField() {
    OpenFromMain();
    QVERIFY(form->Edit1->hasFocus());
    QCOMPARE(form->Edit1->selectedText(), form->Edit1->text());
  }

  void cancelPutsBackTheValuesOfTheLastActivation() {
    OpenFromMain();
    form->SpinEdit1->SetValue(50);
    form->CheckBox1->setChecked(true);
    form->Edit1->setText("@. ");
    form->BitBtn2->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpinEdit1->Value(), 100);
    QVERIFY(!form->CheckBox1->isChecked());
    QCOMPARE(form->AvailableCharacters(), kDefaultAvailableCharacters);
  }

  void comingBackFromAnotherWindowTakesANewSnapshot() {
    OpenFromMain();
    form->SpinEdit1->SetValue(50);
    main->activateWindow();  // a conversion started from the main window reads 50 meanwhile
    QVERIFY(QTest::qWaitForWindowActive(main));
    QCOMPARE(form->CurrentSettings().shrink.horizontal, 50);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->BitBtn2->click();
    QCOMPARE(form->SpinEdit1->Value(), 50);
  }

  void anUnclampedValueIsSnapshotAtTheValueARunReads() {
    OpenFromMain();
    form->SpinEdit1->setText("300");  // typed, the focus not yet moved on within the window
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->SpinEdit1->SetValue(20);
    form->BitBtn2->click();
    QCOMPARE(form->SpinEdit1->Value(), 100);
  }

  void comingBackFromAnotherApplicationTakesNone() {
    OpenFromMain();
    form->SpinEdit1->SetValue(50);
    // The program loses the focus to another application and gets it back in this window.
    emit qApp->focusWindowChanged(nullptr);
    emit qApp->focusWindowChanged(form->windowHandle());
    form->BitBtn2->click();
    QCOMPARE(form->SpinEdit1->Value(), 100);
  }

  void enterPressesOkAndEscapeCancelEvenInsideASpinEdit() {
    OpenFromMain();
    form->SpinEdit2->setFocus();
    form->SpinEdit2->setText("40");
    QTest::keyClick(form->SpinEdit2, Qt::Key_Return);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpinEdit2->Value(), 40);

    OpenFromMain();
    form->SpinEdit3->setFocus();
    form->SpinEdit3->setText("70");
    QTest::keyClick(form->SpinEdit3, Qt::Key_Escape);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpinEdit3->Value(), 0);

    OpenFromMain();
    form->SpinEdit3->SetValue(70);
    form->BitBtn2->setFocus();
    QTest::keyClick(form->BitBtn2, Qt::Key_Enter);  // Enter on Cancel presses Cancel
    QCOMPARE(form->SpinEdit3->Value(), 0);
  }

  void closeBoxKeepsTheValues() {
    OpenFromMain();
    form->SpinEdit1->SetValue(25);
    form->close();
    QVERIFY(!form->isVisible());
    QCOMPARE(form->SpinEdit1->Value(), 25);
  }

  void tabOrder() {
    OpenFromMain();
    QVERIFY(form->BitBtn1->isDefault());  // drawn as the button Enter presses
    // The designed order, then the tone switches added beside Colour.
    const QList<QWidget*> expected{
        form->CheckBox1,    form->BitBtn1,   form->BitBtn2,  form->SpinEdit1,          form->SpinEdit2, form->SpinEdit3,
        form->fineTonesBox, form->ditherBox, form->shapeBox, form->keepProportionsBox, form->Edit1};
    form->Edit1->setFocus();
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  // Both tone switches are read with the other values and put back by Cancel; neither moves a
  // designed control.
  void toneSwitchesAreReadAndPutBack() {
    QCOMPARE(form->CheckBox1->geometry(), QRect(120, 64, 57, 17));
    QVERIFY(!form->fineTonesBox->geometry().intersects(form->CheckBox1->geometry()));
    QVERIFY(!form->ditherBox->geometry().intersects(form->CheckBox1->geometry()));
    QVERIFY(!form->ditherBox->geometry().intersects(form->fineTonesBox->geometry()));
    QVERIFY(!form->shapeBox->geometry().intersects(form->ditherBox->geometry()));
    QVERIFY(form->Client()->rect().contains(form->shapeBox->geometry()));
    OpenFromMain();
    form->fineTonesBox->setChecked(true);
    form->ditherBox->setChecked(true);
    form->shapeBox->setChecked(true);
    Settings read = form->CurrentSettings();
    QVERIFY(read.coverage == Coverage::kGrey);
    QVERIFY(read.dither);
    QVERIFY(read.match == Match::kShape);
    form->BitBtn2Click();
    read = form->CurrentSettings();
    QVERIFY(read.coverage == Coverage::kDesign);
    QVERIFY(!read.dither);
    QVERIFY(read.match == Match::kTone);
  }

  // Ticked at 100 % both ways, where each character has one pixel and shape matching is tone
  // matching, the box says so; a shrink, or the box unticked, takes the hint away.
  void shapeHintShowsWhereShapeIsTone() {
    OpenFromMain();
    QVERIFY(form->shapeHint->isHidden());
    form->shapeBox->setChecked(true);
    QVERIFY(!form->shapeHint->isHidden());
    QVERIFY(!form->shapeHint->geometry().intersects(form->GroupBox1->geometry()));
    form->SpinEdit2->SetValue(20);
    QVERIFY(form->shapeHint->isHidden());
    form->SpinEdit2->SetValue(100);
    QVERIFY(!form->shapeHint->isHidden());
    form->shapeBox->setChecked(false);
    QVERIFY(form->shapeHint->isHidden());
  }

  // The vertical ratio is the horizontal one over the cell aspect, rounded and kept in range,
  // whether the box is ticked after the value is set or the value changes under the box.
  void keepProportionsFollowsTheHorizontalRatio_data() {
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::newRow("pane's font, 100 %") << 1.75 << "100" << 57;
    QTest::newRow("pane's font, 50 %") << 1.75 << "50" << 29;
    QTest::newRow("half rounds up") << 2.0 << "35" << 18;
    QTest::newRow("never below the range") << 1.75 << "1" << 1;
    QTest::newRow("never above the range") << 0.5 << "80" << 100;
    QTest::newRow("typed out of range, as read") << 2.0 << "300" << 50;
  }
  void keepProportionsFollowsTheHorizontalRatio() {
    QFETCH(double, aspect);
    QFETCH(QString, horizontal);
    QFETCH(int, vertical);
    form->SetCellAspect(aspect);
    form->SpinEdit1->setText(horizontal);
    QCOMPARE(form->SpinEdit2->Value(), 100);  // off at start: no follow
    form->keepProportionsBox->setChecked(true);
    QCOMPARE(form->SpinEdit2->Value(), vertical);
    QVERIFY(!form->SpinEdit2->isEnabled());
    form->SpinEdit1->setText("7");
    form->SpinEdit1->setText(horizontal);
    QCOMPARE(form->SpinEdit2->Value(), vertical);
    QCOMPARE(form->CurrentSettings().shrink.vertical, vertical);
  }

  // A live conversion runs on each `changed`: one change of the ratio or of the font's aspect
  // is to make one, not one per field.
  void keepProportionsSaysEachChangeOnce() {
    QSignalSpy changed(form, &TOptionsForm::changed);
    form->keepProportionsBox->setChecked(true);
    QCOMPARE(changed.count(), 1);
    form->SpinEdit1->SetValue(50);
    QCOMPARE(form->SpinEdit2->Value(), 29);
    QCOMPARE(changed.count(), 2);
    // The main window converts anew itself after a font change.
    form->SetCellAspect(2.0);
    QCOMPARE(form->SpinEdit2->Value(), 25);
    QCOMPARE(changed.count(), 2);
  }

  // Unticking leaves both values; Cancel puts back the box and both values of the snapshot.
  void keepProportionsOffKeepsAndCancelPutsBack() {
    OpenFromMain();
    form->keepProportionsBox->setChecked(true);
    form->SpinEdit1->SetValue(50);
    form->keepProportionsBox->setChecked(false);
    QVERIFY(form->SpinEdit2->isEnabled());
    form->SpinEdit1->SetValue(80);
    QCOMPARE(form->SpinEdit2->Value(), 29);
    form->BitBtn2->click();
    QVERIFY(!form->keepProportionsBox->isChecked());
    QCOMPARE(form->SpinEdit1->Value(), 100);
    QCOMPARE(form->SpinEdit2->Value(), 100);

    // Ticked in the snapshot: unticked and changed since, Cancel ticks it again over the
    // snapshot's values.
    form->SpinEdit1->SetValue(70);
    form->keepProportionsBox->setChecked(true);
    OpenFromMain();
    form->keepProportionsBox->setChecked(false);
    form->SpinEdit1->SetValue(30);
    form->SpinEdit2->SetValue(90);
    form->BitBtn2->click();
    QVERIFY(form->keepProportionsBox->isChecked());
    QVERIFY(!form->SpinEdit2->isEnabled());
    QCOMPARE(form->SpinEdit1->Value(), 70);
    QCOMPARE(form->SpinEdit2->Value(), 40);
  }

  // In the gap under the vertical ratio, clear of every other control of its group and
  // within it, the designed controls where they were.
  void keepProportionsMovesNoDesignedControl() {
    QCOMPARE(form->GroupBox1->geometry(), QRect(48, 96, 217, 161));
    QCOMPARE(form->SpinEdit2->geometry(), QRect(136, 56, 49, 22));
    QCOMPARE(form->Label6->pos(), QPoint(32, 102));
    const QRect box = form->keepProportionsBox->geometry();
    QVERIFY(form->GroupBox1->contentsRect().contains(box));
    QVERIFY(box.width() >= form->keepProportionsBox->sizeHint().width());
    for (QWidget* other : form->GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (other != form->keepProportionsBox)
        QVERIFY2(!other->geometry().intersects(box), qPrintable(other->objectName()));
  }

  void numbersOutOfRangeAreBroughtIntoRangeWhenRead() {
    form->SpinEdit1->setText("150");
    form->SpinEdit2->setText("-4");
    form->SpinEdit3->setText("no number");
    const Settings read = form->CurrentSettings();
    QCOMPARE(read.shrink.horizontal, 100);
    QCOMPARE(read.shrink.vertical, 1);
    QCOMPARE(read.contrast, 0);
    QCOMPARE(form->SpinEdit1->text(), QString("150"));  // reading leaves the field alone
  }

  void charactersFieldKeepsToWindows1252() {
    OpenFromMain();
    form->Edit1->clear();
    // The euro sign, a CJK sign and #, typed one by one.
    for (const QString& typed : {QString::fromUtf8("\xE2\x82\xAC"), QString::fromUtf8("\xE6\xBC\xA2"), QString("#")}) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
      QApplication::sendEvent(form->Edit1, &press);
    }
    QCOMPARE(form->AvailableCharacters(), std::string("\x80#"));
    form->SetAvailableCharacters("");  // an empty text is taken unchanged
    QCOMPARE(form->CurrentSettings().availableCharacters, std::string());
  }
};

QTEST_MAIN(OptionsFormTest)
#include "OptionsFormTest.moc"
