#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QtTest>
#include <memory>
#include <string>

#include "app/TextPane.h"
#include "platform/GlyphRasteriser.h"

using gw::TColor;
using gw::TextPane;

namespace {

std::string Saved(const TextPane& pane) {
  std::string out;
  pane.WriteText([&](const char* data, std::size_t size) {
    out.append(data, size);
    return true;
  });
  return out;
}

// A colour that differs for every pixel of a small picture.
TColor PixelColour(int x, int y) { return gw::MakeColor(std::uint8_t(40 + 60 * x), std::uint8_t(30 + 90 * y), 200); }

// Types text as a keyboard would deliver it, character by character.
void Type(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() && c.unicode() < 128 ? c.toUpper().unicode() : 0,
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

QPoint CellCentre(TextPane& pane, std::int64_t line, std::int64_t column) {
  return pane.CharacterRect(line, column).center();
}

}  // namespace

class TextPaneTest : public QObject {
  Q_OBJECT

  std::unique_ptr<gw::GlyphRasteriser> font_;
  std::unique_ptr<TextPane> pane_;

  TextPane& Fresh(const std::vector<std::string>& lines) {
    pane_ = std::make_unique<TextPane>(*font_);
    pane_->resize(400, 300);
    for (const std::string& line : lines) pane_->AppendLine(line);
    return *pane_;
  }

 private slots:
  void initTestCase() { font_ = std::make_unique<gw::GlyphRasteriser>(); }

