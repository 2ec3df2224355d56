// The options window: defaults, the snapshot that Cancel puts back and when it is taken,
// Enter and Escape, the close box, and the values a conversion reads.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
    QCOMPARE(read.horizontalShrink, 100);
    QCOMPARE(read.verticalShrink, 100);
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
    QCOMPARE(form->CurrentSettings().horizontalShrink, 50);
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
    const QList<QWidget*> expected{form->CheckBox1, form->BitBtn1,   form->BitBtn2,      form->SpinEdit1,
                                   form->SpinEdit2, form->SpinEdit3, form->fineTonesBox, form->ditherBox,
                                   form->shapeBox,  form->Edit1};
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

  void numbersOutOfRangeAreBroughtIntoRangeWhenRead() {
    form->SpinEdit1->setText("150");
    form->SpinEdit2->setText("-4");
    form->SpinEdit3->setText("no number");
    const Settings read = form->CurrentSettings();
    QCOMPARE(read.horizontalShrink, 100);
    QCOMPARE(read.verticalShrink, 1);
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
