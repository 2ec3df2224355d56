// The main window's conversions aside and its View menu: the art of a run aside against the
// serial engine's, a new Convert stopping the run before it, Live Update on every kind of
// option change, the menu's letters, Fit Picture, the zoom keys and the font.
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "TestSupport.h"
#include "app/AboutBox.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "convert/CharTable.h"
#include "convert/ConvertRun.h"
#include "options/OptionsForm.h"
#include "text/ArtSink.h"
#include "widgets/ScrollBox.h"

using namespace gw;

namespace {

// The serial engine's art of a picture, drawing from `random`.
std::unique_ptr<TextModel> SerialArt(const TPicture& picture, const Settings& settings, const GlyphRasteriser& font,
                                     Random& random) {
  PictureRows rows(picture);
  auto art = std::make_unique<TextModel>();
  ArtSink sink(*art);
  RunRequest request{settings, [&]() -> const GlyphRasteriser& { return font; }, random};
  ConvertRows(rows, request, sink, {Parallelism::Serial(), nullptr});
  random = request.random;
  return art;
}

// Where the two differ, or empty.
QString Difference(const TextModel& got, const TextModel& expected) {
  if (got.LineCount() != expected.LineCount())
    return QString("%1 lines, expected %2").arg(got.LineCount()).arg(expected.LineCount());
  for (std::int64_t y = 0; y < got.LineCount(); ++y) {
    if (got.LineText(y) != expected.LineText(y)) return QString("line %1 differs").arg(y);
    for (std::int64_t x = 0; x < std::int64_t(got.LineText(y).size()); ++x)
      if (got.ColourAt(y, x) != expected.ColourAt(y, x)) return QString("colour at %1, %2 differs").arg(y).arg(x);
  }
  return {};
}

// Calls back whenever the object it filters is shown.
class ShowWatcher : public QObject {
 public:
  explicit ShowWatcher(std::function<void()> shown) : shown_(std::move(shown)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) shown_();
    return false;
  }

 private:
  std::function<void()> shown_;
};

std::array<std::uint8_t, 3> Gradient(int x, int y) {
  return {std::uint8_t(x * 7 + y), std::uint8_t(y * 3), std::uint8_t((x ^ y) * 5)};
}

}  // namespace

class MainFormRunsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<TForms> forms;
  std::unique_ptr<TMainForm> form;
  QTemporaryDir dir;

  // `mirrored`: the same gradient right to left, a picture of the same size that shrinks to
  // other rows.
  QString Picture(int width, int height, bool mirrored = false) {
    const QString path = dir.filePath(QString("%1x%2%3.bmp").arg(width).arg(height).arg(mirrored ? "m" : ""));
    if (!QFile::exists(path))
      test::WriteBmp24(path, width, height, [&](int x, int y) { return Gradient(mirrored ? width - 1 - x : x, y); });
    return path;
  }

  void WaitIdle() {
    QVERIFY(QTest::qWaitFor([this] { return !form->Converting(); }, 60000));
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    forms = std::make_unique<TForms>();
  }

  void init() {
    OptionsForm->SetAvailableCharacters(kDefaultAvailableCharacters);
    OptionsForm->CheckBox1->setChecked(false);
    OptionsForm->keepProportionsBox->setChecked(false);
    OptionsForm->shapeBox->setChecked(false);
    OptionsForm->SpinEdit1->SetValue(100);
    OptionsForm->SpinEdit2->SetValue(100);
    OptionsForm->SpinEdit3->SetValue(0);
    form = std::make_unique<TMainForm>(*OptionsForm, *AboutBox);
    form->FollowOptions();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
  }
  void cleanup() {
    OptionsForm->hide();
    form.reset();
  }

  void artAsideIsTheSerialEnginesForTheSameSeed_data() {
    QTest::addColumn<bool>("colour");
    QTest::addColumn<int>("shrink");
    QTest::addColumn<int>("contrast");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("shape");
    QTest::newRow("plain") << false << 100 << 0 << 300 << 200 << false;
    QTest::newRow("coloured") << true << 100 << 0 << 300 << 200 << false;
    QTest::newRow("coloured, shrunk, contrast") << true << 37 << 40 << 300 << 200 << false;
    // Large enough to be read in two parts, one of them on a thread of its own.
    QTest::newRow("shrunk, read in two parts") << true << 13 << 0 << 1300 << 900 << false;
    // Blocks of the glyph grid and more: each cell's samples are kept with the shrunk rows.
    QTest::newRow("shape, shrunk") << false << 8 << 20 << 400 << 300 << true;
    QTest::newRow("shape, read in two parts") << true << 5 << 0 << 1300 << 900 << true;
    // Blocks smaller than the grid: shape mode is tone mode, from kept rows too.
    QTest::newRow("shape, small blocks") << false << 37 << 0 << 300 << 200 << true;
  }
  void artAsideIsTheSerialEnginesForTheSameSeed() {
    QFETCH(bool, colour);
    QFETCH(int, shrink);
    QFETCH(int, contrast);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, shape);
    form->LoadPicture(Picture(width, height));
    OptionsForm->shapeBox->setChecked(shape);
    OptionsForm->CheckBox1->setChecked(colour);
    OptionsForm->SpinEdit1->SetValue(shrink);
    OptionsForm->SpinEdit2->SetValue(shrink);
    OptionsForm->SpinEdit3->SetValue(contrast);
    // Runs in a row: each draws on from where the one before left off. Between them the
    // contrast and Colour change (a run may start from the last one's shrunk rows), then the
    // shrink, then the picture (it may not).
    form->SeedRandom(1234);
    Random serial(1234);
    const std::function<void()> changes[] = {
        [] {},
        [&] {
          OptionsForm->SpinEdit3->SetValue(contrast + 25);
          OptionsForm->CheckBox1->setChecked(!colour);
        },
        [&] { OptionsForm->SpinEdit2->SetValue(std::max(1, shrink - 3)); },
        [&] { form->LoadPicture(Picture(width, height, true)); },
        // Another glyph grid: the cells' samples taken at the last one serve nothing.
        [&] { form->SetFont(kPreferredFamily, 2 * kDesignedCharHeight); },
        [&] { form->SetFont(kPreferredFamily, kDesignedCharHeight); },
    };
    for (const auto& change : changes) {
      change();
      QVERIFY(!test::ConvertAndWait(form.get()).shown);
      const auto expected = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), form->Font(), serial);
      QCOMPARE(Difference(form->RichEdit1->Model(), *expected), QString());
    }
  }

  void newConvertStopsTheRunAndTheLastOneWins() {
    form->LoadPicture(Picture(2400, 1600));
    OptionsForm->CheckBox1->setChecked(true);
    form->SeedRandom(99);
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    form->ConvertButton->click();
    QVERIFY(form->Converting());
    // The second run's settings are other than the first's: only its art may come out.
    OptionsForm->SpinEdit1->SetValue(10);
    OptionsForm->SpinEdit2->SetValue(10);
    form->ConvertButton->click();
    WaitIdle();
    QTest::qWait(50);  // a late report of the first run would come now
    QCOMPARE(ended.count(), 1);
    // The stopped run took no draws: the art is the one the seed gives a first run.
    Random serial(99);
    const auto expected = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), form->Font(), serial);
    QCOMPARE(Difference(form->RichEdit1->Model(), *expected), QString());
  }

  // A run that ends after another picture was loaded leaves its shrunk rows behind: the next
  // conversion, of the picture now loaded, must not start from them. The run keeps its rows on
  // its own thread, which mostly happens before this load lets go of them; KeptShrinkTest holds
  // the kept rows to their own picture whichever comes first.
  void shrunkRowsServeOnlyTheirOwnPicture() {
    OptionsForm->SpinEdit1->SetValue(10);
    OptionsForm->SpinEdit2->SetValue(10);
    form->LoadPicture(Picture(600, 400));
    form->ConvertButton->click();
    form->LoadPicture(Picture(640, 400));
    WaitIdle();
    form->SeedRandom(7);
    Random serial(7);
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    const auto expected = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), form->Font(), serial);
    QCOMPARE(Difference(form->RichEdit1->Model(), *expected), QString());
  }

  void artOnShowStaysUntilTheRunEnds() {
    form->LoadPicture(Picture(40, 30));
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    const std::string first(form->RichEdit1->Model().LineText(0));
    form->LoadPicture(Picture(2400, 1600));
    OptionsForm->CheckBox1->setChecked(true);
    form->ConvertButton->click();
    QCOMPARE(std::string(form->RichEdit1->Model().LineText(0)), first);
    WaitIdle();
    QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(2400));
  }

  void progressShowsForALongRunOnly() {
    // Every showing of the bar is seen, however short: one between two looks at it would be
    // missed by sampling.
    QList<qint64> shownAt;
    QElapsedTimer clock;
    ShowWatcher watcher([&] { shownAt.append(clock.elapsed()); });
    form->ConvertProgress->installEventFilter(&watcher);
    // Whether a run with the bar's delay at `delayMs` ended, and the bar with it.
    const auto run = [&](int delayMs) {
      form->SetProgressDelay(delayMs);
      shownAt.clear();
      QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
      clock.start();
      form->ConvertButton->click();
      return ended.wait(60000) && form->ConvertProgress->isHidden();
    };
    form->LoadPicture(Picture(3000, 2000));
    OptionsForm->CheckBox1->setChecked(true);
    // A long run with no delay shows the bar; a run shorter than the delay never does. The
    // clock starts before the run's own, so a showing can come no earlier on it. The bar is
    // looked at every 50 ms, and on a busy machine this thread may get no turn until the run
    // has ended, when the bar is no longer wanted: of a few such runs, one must show it.
    for (int tries = 0; tries < 5 && shownAt.isEmpty(); ++tries) QVERIFY(run(0));
    QVERIFY(!shownAt.isEmpty());
    QVERIFY(run(600000));
    QCOMPARE(shownAt, QList<qint64>());
    // The delay a user gets: a quick run does not flash the bar, a slow one (a busy machine)
    // may show it, but not before the delay has passed.
    form->LoadPicture(Picture(40, 30));
    QVERIFY(run(250));
    for (qint64 at : shownAt) QCOMPARE_GE(at, 250);
  }

  void runsErrorComesWhenItEnds() {
    form->LoadPicture(Picture(40, 30));
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    OptionsForm->SetAvailableCharacters("  ");
    const test::BoxReader box = test::ConvertAndWait(form.get());
    QCOMPARE(box.text, QString("Invalid floating point operation."));
    QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(40));
  }

  void closingDuringARunStopsAndJoinsIt() {
    form->LoadPicture(Picture(3000, 2000));
    OptionsForm->CheckBox1->setChecked(true);
    form->ConvertButton->click();
    QVERIFY(form->Converting());
    form.reset();  // waits for the run's thread; its late report goes nowhere
    QTest::qWait(50);
  }

  void liveUpdateReconvertsOnEveryKindOfChange_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"typed", "stepped", "set", "colour", "ok", "cancel restores"})
      QTest::newRow(change) << QString(change);
  }
  void liveUpdateReconvertsOnEveryKindOfChange() {
    QFETCH(QString, change);
    form->LiveUpdate1->trigger();
    QVERIFY(form->LiveUpdate1->isChecked());
    form->LoadPicture(Picture(40, 30));  // loading converts
    WaitIdle();
    QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(40));
    OptionsForm->ShowAndRaise();
    QVERIFY(QTest::qWaitForWindowActive(OptionsForm));
    if (change == "cancel restores") {
      QSignalSpy halved(form.get(), &TMainForm::ConversionEnded);
      OptionsForm->SpinEdit1->SetValue(50);
      QVERIFY(halved.wait(10000));
      WaitIdle();
      QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(20));
    }
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    form->SeedRandom(5);
    if (change == "typed") {
      OptionsForm->Edit1->setFocus();
      OptionsForm->Edit1->selectAll();
      QTest::keyClicks(OptionsForm->Edit1, "#");
    } else if (change == "stepped") {
      OptionsForm->SpinEdit1->setFocus();
      QTest::keyClick(OptionsForm->SpinEdit1, Qt::Key_Down);
    } else if (change == "set") {
      OptionsForm->SpinEdit3->SetValue(60);
    } else if (change == "colour") {
      OptionsForm->CheckBox1->click();
    } else if (change == "ok") {
      OptionsForm->BitBtn1->click();
    } else {
      OptionsForm->BitBtn2->click();
    }
    QVERIFY(ended.wait(10000));
    WaitIdle();
    // The art is the one of the options as they now stand.
    Random serial(5);
    const auto expected = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), form->Font(), serial);
    QCOMPARE(Difference(form->RichEdit1->Model(), *expected), QString());
    if (change == "cancel restores") QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(40));
  }

  void liveUpdateCoalescesQuickChanges() {
    form->LiveUpdate1->trigger();
    form->LoadPicture(Picture(40, 30));
    WaitIdle();
    QSignalSpy started(form.get(), &TMainForm::ConversionStarted);
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    for (int value : {90, 80, 70, 60, 50}) OptionsForm->SpinEdit1->SetValue(value);
    QVERIFY(ended.wait(10000));
    QTest::qWait(3 * TMainForm::kLiveDelayMs);
    WaitIdle();
    QCOMPARE(started.count(), 1);
    QCOMPARE(form->RichEdit1->Model().LineText(0).size(), std::size_t(20));
  }

  void withoutLiveUpdateAChangeConvertsNothing() {
    form->LoadPicture(Picture(40, 30));
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    OptionsForm->SpinEdit1->SetValue(50);
    QTest::qWait(3 * TMainForm::kLiveDelayMs);
    QVERIFY(!form->Converting());
    QCOMPARE(ended.count(), 0);
  }

  void viewMenuSitsBetweenFileAndHelpWithItsLetters() {
    const QList<QAction*> bar = form->MainMenu1->actions();
    QCOMPARE(bar.size(), 3);
    QCOMPARE(bar[0]->text(), QString("&File"));
    QCOMPARE(bar[1]->text(), QString("&View"));
    QCOMPARE(bar[1]->menu(), form->View1);
    QCOMPARE(bar[2]->text(), QString("&Help"));
    QStringList captions;
    for (QAction* item : form->View1->actions()) captions << (item->isSeparator() ? "-" : item->text());
    QCOMPARE(captions,
             QStringList({"&Live Update", "&Fit Picture", "Fo&nt...", "-", "Zoom &In", "Zoom &Out", "&Actual Size"}));
    QStringList file;
    for (QAction* item : form->File1->actions()) file << (item->isSeparator() ? "-" : item->text());
    QCOMPARE(file, QStringList({"&Load Picture", "&Save Text", "Ex&port...", "&Options", "-", "&Exit"}));
    for (QAction* check : {form->LiveUpdate1, form->FitPicture1}) {
      QVERIFY(check->isCheckable());
      QVERIFY(!check->isChecked());
    }
  }

  void zoomKeysWorkWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("text pane") << "RichEdit1";
    QTest::newRow("picture pane") << "ScrollBox1";
    QTest::newRow("Convert") << "ConvertButton";
  }
  void zoomKeysWorkWhereverTheFocusIs() {
    QFETCH(QString, focus);
    form->LoadPicture(Picture(40, 30));
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    auto* target = form->findChild<QWidget*>(focus);
    QVERIFY(target);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const double step = std::sqrt(2.0);
    QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(form->RichEdit1->Zoom(), 1 / step);
    QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(form->RichEdit1->Zoom(), 1.0);
    QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(form->RichEdit1->Zoom(), step);
    QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(form->RichEdit1->Zoom(), 1.0);
  }

  void zoomItemsCallThePane() {
    // Art larger than the pane: a smaller text is never shown below 100 %.
    for (int y = 0; y < 300; ++y) form->RichEdit1->AppendLine(std::string(300, 'w'));
    form->ZoomOut1->trigger();
    QCOMPARE(form->RichEdit1->Zoom(), 1 / std::sqrt(2.0));
    form->ZoomIn1->trigger();
    form->ZoomIn1->trigger();
    QCOMPARE(form->RichEdit1->Zoom(), std::sqrt(2.0));
    form->ActualSize1->trigger();
    QCOMPARE(form->RichEdit1->Zoom(), 1.0);
  }

  void fitPictureShowsItWhole_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("wide, larger than the pane") << 1600 << 400;
    QTest::newRow("tall, larger than the pane") << 300 << 1200;
    QTest::newRow("smaller than the pane") << 40 << 30;
  }
  void fitPictureShowsItWhole() {
    QFETCH(int, width);
    QFETCH(int, height);
    form->LoadPicture(Picture(width, height));
    form->FitPicture1->trigger();
    const QSize area = form->ScrollBox1->maximumViewportSize();
    const QSize shown = form->Image1->size();
    // One side fills the pane, the other keeps the proportions to the pixel.
    QVERIFY(shown.width() == area.width() || shown.height() == area.height());
    QVERIFY(shown.width() <= area.width() && shown.height() <= area.height());
    QVERIFY(std::abs(shown.width() * height - shown.height() * width) <= std::max(width, height));
    QCOMPARE(form->ScrollBox1->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(form->ScrollBox1->verticalScrollBar()->maximum(), 0);
    // Centred in the pane.
    const QPoint at = form->ScrollBox1->ChildPosition();
    QVERIFY(std::abs(2 * at.x() + shown.width() - area.width()) <= 1);
    QVERIFY(std::abs(2 * at.y() + shown.height() - area.height()) <= 1);
    form->FitPicture1->trigger();
    QCOMPARE(form->Image1->size(), QSize(width, height));
  }

  void fontChoiceIsMeasuredDrawnAndUsed() {
    const char* family = "DejaVu Sans Mono";
    const GlyphRasteriser other(16, 96, family);
    if (other.Substituted()) QSKIP("DejaVu Sans Mono is not installed");
    // The two fonts must measure differently for the test to tell them apart.
    const auto brightness = [](const GlyphRasteriser& font) {
      std::vector<int> values;
      for (const TCharacter& c : InitializeCharData(kDefaultAvailableCharacters, font)) values.push_back(c.Brightness);
      return values;
    };
    QVERIFY(brightness(other) != brightness(form->Font()));
    form->AskFont = [family] { return std::optional<TMainForm::FontChoice>({family, 16}); };
    form->Font1->trigger();
    QCOMPARE(form->Font().FamilyName(), std::string(family));
    QCOMPARE(form->Font().CellWidth(), 12);
    form->LoadPicture(Picture(60, 40));
    form->SeedRandom(7);
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    Random serial(7);
    const auto expected = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), other, serial);
    QCOMPARE(Difference(form->RichEdit1->Model(), *expected), QString());
    // The pane draws in the new cells.
    form->RichEdit1->ZoomReset();
    QCOMPARE(form->RichEdit1->CharacterRect(0, 1).left() - form->RichEdit1->CharacterRect(0, 0).left(), 12);
    QCOMPARE(form->RichEdit1->CharacterRect(1, 0).top() - form->RichEdit1->CharacterRect(0, 0).top(),
             other.LineHeight());
  }

  // With Keep proportions ticked, a new font's cell moves the vertical ratio, and the font
  // change with the ratio it brings makes one live conversion.
  void fontChangeMovesAFollowingRatioAndConvertsOnce() {
    const char* family = "DejaVu Sans Mono";
    const GlyphRasteriser other(16, 96, family);
    if (other.Substituted()) QSKIP("DejaVu Sans Mono is not installed");
    const int expected = int(std::lround(100 / other.CellAspect()));
    QVERIFY(expected != int(std::lround(100 / form->Font().CellAspect())));
    OptionsForm->keepProportionsBox->setChecked(true);
    form->LiveUpdate1->trigger();
    form->LoadPicture(Picture(40, 30));
    WaitIdle();
    QSignalSpy started(form.get(), &TMainForm::ConversionStarted);
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    form->SeedRandom(5);
    form->AskFont = [family] { return std::optional<TMainForm::FontChoice>({family, 16}); };
    form->Font1->trigger();
    QCOMPARE(OptionsForm->SpinEdit2->Value(), expected);
    QVERIFY(ended.count() > 0 || ended.wait(10000));
    QTest::qWait(3 * TMainForm::kLiveDelayMs);
    WaitIdle();
    QCOMPARE(started.count(), 1);
    Random serial(5);
    const auto art = SerialArt(form->Picture(), OptionsForm->CurrentSettings(), other, serial);
    QCOMPARE(Difference(form->RichEdit1->Model(), *art), QString());
  }

  // Coloured art used to leave the caret on its last character and the view at its far corner.
  void newArtStartsAtTheTopLeftAndALiveChangeKeepsItsPlace() {
    TextPane& pane = *form->RichEdit1;
    QScrollBar* h = pane.horizontalScrollBar();
    QScrollBar* v = pane.verticalScrollBar();
    form->LoadPicture(Picture(300, 200));
    OptionsForm->CheckBox1->setChecked(true);
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    QCOMPARE(pane.Model().Caret(), qint64(0));
    QCOMPARE(pane.SelLength(), qint64(0));
    QCOMPARE(QPoint(h->value(), v->value()), QPoint(0, 0));
    // Half-way across and down, a live change of the shrink shows the same part of the picture.
    h->setValue(150 * form->Font().Advance());
    v->setValue(100);
    form->LiveUpdate1->setChecked(true);
    QSignalSpy ended(form.get(), &TMainForm::ConversionEnded);
    OptionsForm->SpinEdit1->SetValue(50);
    OptionsForm->SpinEdit2->SetValue(50);
    QVERIFY(ended.wait(60000));
    WaitIdle();
    QCOMPARE(pane.Model().LineText(0).size(), std::size_t(150));
    QVERIFY(std::abs(h->value() - 75 * form->Font().Advance()) <= form->Font().Advance());
    QVERIFY(std::abs(v->value() - 50) <= 1);
    QCOMPARE(pane.Model().Caret(), qint64(0));
    // Convert starts afresh.
    QVERIFY(!test::ConvertAndWait(form.get()).shown);
    QCOMPARE(QPoint(h->value(), v->value()), QPoint(0, 0));
  }
};

QTEST_MAIN(MainFormRunsTest)
#include "MainFormRunsTest.moc"
