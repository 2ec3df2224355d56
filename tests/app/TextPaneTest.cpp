#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/ClipboardData.h"
#include "app/TextPane.h"
#include "export/ModelArt.h"
#include "platform/Bitmap24.h"
#include "platform/GlyphRasteriser.h"
#include "platform/ScaledGlyphs.h"
#include "text/ArtSink.h"

using gw::TColor;
using gw::TextPane;

namespace {

std::string Saved(const TextPane& pane) {
  return gw::WrittenInPlace<std::string>([&](gw::ByteOutput& out) { gw::WriteText(pane.Model(), out); });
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

QImage Shot(TextPane& pane) { return pane.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

void CtrlWheel(TextPane& pane, int delta, QPoint at) {
  QWheelEvent wheel(at, pane.viewport()->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(pane.viewport(), &wheel);
}

// What another program receives from this one's clipboard (`selection` "clipboard") or primary
// selection ("primary") in the form `target`, read by xclip through the X server.
QByteArray FromX(const QString& selection, const QString& target) {
  QProcess xclip;
  xclip.start("xclip", {"-o", "-selection", selection, "-t", target});
  if (!xclip.waitForStarted()) return "xclip did not start";
  // This program answers the request from its event loop, which must run meanwhile.
  for (int i = 0; i < 800 && xclip.state() != QProcess::NotRunning; ++i) QTest::qWait(25);
  return xclip.readAllStandardOutput();
}

// HTML without its tags (and with no entities to undo in the texts used here).
QByteArray WithoutTags(const QByteArray& html) {
  QByteArray out;
  out.reserve(html.size());
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    if (!inTag) out += c;
    if (c == '>') inTag = false;
  }
  return out;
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

  // A coloured conversion's art, once shown, has each character in its pixel's colour and the
  // caret at the start, nothing selected; the colours stay out of the saved text.
  void colouredArtShown_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("2x2") << 2 << 2;
    QTest::newRow("3x2") << 3 << 2;
    QTest::newRow("1x1") << 1 << 1;
  }
  void colouredArtShown() {
    QFETCH(int, width);
    QFETCH(int, height);
    TextPane& pane = Fresh({"earlier", "text"});
    gw::TextModel art;
    gw::ArtSink sink(art);
    sink.Begin(width, height, true);
    for (int y = 0; y < height; ++y) {
      std::string line;
      std::vector<TColor> colours;
      for (int x = 0; x < width; ++x) {
        line += char('a' + y * width + x);
        colours.push_back(PixelColour(x, y));
      }
      sink.Line(line, colours.data());
    }
    sink.End();
    pane.ShowArt(art);
    QCOMPARE(art.LineText(0), std::string_view("earlier"));  // the shown text, handed back
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) QCOMPARE(pane.Model().ColourAt(y, x), PixelColour(x, y));
    QCOMPARE(pane.Model().Caret(), qint64(0));
    QCOMPARE(pane.SelLength(), qint64(0));
    QCOMPARE(Saved(pane).size(), std::size_t(height * (width + 2)));
    QCOMPARE(Saved(pane).substr(std::size_t(width), 2), std::string("\r\n"));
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

  // Copy builds the plain text and the HTML only when they are asked for, from what was
  // selected then: whatever later changes the text (typing, a conversion's clearing, adding
  // and colouring), and the pane's end, change nothing on the clipboard.
  void copyBuildsHtmlOnlyWhenAsked_data() {
    QTest::addColumn<QString>("change");
    for (const char* change : {"typing", "clear", "append", "colour", "colour selection", "new art", "none"})
      QTest::newRow(change) << change;
  }
  void copyBuildsHtmlOnlyWhenAsked() {
    QFETCH(QString, change);
    TextPane& pane = Fresh({"ab<", "cd"});
    pane.ColourCharacter(0, 2, gw::MakeColor(255, 0, 0));
    pane.SetSelection(1, 5);  // "b<", CR LF, "c"
    pane.CopySelection();
    auto* data = qobject_cast<const gw::ClipboardData*>(QGuiApplication::clipboard()->mimeData());
    QVERIFY(data);
    QVERIFY(!data->Detached());
    QCOMPARE(data->HtmlBuilds(), 0);
    QCOMPARE(data->formats(), QStringList({"text/plain", "text/html"}));
    QCOMPARE(data->text(), QString("b<\nc"));
    QCOMPARE(data->HtmlBuilds(), 0);

    if (change == "typing") QTest::keyClicks(&pane, "x");
    if (change == "clear") pane.Clear();
    if (change == "append") pane.AppendLine("more");
    if (change == "colour") pane.ColourCharacter(0, 1, gw::MakeColor(0, 255, 0));
    if (change == "colour selection") pane.SetSelectionColour(gw::MakeColor(0, 255, 0));
    if (change == "new art") {
      gw::TextModel art;
      art.AppendLine("other");
      pane.ShowArt(art);
    }
    QCOMPARE(data->Detached(), change != "none");
    QCOMPARE(data->text(), QString("b<\nc"));
    Fresh({});
    QVERIFY(data->Detached());
    const QString html = data->html();
    QCOMPARE(data->HtmlBuilds(), 1);
    QVERIFY2(html.contains("<span style=\"color:#000000\">b</span><span style=\"color:#ff0000\">&lt;\n"
                           "</span><span style=\"color:#000000\">c</span>"),
             qPrintable(html));
  }

  // A selection of any size is offered as HTML with its colours too, to other programs as well
  // (read through the X server, as a word processor would): larger than a million characters,
  // which once went as plain text only.
  void largeCopyOffersColouredHtml() {
    const std::string line(999, 'w');
    TextPane& pane = Fresh(std::vector<std::string>(1100, line));
    pane.ColourCharacter(7, 7, gw::MakeColor(0, 0, 255));
    const std::string saved = Saved(pane);
    QVERIFY(pane.Model().Length() > 1'000'000);
    pane.SelectAll();
    pane.CopySelection();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->formats(), QStringList({"text/plain", "text/html"}));
    QVERIFY(data->hasHtml());
    const QByteArray html = FromX("clipboard", "text/html");
    QCOMPARE(html, data->data("text/html"));
    // The characters of the HTML are the text's, and the one blue character is where it was.
    const QByteArray head = "<pre style=\"font-family: 'Courier New', Courier, monospace\">";
    const qsizetype pre = html.indexOf(head), blue = html.indexOf("<span style=\"color:#0000ff\">w</span>");
    QVERIFY2(pre > 0 && blue > pre, html.left(300).constData());
    QVERIFY(html.endsWith("</span></pre></body></html>"));
    const QByteArray body = html.mid(pre + head.size(), html.size() - pre - head.size() - 27);
    QCOMPARE(WithoutTags(body.left(blue - pre - head.size())).size(), qsizetype(7 * 1000 + 7));
    QCOMPARE(html.count("<span"), 3);
    QVERIFY(WithoutTags(body) == QByteArray::fromStdString(saved).replace("\r\n", "\n"));

    TextPane other(*font_);
    other.Paste();
    QCOMPARE(Saved(other).size(), saved.size());
    QVERIFY(Saved(other) == saved);
  }

  // Select All (from the menu or the keyboard) and a selection made with the mouse become the
  // primary selection, which other programs read (a middle click) as plain text and as HTML
  // with the colours. It is read from the text when asked; an edit or the pane's end does not
  // change what was offered.
  void selectionBecomesPrimary_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::newRow("Select All from the menu") << "menu"
                                              << "one two\nthree\n";
    QTest::newRow("Ctrl+A") << "keys"
                            << "one two\nthree\n";
    QTest::newRow("drag") << "drag"
                          << "two\nth";
    QTest::newRow("click, then Shift and click") << "shift"
                                                 << "two\nth";
    QTest::newRow("double click") << "double"
                                  << "two";
  }
  void selectionBecomesPrimary() {
    QFETCH(QString, how);
    QFETCH(QString, text);
    TextPane& pane = Fresh({"one two", "three"});
    pane.ColourCharacter(0, 4, gw::MakeColor(255, 0, 0));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QClipboard* clipboard = QGuiApplication::clipboard();
    QVERIFY(clipboard->supportsSelection());
    clipboard->setText("before", QClipboard::Selection);
    QWidget* view = pane.viewport();
    const QPoint from = pane.CharacterRect(0, 4).topLeft() + QPoint(1, 2);
    const QPoint to = pane.CharacterRect(1, 2).topLeft() + QPoint(1, 2);
    if (how == "menu") {
      pane.SelectAll1->trigger();
    } else if (how == "keys") {
      QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    } else if (how == "drag") {
      QTest::mousePress(view, Qt::LeftButton, {}, from);
      QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view, &move);
      QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    } else if (how == "shift") {
      QTest::mouseClick(view, Qt::LeftButton, {}, from);
      QCOMPARE(clipboard->text(QClipboard::Selection), QString("before"));  // a click selects nothing
      QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, to);
    } else {
      QTest::mouseDClick(view, Qt::LeftButton, {}, CellCentre(pane, 0, 5));
    }
    auto* data = qobject_cast<const gw::ClipboardData*>(clipboard->mimeData(QClipboard::Selection));
    QVERIFY(data);
    QVERIFY(!data->Detached());  // nothing copied yet
    QCOMPARE(data->HtmlBuilds(), 0);
    QCOMPARE(QString::fromUtf8(FromX("primary", "UTF8_STRING")), text);
    const QByteArray html = FromX("primary", "text/html");
    QVERIFY2(html.contains("<span style=\"color:#ff0000\">t</span><span style=\"color:#000000\">wo"), html.constData());

    // A click elsewhere keeps what was offered; typing then changes the text but not the offer.
    QTest::mouseClick(view, Qt::LeftButton, {}, pane.CharacterRect(1, 4).topLeft());
    QTest::keyClicks(&pane, "x");
    QCOMPARE(Saved(pane), std::string("one two\r\nthrexe\r\n"));
    QCOMPARE(QString::fromUtf8(FromX("primary", "UTF8_STRING")), text);
    Fresh({});
    QCOMPARE(QString::fromUtf8(FromX("primary", "UTF8_STRING")), text);
    QVERIFY(FromX("primary", "text/html").contains("<span style=\"color:#ff0000\">t</span>"));
  }

  // Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel, within 400 % and the zoom at which the whole
  // text fits the pane.
  void zoomSteps() {
    TextPane& pane = Fresh(std::vector<std::string>(300, std::string(200, 'w')));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QCOMPARE(pane.Zoom(), 1.0);
    QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), std::sqrt(0.5));
    QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 0.5);
    QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(pane.Zoom(), std::sqrt(0.5));
    QTest::keyClick(&pane, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 1.0);
    for (int i = 0; i < 10; ++i) QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 4.0);
    QTest::keyClick(&pane, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 1.0);

    QTest::keyClick(&pane, Qt::Key_0, Qt::ControlModifier);
    CtrlWheel(pane, 120, QPoint(5, 5));
    QCOMPARE(pane.Zoom(), std::sqrt(2.0));
    CtrlWheel(pane, -60, QPoint(5, 5));
    QCOMPARE(pane.Zoom(), std::sqrt(2.0));  // half a notch waits for the other half
    CtrlWheel(pane, -60, QPoint(5, 5));
    QCOMPARE(pane.Zoom(), 1.0);
    QCOMPARE(Saved(pane).size(), std::size_t(300 * 202));  // none of the keys typed anything
  }

  // The least zoom grows with the pane, so a pane enlarged after zooming out all the way lies
  // below it: Ctrl+minus and the wheel then stay where they are rather than zooming in.
  void zoomingOutNeverZoomsIn() {
    TextPane& pane = Fresh(std::vector<std::string>(300, std::string(300, 'w')));
    pane.resize(200, 150);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int i = 0; i < 30; ++i) QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    const double least = pane.Zoom();
    QVERIFY(least < 0.1);
    QCOMPARE(least, pane.MinZoom());
    pane.resize(800, 600);
    QTRY_VERIFY(pane.viewport()->width() > 600);
    QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), least);
    CtrlWheel(pane, -120, QPoint(5, 5));
    QCOMPARE(pane.Zoom(), least);
    QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(pane.Zoom() > least);
  }

  // Zoom is a way of looking: the text, its colours, the caret, the selection, Copy and
  // Save Text are the same at every zoom.
  void zoomChangesNothingOfTheText() {
    std::vector<std::string> lines(40, "0123456789-+=");
    TextPane& pane = Fresh(lines);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 13; ++x) pane.ColourCharacter(y, x, PixelColour(x, y));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.SetSelection(20, 9);
    const std::string saved = Saved(pane);
    pane.CopySelection();
    const QString copied = QGuiApplication::clipboard()->text();
    auto same = [&] {
      QCOMPARE(Saved(pane), saved);
      QCOMPARE(pane.SelStart(), qint64(20));
      QCOMPARE(pane.SelLength(), qint64(9));
      QCOMPARE(pane.Model().Caret(), qint64(29));
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 13; ++x) QCOMPARE(pane.Model().ColourAt(y, x), PixelColour(x, y));
      QGuiApplication::clipboard()->clear();
      QTest::keyClick(&pane, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    };
    for (int i = 0; i < 12; ++i) {
      QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
      same();
    }
    for (int i = 0; i < 16; ++i) {
      QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier);
      same();
    }
    CtrlWheel(pane, -360, QPoint(30, 30));
    same();
    QTest::keyClick(&pane, Qt::Key_0, Qt::KeypadModifier | Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 1.0);
    same();
  }

  // Clicks and drags find the character under the pointer, and the scroll bars reach the
  // ends of the text, at any zoom.
  void mouseAndScrollBarsAtAnyZoom_data() {
    QTest::addColumn<double>("zoom");
    QTest::newRow("400 %") << 4.0;
    QTest::newRow("141 %") << std::sqrt(2.0);
    QTest::newRow("71 %") << std::sqrt(0.5);
    QTest::newRow("25 %") << 0.25;
    QTest::newRow("18 %") << std::sqrt(0.03125);
  }
  void mouseAndScrollBarsAtAnyZoom() {
    QFETCH(double, zoom);
    std::vector<std::string> lines(1200, std::string(700, 'o'));
    lines.back() = std::string(1500, 'e');
    TextPane& pane = Fresh(lines);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.SetZoom(zoom, {});
    QCOMPARE(pane.Zoom(), zoom);
    QWidget* view = pane.viewport();
    auto at = [&](std::int64_t line, std::int64_t column) { return pane.Model().PositionOf({line, column}); };

    pane.verticalScrollBar()->setValue(6);
    pane.horizontalScrollBar()->setValue(5 * font_->Advance());
    // Where a cell is narrower than a few pixels, a pixel may lie nearer the next column's edge.
    const qint64 slack = zoom * font_->Advance() < 4 ? 1 : 0;
    auto near = [&](qint64 found, qint64 expected) {
      return pane.Model().PlaceOf(found).line == pane.Model().PlaceOf(expected).line &&
             std::abs(found - expected) <= slack;
    };
    QTest::mouseClick(view, Qt::LeftButton, {}, pane.CharacterRect(8, 9).topLeft());
    QVERIFY(near(pane.Model().Caret(), at(8, 9)));
    QTest::mousePress(view, Qt::LeftButton, {}, pane.CharacterRect(7, 6).topLeft());
    const QPoint to = pane.CharacterRect(9, 11).topLeft();
    QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    QVERIFY(near(pane.SelStart(), at(7, 6)));
    QVERIFY(near(pane.SelStart() + pane.SelLength(), at(9, 11)));

    // At the ends of both bars, the last line and the end of the widest line are in view,
    // the last line at the bottom.
    pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
    pane.horizontalScrollBar()->setValue(pane.horizontalScrollBar()->maximum());
    const QRect last = pane.CharacterRect(1199, 1499);
    QVERIFY2(view->rect().contains(last), qPrintable(QString("%1 %2").arg(last.x()).arg(last.y())));
    QVERIFY(last.bottom() >= view->height() - 2 * last.height() - 1);
    QVERIFY(last.right() >= view->width() - 3 * last.width() - 1);
    QVERIFY(!view->rect().contains(pane.CharacterRect(0, 0)));
    // Bringing the caret into view works at this zoom too.
    pane.SetSelection(at(3, 2), 0);
    QVERIFY(view->rect().contains(pane.CharacterRect(3, 2)));
  }

  // At 100 % every glyph is painted as measured, pixel for pixel, also after zooming there and back.
  void paintsAtFullSizeAsMeasured() {
    TextPane& pane = Fresh({" M  ", "  @ ", std::string(300, ' ')});  // too wide to fit: it zooms out
    const TColor red = gw::MakeColor(220, 0, 0);
    pane.ColourCharacter(0, 1, red);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.clearFocus();  // no caret: a window manager gives a new window the focus
    const QImage before = Shot(pane);

    QImage expected(before.size(), QImage::Format_RGB32);
    expected.fill(qRgb(255, 255, 255));
    auto glyph = [&](int line, int column, char c, QRgb colour) {
      const gw::GlyphBitmap& m = font_->Glyph(std::uint8_t(c));
      for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.width; ++x)
          if (m.cover[std::size_t(y * m.width + x)])
            expected.setPixel(column * font_->Advance() + m.left + x,
                              line * font_->LineHeight() + font_->Ascent() - m.top + y, colour);
    };
    glyph(0, 1, 'M', qRgb(220, 0, 0));
    glyph(1, 2, '@', qRgb(0, 0, 0));
    QCOMPARE(before, expected);

    QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(Shot(pane) != before);
    QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&pane, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(pane.Zoom(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(Shot(pane), before, 4000);  // once the zoom shown has gone
  }

  // Zoomed out, the cells show their colours in proportion to their ink; zoomed in, each
  // glyph keeps its shape, larger.
  void scaledViewsShowInkAndColour() {
    std::vector<std::string> lines(200, std::string(150, ' '));
    for (int y = 0; y < 40; ++y) lines[std::size_t(y)].replace(0, 60, std::string(60, '@'));
    for (int y = 40; y < 200; ++y) lines[std::size_t(y)].replace(0, 60, std::string(60, '.'));
    TextPane& pane = Fresh(lines);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) pane.ColourCharacter(y, x, gw::MakeColor(200, 0, 0));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.SetZoom(0.25, {});
    const QImage small = Shot(pane);
    const QColor at = small.pixelColor(pane.CharacterRect(20, 30).center());
    QVERIFY2(at.red() > at.green() + 60 && at.green() == at.blue() && at.green() < 230, qPrintable(at.name()));
    const QColor dots = small.pixelColor(pane.CharacterRect(60, 30).center());
    QVERIFY2(dots.red() == dots.green() && dots.green() > at.green(), qPrintable(dots.name()));  // less ink, grey
    QCOMPARE(small.pixel(pane.CharacterRect(20, 100).center()), qRgb(255, 255, 255));

    // Four times the size: sixteen times the ink, give or take the soft edges.
    auto ink = [&](const QImage& shot, const QRect& cell) {
      double sum = 0;
      for (int y = cell.top() - cell.height() / 2; y <= cell.bottom() + cell.height() / 2; ++y)
        for (int x = cell.left() - cell.width() / 2; x <= cell.right() + cell.width() / 2; ++x)
          sum += 255 - QColor(shot.pixel(x, y)).green();
      return sum;
    };
    pane.SetZoom(4.0, {});
    pane.verticalScrollBar()->setValue(101);
    pane.horizontalScrollBar()->setValue(font_->Advance() * 3);
    const double four = ink(Shot(pane), pane.CharacterRect(102, 5));
    pane.SetZoom(1.0, {});
    const double full = ink(Shot(pane), pane.CharacterRect(102, 5));
    // The glyph rasterised at four times the size keeps its design's weight, which monochrome
    // hinting at the measured size thins to single pixels: a little more than sixteen times.
    QVERIFY2(four > 14 * full && four < 22 * full, qPrintable(QString("%1 %2").arg(four).arg(full)));
  }

  // Zoomed out too far for letters, cell by cell and from the reduced art, the selection shows
  // as the highlight where it covers whole pixels, and nowhere else.
  void selectionShowsZoomedOut_data() {
    QTest::addColumn<double>("zoom");  // 0: the least
    QTest::newRow("cell by cell") << 0.25;
    QTest::newRow("reduced") << 0.0;
  }
  void selectionShowsZoomedOut() {
    QFETCH(double, zoom);
    TextPane& pane = Fresh(std::vector<std::string>(400, std::string(600, ' ')));
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QApplication::setActiveWindow(&pane);
    pane.setFocus();
    QTRY_VERIFY(pane.hasFocus());
    pane.SetZoom(zoom > 0 ? zoom : pane.MinZoom(), {});
    // From the middle of line 10 to the middle of line 60: the lines between are selected whole.
    const std::int64_t from = pane.Model().LineStart(10) + 300;
    pane.SetSelection(from, pane.Model().LineStart(60) + 300 - from);
    pane.CharacterRect(0, 0);  // the caret brought into view first, then the view put back
    pane.verticalScrollBar()->setValue(0);
    pane.horizontalScrollBar()->setValue(0);
    const QImage shot = Shot(pane);
    const double ratio = pane.viewport()->devicePixelRatioF();
    auto at = [&](std::int64_t line, std::int64_t column) {
      return shot.pixel(pane.CharacterRect(line, column).center() * ratio) & 0xFFFFFF;
    };
    const QRgb highlight = pane.palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
    QCOMPARE(at(35, 20), highlight);
    QCOMPARE(at(35, 150), highlight);
    QCOMPARE(at(4, 100), QRgb(0xFFFFFF));
    QCOMPARE(at(70, 100), QRgb(0xFFFFFF));
  }

  // Ctrl+minus goes on until the whole text is in view, whatever its shape, coloured or not,
  // and no further: at the least zoom nothing is left to scroll to, and one of the two sides
  // just fits.
  void leastZoomShowsTheWholeText_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("wide") << 9000 << 20 << true;
    QTest::newRow("tall") << 30 << 12000 << false;
    QTest::newRow("large, coloured") << 2500 << 2500 << true;
    QTest::newRow("fits at 100 %") << 12 << 5 << true;
  }
  void leastZoomShowsTheWholeText() {
    QFETCH(int, columns);
    QFETCH(int, lines);
    QFETCH(bool, coloured);
    gw::TextModel art;
    std::vector<TColor> colours(std::size_t(columns), gw::MakeColor(200, 30, 30));
    for (int y = 0; y < lines; ++y) {
      const std::string line(std::size_t(columns), y % 2 ? '#' : '.');
      if (coloured)
        art.AppendLine(line, colours.data());
      else
        art.AppendLine(line);
    }
    TextPane& pane = Fresh({});
    pane.ShowArt(art);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    for (int i = 0; i < 60; ++i) QTest::keyClick(&pane, Qt::Key_Minus, Qt::ControlModifier);
    const double least = pane.Zoom();
    QCOMPARE(least, pane.MinZoom());
    // Text that fits at 100 % is not made smaller.
    QCOMPARE(least == 1.0, columns < 20);
    QApplication::processEvents();
    QCOMPARE(pane.verticalScrollBar()->maximum(), 0);
    QCOMPARE(pane.horizontalScrollBar()->maximum(), 0);
    const QSize view = pane.viewport()->size();
    QVERIFY(view.width() >= (columns + 1) * font_->Advance() * least - 1e-6);
    QVERIFY(view.height() >= lines * font_->LineHeight() * least - 1e-6);
    QVERIFY(least == 1.0 || (columns + 1) * font_->Advance() * least > view.width() - 1 ||
            lines * font_->LineHeight() * least > view.height() - 1);
    QVERIFY(pane.viewport()->rect().contains(pane.CharacterRect(lines - 1, columns - 1)));
    // The last line's ink shows at the bottom of what is painted: the art is drawn whole.
    const QImage shot = Shot(pane);
    const double ratio = pane.viewport()->devicePixelRatioF();
    const QRect last = pane.CharacterRect(lines - 1, columns / 2);
    bool ink = false;
    for (int y = int(last.top() * ratio); y < int((last.bottom() + 1) * ratio); ++y)
      for (int x = int(last.left() * ratio); x < int((last.right() + 1) * ratio); ++x)
        ink |= shot.pixel(x, y) != qRgb(255, 255, 255);
    QVERIFY(ink);
  }

  // Glyphs shown at another size than measured (zoomed in, zoomed out while a cell is still
  // wide enough for a letter, or on a screen of two device pixels per pixel,
  // QT_SCALE_FACTOR=2) are rasterised at that size: each painted cell is the glyph
  // rasterised at the scale, pixel for pixel, with soft edges, never the measured glyph's
  // pixels enlarged into blocks.
  void glyphsAreSharpAtAnyScale_data() {
    QTest::addColumn<double>("zoom");
    // Two steps out: the cells are just wide enough for letters.
    QTest::newRow("50 %") << 0.5;
    QTest::newRow("100 %") << 1.0;
    QTest::newRow("141 %") << std::sqrt(2.0);
    QTest::newRow("200 %") << 2.0;
    QTest::newRow("400 %") << 4.0;
  }
  void glyphsAreSharpAtAnyScale() {
    QFETCH(double, zoom);
    // A first line too wide for the pane at 100 %, so that it may be made smaller.
    TextPane& pane = Fresh({std::string(100, ' '), " @S", " gO"});
    const TColor blue = gw::MakeColor(0, 0, 200);
    pane.ColourCharacter(1, 2, blue);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.clearFocus();
    pane.SetZoom(zoom, {});
    QCOMPARE(pane.Zoom(), zoom);
    QTRY_VERIFY_WITH_TIMEOUT(Shot(pane).size() == pane.viewport()->size() * pane.viewport()->devicePixelRatioF(), 2000);
    const double scale = zoom * pane.viewport()->devicePixelRatioF();
    if (scale == 1.0) QSKIP("shown as measured: paintsAtFullSizeAsMeasured checks it");
    const auto glyphs = gw::ScaledGlyphs(*font_, scale);
    auto edge = [&](double v) { return int(std::floor(v * scale + 0.5)); };

    QImage expected(QSize(edge(6 * font_->Advance()), edge(3 * font_->LineHeight())), QImage::Format_RGB32);
    expected.fill(qRgb(255, 255, 255));
    auto glyph = [&](int line, int column, char c, QRgb colour) {
      const gw::GlyphBitmap& g = glyphs[std::uint8_t(c)];
      const int x0 = edge(column * font_->Advance()) + g.left;
      const int y0 = edge(line * font_->LineHeight()) + int(std::lround(font_->Ascent() * scale)) - g.top;
      for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x) {
          const int a = g.cover[std::size_t(y * g.width + x)];
          if (!a) continue;
          const QRgb under = expected.pixel(x0 + x, y0 + y);
          auto mix = [a](int u, int o) { return (u * (255 - a) + o * a + 127) / 255; };
          expected.setPixel(x0 + x, y0 + y,
                            qRgb(mix(qRed(under), qRed(colour)), mix(qGreen(under), qGreen(colour)),
                                 mix(qBlue(under), qBlue(colour))));
        }
    };
    glyph(1, 1, '@', qRgb(0, 0, 0));
    glyph(1, 2, 'S', qRgb(0, 0, 200));
    glyph(2, 1, 'g', qRgb(0, 0, 0));
    glyph(2, 2, 'O', qRgb(0, 0, 0));
    QImage shot = Shot(pane).copy(expected.rect());
    shot.setDevicePixelRatio(1);
    QCOMPARE(shot, expected);

    // Soft edges: some pixels are between paper and ink, and where the scale is a whole
    // number, blocks of scale x scale pixels are not all of one colour, as enlarged ones would be.
    const int whole = int(scale);
    if (whole != scale) return;
    bool grey = false, uneven = false;
    for (int y = 0; y + whole <= shot.height(); y += whole)
      for (int x = 0; x + whole <= shot.width(); x += whole) {
        const QRgb corner = shot.pixel(x, y);
        for (int dy = 0; dy < whole; ++dy)
          for (int dx = 0; dx < whole; ++dx) {
            const QRgb p = shot.pixel(x + dx, y + dy);
            uneven |= p != corner;
            grey |= qRed(p) == qGreen(p) && qRed(p) > 40 && qRed(p) < 215;
          }
      }
    QVERIFY(grey);
    QVERIFY(uneven);
  }

  // Ctrl+Z takes back typing (a run of it at once), deleting, cutting and pasting, step by
  // step; Ctrl+Y and Ctrl+Shift+Z do them again. Keys go through the window system's path,
  // as a user's would, with a window shortcut on Ctrl+Z that must not take them.
  void undoAndRedoByKeys() {
    QMainWindow window;
    TextPane* pane = new TextPane(*font_);
    window.setCentralWidget(pane);
    QAction* stray = window.addAction("stray");
    stray->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    int strays = 0;
    connect(stray, &QAction::triggered, [&] { ++strays; });
    window.resize(400, 300);
    pane->AppendLine("abc");
    pane->AppendLine("def");
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    pane->setFocus();
    QWindow* w = window.windowHandle();
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(w, k, mods); };
    auto type = [&](const char* text) {
      for (; *text; ++text) QTest::keyClick(w, *text);
    };
    const std::string original = "abc\r\ndef\r\n";

    pane->SetSelection(3, 0);
    type("xyz");
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    QCOMPARE(Saved(*pane), std::string("abcx\r\ndef\r\n"));
    QGuiApplication::clipboard()->setText("P\nQ");
    key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("abcxP\r\nQ\r\ndef\r\n"));
    pane->SetSelection(0, 2);
    key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("cxP\r\nQ\r\ndef\r\n"));

    const std::vector<std::string> back = {"abcxP\r\nQ\r\ndef\r\n", "abcx\r\ndef\r\n", "abcxyz\r\ndef\r\n", original};
    for (const std::string& text : back) {
      key(Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(Saved(*pane), text);
    }
    key(Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
    QCOMPARE(Saved(*pane), original);
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("abcxyz\r\ndef\r\n"));
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Saved(*pane), std::string("abcx\r\ndef\r\n"));
    QCOMPARE(strays, 0);

    // Select All and a key destroy the art no longer: its colours come back with it.
    pane->ColourCharacter(1, 1, gw::MakeColor(10, 200, 30));
    key(Qt::Key_A, Qt::ControlModifier);
    type("q");
    QCOMPARE(Saved(*pane), std::string("q"));
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("abcx\r\ndef\r\n"));
    QCOMPARE(pane->Model().ColourAt(1, 1), gw::MakeColor(10, 200, 30));

    // New art and a cleared pane replace the text as a whole: nothing to undo then.
    gw::TextModel art;
    art.AppendLine("new");
    pane->ShowArt(art);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("new\r\n"));
    QVERIFY(!pane->CanUndo());
    type("k");
    pane->Clear();
    pane->AppendLine("after");
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Saved(*pane), std::string("after\r\n"));
    QCOMPARE(strays, 0);
  }

  // The window's own zoom shortcuts (as a View menu gives them) and the pane's keys do not
  // both act on one key press: with the pane focused one step is taken; elsewhere in the
  // window the shortcut takes it.
  void zoomKeysActOnce() {
    QMainWindow window;
    QWidget* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    QLineEdit* other = new QLineEdit;
    TextPane* pane = new TextPane(*font_);
    layout->addWidget(other);
    layout->addWidget(pane);
    window.setCentralWidget(central);
    for (int i = 0; i < 300; ++i) pane->AppendLine(std::string(400, 'm'));
    QAction* zoomOut = window.addAction("Zoom Out");
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(zoomOut, &QAction::triggered, pane, &TextPane::ZoomOut);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWindow* w = window.windowHandle();
    pane->setFocus();
    QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pane->Zoom(), std::sqrt(0.5));
    other->setFocus();
    QTest::keyClick(w, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(pane->Zoom(), 0.5);
    QVERIFY(other->text().isEmpty());
  }

  // An error in any of the pane's handlers ends that handler in the error box; the pane then
  // goes on taking keys and clicks. The test runs on a plain application object, so nothing
  // but the pane's own guard stands between the handler and Qt's event dispatch.
  void errorInAHandlerIsShownAndThePaneGoesOn_data() {
    QTest::addColumn<QString>("handler");
    QTest::newRow("key") << "key";
    QTest::newRow("mouse") << "mouse";
    QTest::newRow("timer") << "timer";
  }
  void errorInAHandlerIsShownAndThePaneGoesOn() {
    QFETCH(QString, handler);
    struct FailingPane : TextPane {
      using TextPane::TextPane;
      QString failIn;
      void keyPressEvent(QKeyEvent* e) override {
        if (failIn == "key") throw std::runtime_error("The key went wrong");
        TextPane::keyPressEvent(e);
      }
      void mousePressEvent(QMouseEvent* e) override {
        if (failIn == "mouse") throw std::runtime_error("The mouse went wrong");
        TextPane::mousePressEvent(e);
      }
      void timerEvent(QTimerEvent* e) override {
        if (failIn == "timer") throw std::runtime_error("The timer went wrong");
        TextPane::timerEvent(e);
      }
    } pane(*font_);
    pane.resize(400, 300);
    pane.AppendLine("ab");
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.failIn = handler;
    const gw::test::BoxReader box = gw::test::ReadBox([&] {
      if (handler == "key")
        QTest::keyClick(&pane, Qt::Key_X);
      else if (handler == "mouse")
        QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, CellCentre(pane, 0, 0));
      else {
        QTimerEvent tick(1);  // as the caret's blink would deliver it
        QApplication::sendEvent(&pane, &tick);
      }
    });
    QVERIFY(box.shown);
    QCOMPARE(box.text, QString("The %1 went wrong.").arg(handler));
    pane.failIn.clear();
    pane.SetSelection(0, 0);
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, pane.CharacterRect(0, 1).topLeft() + QPoint(1, 2));
    QTest::keyClicks(&pane, "y");
    QCOMPARE(Saved(pane), std::string("ayb\r\n"));
  }
};

QTEST_MAIN(TextPaneTest)
#include "TextPaneTest.moc"