  // The colour pass selects (W + 2) * y + x for pixel (x, y), one character at a time,
  // colours it, and leaves the last character selected.
  void colourPassPositions_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<qint64>>("positions");
    QTest::newRow("2x2") << 2 << 2 << QList<qint64>{0, 1, 4, 5};
    QTest::newRow("3x2") << 3 << 2 << QList<qint64>{0, 1, 2, 5, 6, 7};
    QTest::newRow("1x1") << 1 << 1 << QList<qint64>{0};
  }
  void colourPassPositions() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<qint64>, positions);
    for (const bool direct : {false, true}) {
      std::vector<std::string> lines;
      for (int y = 0; y < height; ++y) {
        lines.emplace_back();
        for (int x = 0; x < width; ++x) lines.back() += char('a' + y * width + x);
      }
      TextPane& pane = Fresh(lines);
      QCOMPARE(pane.Model().Length(), qint64(height * (width + 2)));
      int k = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, ++k) {
          const qint64 p = positions[k];
          QCOMPARE(p, qint64((width + 2) * y + x));
          if (direct) {
            pane.ColourCharacter(y, x, PixelColour(x, y));
          } else {
            pane.SelectCharacter(p);
            QCOMPARE(pane.SelLength(), qint64(1));
            QCOMPARE(gw::RangeAsUtf8(pane.Model(), p, p + 1), std::string(1, char('a' + k)));
            pane.SetSelectionColour(PixelColour(x, y));
          }
        }
      if (direct) pane.SelectCharacter(positions.back());
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) QCOMPARE(pane.Model().ColourAt(y, x), PixelColour(x, y));
      QCOMPARE(pane.SelStart(), qint64((width + 2) * (height - 1) + width - 1));
      QCOMPARE(pane.SelLength(), qint64(1));
      // Colours stay out of the saved text; every line ends with CR LF.
      QCOMPARE(Saved(pane).size(), std::size_t(height * (width + 2)));
      QCOMPARE(Saved(pane).substr(std::size_t(width), 2), std::string("\r\n"));
    }
  }

  void savedText_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("empty pane") << QStringList{} << QString() << QByteArray();
    QTest::newRow("3x2 conversion") << QStringList{"abc", "def"} << QString() << QByteArray("abc\r\ndef\r\n");
    QTest::newRow("pound sign typed") << QStringList{} << QString::fromUtf8("£5")
                                      << QByteArray(
                                             "\xA3"
                                             "5");
    QTest::newRow("euro sign typed") << QStringList{} << QString::fromUtf8("€") << QByteArray("\x80");
    QTest::newRow("no character for it") << QStringList{} << QString::fromUtf8("aΩ😀b") << QByteArray("ab");
    QTest::newRow("typed after a conversion") << QStringList{"ab"} << "x" << QByteArray("ab\r\nx");
  }
  void savedText() {
    QFETCH(QStringList, lines);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    std::vector<std::string> bytes;
    for (const QString& l : lines) bytes.push_back(l.toStdString());
    TextPane& pane = Fresh(bytes);
    QTest::keyClick(&pane, Qt::Key_End, Qt::ControlModifier);
    Type(&pane, typed);
    QCOMPARE(QByteArray::fromStdString(Saved(pane)), saved);
  }

  // A line appended after text typed without a final Enter goes on a line of its own.
  void appendAfterTypedText() {
    TextPane& pane = Fresh({});
    QTest::keyClicks(&pane, "hi");
    pane.AppendLine("ab");
    QCOMPARE(Saved(pane), std::string("hi\r\nab\r\n"));
  }

  void typingAndDeletingAcrossLineBreaks() {
    TextPane& pane = Fresh({"abc", "def"});
    pane.ColourCharacter(1, 0, 0x0000FF);
    pane.ColourCharacter(1, 2, 0xFF0000);

    pane.SetSelection(3, 0);  // at the end of "abc", before its CR
    QTest::keyClick(&pane, Qt::Key_Delete);
    QCOMPARE(Saved(pane), std::string("abcdef\r\n"));
    QCOMPARE(pane.Model().ColourAt(0, 3), TColor(0x0000FF));
    QCOMPARE(pane.Model().ColourAt(0, 5), TColor(0xFF0000));

    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(Saved(pane), std::string("abc\r\ndef\r\n"));
    QCOMPARE(pane.Model().Caret(), qint64(5));
    QCOMPARE(pane.Model().ColourAt(1, 0), TColor(0x0000FF));

    QTest::keyClick(&pane, Qt::Key_Backspace);
    QCOMPARE(Saved(pane), std::string("abcdef\r\n"));
    QCOMPARE(pane.Model().Caret(), qint64(3));

    // Tab, Shift+Tab and Alt with a letter type nothing: they belong to the window.
    QTest::keyClicks(&pane, "X");
    QTest::keyClick(&pane, Qt::Key_Tab);
    QTest::keyClick(&pane, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&pane, Qt::Key_F, Qt::AltModifier);
    QCOMPARE(Saved(pane), std::string("abcXdef\r\n"));
    QCOMPARE(pane.Model().ColourAt(0, 3), gw::TextModel::kDefaultColour);
    QCOMPARE(pane.Model().ColourAt(0, 6), TColor(0xFF0000));

    // Typing over a selection that spans a line break replaces it.
    Fresh({"ab", "cd"});
    pane_->SetSelection(1, 4);  // "b", CR LF, "c"
    QTest::keyClicks(pane_.get(), "-");
    QCOMPARE(Saved(*pane_), std::string("a-d\r\n"));
  }

  // Pasted line breaks of any convention become the pane's; text it cannot hold is refused whole.
  void cutAndPaste() {
    TextPane& pane = Fresh({"abc"});
    QGuiApplication::clipboard()->setText(QString::fromUtf8("1\r\n2\n£"));
    pane.SetSelection(1, 1);
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Saved(pane), std::string("a1\r\n2\r\n\xA3"
                                      "c\r\n"));
    QCOMPARE(pane.Model().Caret(), qint64(8));

    QGuiApplication::clipboard()->setText(QString::fromUtf8("Ωx"));
    QTest::keyClick(&pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Saved(pane), std::string("a1\r\n2\r\n\xA3"
                                      "c\r\n"));

    pane.SetSelection(0, 5);  // "a1", CR LF, "2"
    QTest::keyClick(&pane, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("a1\n2"));
    QCOMPARE(Saved(pane), std::string("\r\n\xA3"
                                      "c\r\n"));
  }

  // A selection that starts or ends between a CR and its LF takes the whole line break.
  void partialLineBreaksWiden() {
    TextPane& pane = Fresh({"ab", "cd"});
    QCOMPARE(gw::RangeAsUtf8(pane.Model(), 3, 5), std::string("\nc"));
    QCOMPARE(gw::RangeAsUtf8(pane.Model(), 1, 3), std::string("b\n"));
    pane.SetSelection(3, 1);
    QTest::keyClick(&pane, Qt::Key_Delete);
    QCOMPARE(Saved(pane), std::string("abcd\r\n"));
  }

  void selectionByKeys() {
    TextPane& pane = Fresh({"abc", "de", "fghij"});
    pane.SetSelection(3, 0);
    QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(pane.SelStart(), qint64(3));
    QCOMPARE(pane.SelLength(), qint64(2));  // CR and LF
    QTest::keyClick(&pane, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(pane.SelLength(), qint64(3));
    QTest::keyClick(&pane, Qt::Key_Left);
    QCOMPARE(pane.SelLength(), qint64(0));
    QCOMPARE(pane.Model().Caret(), qint64(3));

    // Up and down keep the column where they can, end of line where they cannot.
    pane.SetSelection(12, 0);  // "fghij", column 3
    QTest::keyClick(&pane, Qt::Key_Up);
    QCOMPARE(pane.Model().Caret(), qint64(7));  // end of "de"
    QTest::keyClick(&pane, Qt::Key_Up);
    QCOMPARE(pane.Model().Caret(), qint64(3));  // "abc", column 3
    QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(pane.SelStart(), qint64(3));
    QCOMPARE(pane.SelLength(), qint64(9));

    QTest::keyClick(&pane, Qt::Key_Home);
    QCOMPARE(pane.Model().Caret(), qint64(9));
    QTest::keyClick(&pane, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(pane.SelLength(), pane.Model().Length() - 9);
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(pane.SelStart(), qint64(0));
    QCOMPARE(pane.SelLength(), pane.Model().Length());
  }

  void selectionByMouse() {
    TextPane& pane = Fresh({"one two", "three"});
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QWidget* view = pane.viewport();
    // A click puts the caret at the nearer edge of the character under the pointer.
    QTest::mouseClick(view, Qt::LeftButton, {}, pane.CharacterRect(0, 1).topLeft() + QPoint(1, 2));
    QCOMPARE(pane.Model().Caret(), qint64(1));
    QTest::mouseClick(view, Qt::LeftButton, {}, pane.CharacterRect(0, 1).topRight() + QPoint(0, 2));
    QCOMPARE(pane.Model().Caret(), qint64(2));

    QTest::mousePress(view, Qt::LeftButton, {}, pane.CharacterRect(0, 4).topLeft() + QPoint(1, 2));
    const QPoint to = pane.CharacterRect(1, 2).topLeft() + QPoint(1, 2);
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    QCOMPARE(pane.SelStart(), qint64(4));
    QCOMPARE(pane.SelLength(), qint64(7));  // "two", CR LF, "th"

    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, CellCentre(pane, 1, 4) - QPoint(2, 0));
    QCOMPARE(pane.SelStart(), qint64(4));
    QCOMPARE(pane.SelLength(), qint64(9));

    QTest::mouseDClick(view, Qt::LeftButton, {}, CellCentre(pane, 0, 5));
    QCOMPARE(pane.SelStart(), qint64(4));
    QCOMPARE(pane.SelLength(), qint64(3));
  }

  // Dragging below the text keeps selecting, scrolling as it goes.
  void dragBeyondTheEdgeScrolls() {
    TextPane& pane = Fresh(std::vector<std::string>(200, "xyz"));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QWidget* view = pane.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, CellCentre(pane, 0, 1));
    const QPoint below(10, view->height() + 30);
    QMouseEvent move(QEvent::MouseMove, below, view->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    const int first = pane.verticalScrollBar()->value();
    QTRY_VERIFY(pane.verticalScrollBar()->value() > first + 3);
    QTest::mouseRelease(view, Qt::LeftButton, {}, below);
    const std::int64_t lastSeen = pane.verticalScrollBar()->value() + view->height() / font_->LineHeight();
    QCOMPARE(pane.SelStart(), qint64(1));
    QVERIFY(pane.Model().PlaceOf(pane.SelStart() + pane.SelLength()).line >= lastSeen - 1);
    const int stopped = pane.verticalScrollBar()->value();
    QTest::qWait(120);
    QCOMPARE(pane.verticalScrollBar()->value(), stopped);
  }

  void popupMenuEnablesCopyOnlyWithASelection() {
    TextPane& pane = Fresh({});
    QCOMPARE(pane.PopupMenu1->objectName(), QString("PopupMenu1"));
    QCOMPARE(pane.SelectAll1->text(), QString("Select All"));
    QCOMPARE(pane.Copy1->text(), QString("Copy"));
    pane.SelectAll1->trigger();
    pane.PopupMenu1Popup();
    QVERIFY(!pane.Copy1->isEnabled());
    QVERIFY(pane.SelectAll1->isEnabled());

    pane.AppendLine("ab");
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.SelectAll1->trigger();
    QCOMPARE(pane.SelLength(), qint64(4));
    // Opening the menu with a right-click decides afresh.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), pane.viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(pane.viewport(), &click);
    QTRY_VERIFY(pane.PopupMenu1->isVisible());
    QVERIFY(pane.Copy1->isEnabled());
    pane.PopupMenu1->hide();
    pane.SetSelection(1, 0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(&pane, &key);
    QTRY_VERIFY(pane.PopupMenu1->isVisible());
    QVERIFY(!pane.Copy1->isEnabled());
    pane.PopupMenu1->hide();
  }

  void copyGivesPlainTextAndColouredHtml() {
    TextPane& pane = Fresh({"a<b>c", "\xA3&"});
    pane.ColourCharacter(0, 1, gw::MakeColor(255, 0, 0));
    pane.ColourCharacter(1, 0, gw::MakeColor(0, 0, 255));
    pane.SetSelection(1, 7);  // "<b>c", CR LF, the pound sign
    pane.Copy1->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), QString::fromUtf8("<b>c\n£"));
    const QString html = data->html();
    QVERIFY2(html.contains("<span style=\"color:#ff0000\">&lt;</span>"), qPrintable(html));
    QVERIFY2(html.contains("b&gt;c\n</span><span style=\"color:#0000ff\">£"), qPrintable(html));
    QVERIFY(!html.contains("&amp;"));
    QVERIFY(html.contains("<pre"));
    QCOMPARE(Saved(pane), std::string("a<b>c\r\n\xA3&\r\n"));  // copying leaves the text alone

    pane.SelectAll();
    pane.CopySelection();
    QVERIFY(QGuiApplication::clipboard()->mimeData()->html().contains("&amp;"));
  }

  // What is painted at a character's cell is its glyph in its colour, also far down the text.
  void paintsCharactersInTheirColours() {
    std::vector<std::string> lines(500, std::string(300, '.'));
    lines[3][2] = 'M';
    lines[3][5] = 'W';
    lines[420][250] = '@';
    TextPane& pane = Fresh(lines);
    const TColor red = gw::MakeColor(255, 0, 0), green = gw::MakeColor(0, 160, 0), blue = gw::MakeColor(0, 0, 255);
    pane.ColourCharacter(3, 2, red);
    pane.ColourCharacter(3, 5, green);
    pane.ColourCharacter(420, 250, blue);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));

    auto inks = [&](std::int64_t line, std::int64_t column) {
      const QRect cell = pane.CharacterRect(line, column);
      const QImage shot = pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      QSet<QRgb> found;
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
          if (shot.pixel(x, y) != qRgb(255, 255, 255)) found.insert(shot.pixel(x, y) & 0xFFFFFF);
      return found;
    };
    QCOMPARE(inks(3, 2), QSet<QRgb>{0xFF0000});
    QCOMPARE(inks(3, 5), QSet<QRgb>{0x00A000});
    QCOMPARE(inks(3, 1), QSet<QRgb>{0x000000});

    // The colour pass ends by selecting its last character, which brings it into view; the
    // selection is not shown while the pane has no focus (which a window manager gives a new window).
    pane.clearFocus();
    pane.SelectCharacter(pane.Model().LineStart(420) + 250);
    QCOMPARE(inks(420, 250), QSet<QRgb>{0x0000FF});
    QVERIFY(pane.verticalScrollBar()->value() > 0);
    QVERIFY(pane.horizontalScrollBar()->value() > 0);

    // With the focus, the selected character shows highlighted instead.
    QApplication::setActiveWindow(&pane);
    pane.setFocus();
    QTRY_VERIFY(pane.hasFocus());
    QTRY_VERIFY(inks(420, 250).contains(pane.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF));
    QVERIFY(!inks(420, 250).contains(0x0000FF));
  }
};

QTEST_MAIN(TextPaneTest)
#include "TextPaneTest.moc"
