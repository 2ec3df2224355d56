/*
 * Shows the text of model_ in a scrolling, zoomable pane and turns mouse, menu and clipboard
 * actions into selections and edits. Clipboard offers read from the model until they are detached,
 * so DetachOffers runs before the text or its colours change. Edits by the user go through
 * history_ and end in Edited, which brings scroll bars, caret and view up to date at once; calls
 * that append or colour change the model directly and leave the refresh to Schedule. The vertical
 * scroll bar counts lines, the horizontal one unscaled pixels.
 */
#include "app/TextPane.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <new>

#include "app/ClipboardData.h"
#include "platform/Cp1252.h"
#include "platform/GlyphRasteriser.h"
#include "widgets/GuardedConnect.h"

namespace gw {

TextPane::TextPane(const GlyphRasteriser& font, QWidget* parent) : QAbstractScrollArea(parent) {
  SetFont(font);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_KeyCompression, false);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setAutoFillBackground(false);
  // Qt then no longer clears the viewport before a paint, so the painting has to cover all of the
  // area it is asked for.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  SelectAll1 = PopupMenu1->addAction("Select All");
  SelectAll1->setObjectName("SelectAll1");
  Copy1 = PopupMenu1->addAction("Copy");
  Copy1->setObjectName("Copy1");
  GuardedConnect(PopupMenu1, &QMenu::aboutToShow, this, &TextPane::PopupMenu1Popup);
  GuardedConnect(SelectAll1, &QAction::triggered, this, &TextPane::SelectAll1Click);
  GuardedConnect(Copy1, &QAction::triggered, this, &TextPane::Copy1Click);
  UpdateScrollBars();
}

TextPane::~TextPane() {
  // The clipboard outlives the pane, and may be asked for its data until the program's very
  // end (a clipboard manager takes it over at exit).
  DetachOffers();
}

void TextPane::SetFont(const GlyphRasteriser& font) {
  // The view keeps its first line and column, and a view of the whole art stays one.
  Settle();
  // Worked out with the old advance: 80 pixels at an advance of 8 are column 10, which a font with
  // an advance of 10 puts at 100. ShowsWhole is likewise asked before the cells change.
  const int column = horizontalScrollBar()->value() / advance_;
  const bool whole = ShowsWhole();
  font_ = &font;
  advance_ = font.Advance();
  lineHeight_ = font.LineHeight();
  ascent_ = font.Ascent();
  for (int b = 0; b < 256; ++b) measured_[std::size_t(b)] = font.Glyph(std::uint8_t(b));
  glyphs_ = CellGlyphs(measured_);
  // The zoomed glyphs, the ink shares and the reduced levels were made from the old glyphs
  // and cells.
  scaledFor_ = 0;
  inkShares_.reset();
  ArtChanged();
  goalX_ = -1;
  if (whole) zoom_ = MinZoom();
  UpdateScrollBars();
  horizontalScrollBar()->setValue(column * advance_);
  Schedule();
  viewport()->update();
}

// The small factor allows for rounding in the comparison. A zoom of 1.0 or more does not count,
// even where all of the art fits.
bool TextPane::ShowsWhole() const { return zoom_ < 1.0 && zoom_ <= MinZoom() * (1 + 1e-9); }

bool TextPane::event(QEvent* e) {
  // Keeps this value if the handler is cut short and Guard returns, so the event then counts as
  // handled.
  bool handled = true;
  Guard(this, [&] { handled = PaneEvent(e); });
  return handled;
}

bool TextPane::viewportEvent(QEvent* e) {
  bool handled = true;
  Guard(this, [&] { handled = QAbstractScrollArea::viewportEvent(e); });
  return handled;
}

void TextPane::Clear() {
  DetachOffers();
  model_.Clear();
  history_.Clear();
  modified_ = false;
  ArtChanged();
  goalX_ = -1;
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  Schedule();
}

void TextPane::ShowArt(TextModel& art, ArtView view) {
  Settle();
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const double across = double(h->value()) / (double(model_.WidestLine() + 1) * advance_);
  const double down = model_.LineCount() > 0 ? double(v->value()) / double(model_.LineCount()) : 0.0;
  const bool whole = ShowsWhole();
  DetachOffers();
  model_.Swap(art);
  history_.Clear();
  modified_ = false;
  // New art is read from its top-left: the caret waits at the start, not at the last
  // character the colour pass went through, which sent the view to the far corner.
  model_.SetSelection(0, 0);
  ArtChanged();
  goalX_ = -1;
  revealPending_ = false;
  if (view == ArtView::kSamePlace && whole) zoom_ = MinZoom();
  // A scroll bar clamps setValue to its range, so the ranges must fit the new art before the
  // values are set.
  UpdateScrollBars();
  const bool keep = view == ArtView::kSamePlace;
  h->setValue(keep ? int(std::lround(across * double(model_.WidestLine() + 1) * advance_)) : 0);
  v->setValue(keep ? int(std::lround(down * double(model_.LineCount()))) : 0);
  Schedule();
  viewport()->update();
}

void TextPane::AppendLine(std::string_view line) {
  DetachOffers();
  model_.AppendLine(line);
  ArtChanged();
  Schedule();
}

void TextPane::SelectCharacter(std::int64_t position) {
  model_.SetSelection(position, position + 1);
  revealPending_ = true;
  Schedule();
}

void TextPane::SetSelectionColour(TColor colour) {
  DetachOffers();
  model_.SetRangeColour(model_.SelStart(), model_.SelStart() + model_.SelLength(), colour);
  ArtChanged();
  Schedule();
}

void TextPane::ColourCharacter(std::int64_t line, std::int64_t column, TColor colour) {
  DetachOffers();
  model_.SetColour(line, column, colour);
  ArtChanged();
  // Colouring many characters in a row asks for one refresh rather than one for each.
  if (!pending_) Schedule();
}

void TextPane::SetSelection(std::int64_t start, std::int64_t length) {
  model_.SetSelection(start, start + length);
  revealPending_ = true;
  Schedule();
}

void TextPane::SelectAll() {
  model_.SetSelection(0, model_.Length());
  Offer(QClipboard::Selection);
  Schedule();
}

void TextPane::CopySelection() { Offer(QClipboard::Clipboard); }

void TextPane::Offer(QClipboard::Mode mode) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // With nothing selected, the earlier offer stays in place. The primary selection exists only on
  // some platforms.
  if (model_.SelLength() == 0 || (mode == QClipboard::Selection && !clipboard->supportsSelection())) return;
  const std::int64_t start = model_.SelStart();
  ClipboardData* data = ClipboardData::Of(model_, start, start + model_.SelLength());
  // The data replaced (and deleted by the clipboard) may be the one offered before.
  clipboard->setMimeData(data, mode);
  // The clipboard owns the data and may delete it at any time; the QPointer then turns null, which
  // DetachOffersNow checks. Each mode has its own slot.
  offers_[std::size_t(mode)] = data;
  offering_ = true;
}

void TextPane::DetachOffersNow() {
  for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
    QPointer<ClipboardData>& offer = offers_[std::size_t(mode)];
    if (!offer) continue;
    // Without memory for the copy the offer is withdrawn: an edit or a conversion never fails
    // for the clipboard's sake.
    try {
      offer->Detach();
    } catch (const std::bad_alloc&) {
      QGuiApplication::clipboard()->clear(mode);
    }
    // The clipboard still holds the detached data; the pane merely stops keeping track of it.
    offer = nullptr;
  }
  offering_ = false;
}

void TextPane::CutSelection() {
  if (model_.SelLength() == 0) return;
  // Copied while the text is still there; ReplaceSelection then detaches the offer before it
  // removes that text.
  CopySelection();
  ReplaceSelection({});
}

void TextPane::Paste() {
  QString text = QGuiApplication::clipboard()->text();
  // The model splits lines at '\n' alone. The pair is replaced first, as turning each '\r' into
  // '\n' before that would make two breaks of one "\r\n".
  text.replace("\r\n", "\n").replace('\r', '\n');
  std::string bytes;
  char32_t bad = 0;
  // Text with a character the pane cannot hold is refused whole rather than altered.
  if (!Utf8ToCp1252(text.toStdString(), bytes, bad)) {
    QApplication::beep();
    return;
  }
  ReplaceSelection(bytes);
}

void TextPane::Undo() {
  // With nothing to undo, the clipboard offers stay attached and the view is left alone.
  if (!history_.CanUndo()) return;
  DetachOffers();
  if (history_.Undo(model_)) Edited();
}

void TextPane::Redo() {
  if (!history_.CanRedo()) return;
  DetachOffers();
  if (history_.Redo(model_)) Edited();
}

void TextPane::PopupMenu1Popup() { Copy1->setEnabled(model_.SelLength() > 0); }

void TextPane::SelectAll1Click() { SelectAll(); }

void TextPane::Copy1Click() { CopySelection(); }

// With `extend` the anchor stays and only the caret end moves. goalX_ is left as it is, so that
// VerticalMove can go on using it; a mouse press or double click resets it itself.
void TextPane::MoveCaret(std::int64_t position, bool extend) {
  Settle();
  history_.Seal();
  model_.SetSelection(extend ? model_.Anchor() : position, position);
  Reveal(model_.Caret());
  RestartBlink();
  viewport()->update();
}

void TextPane::ReplaceSelection(std::string_view bytes, TextHistory::Kind kind) {
  DetachOffers();
  const std::int64_t start = model_.SelStart();
  history_.Replace(model_, start, start + model_.SelLength(), bytes, kind);
  Edited();
}

void TextPane::Edited() {
  modified_ = true;
  ArtChanged();
  goalX_ = -1;
  // The work a pending refresh would do happens right here. The scroll bars are updated before
  // Reveal, which may have to scroll to text just added.
  pending_ = false;
  UpdateScrollBars();
  Reveal(model_.Caret());
  RestartBlink();
  viewport()->update();
}

void TextPane::RestartBlink() {
  caretOn_ = true;
  // The flash time covers on and off together, so 1000 ms means a switch every 500. At zero, or
  // without focus, the timer stops and caretOn_ stays true.
  const int flash = QApplication::cursorFlashTime();
  if (hasFocus() && flash > 0)
    blink_.start(flash / 2, this);
  else
    blink_.stop();
}

void TextPane::timerEvent(QTimerEvent* e) {
  // Each tick repeats the last drag point. It lies outside the viewport, so as the text scrolls
  // the same point falls on further text and the selection grows without the mouse moving.
  if (e->timerId() == autoScroll_.timerId()) return MoveCaret(PositionAt(dragPoint_), true);
  if (e->timerId() == zoomShown_.timerId()) {
    zoomShown_.stop();
    return viewport()->update();
  }
  if (e->timerId() != blink_.timerId()) return QAbstractScrollArea::timerEvent(e);
  caretOn_ = !caretOn_;
  const TextPlace caret = model_.PlaceOf(model_.Caret());
  // A caret inside a line break has a column one past the line's length, hence the limit.
  viewport()->update(CharacterRect(caret.line, std::min<std::int64_t>(caret.column, model_.LineText(caret.line).size()))
                         .adjusted(-1, 0, 1, 0));
}

void TextPane::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  showSelection_ = true;
  RestartBlink();
  viewport()->update();
}

void TextPane::focusOutEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusOutEvent(e);
  // An opening menu takes the focus with this reason, and the selection it acts on has to stay
  // visible.
  showSelection_ = e->reason() == Qt::PopupFocusReason;
  history_.Seal();
  blink_.stop();
  viewport()->update();
}

// A break is crossed in one step although it takes two positions, and a caret inside one goes to
// the line's end. By words, separators are skipped first and then the word: in "foo  bar" from 8
// to 5, then to 0.
std::int64_t TextPane::StepLeft(std::int64_t position, bool word) const {
  TextPlace p = model_.PlaceOf(position);
  const auto length = std::int64_t(model_.LineText(p.line).size());
  if (p.column > length) return model_.LineStart(p.line) + length;
  if (p.column == 0) return p.line == 0 ? 0 : model_.LineStart(p.line - 1) + model_.LineText(p.line - 1).size();
  if (!word) return position - 1;
  const std::string_view text = model_.LineText(p.line);
  auto isWord = [&](std::int64_t c) { return IsWordByte(std::uint8_t(text[std::size_t(c)])); };
  while (p.column > 0 && !isWord(p.column - 1)) --p.column;
  while (p.column > 0 && isWord(p.column - 1)) --p.column;
  return model_.PositionOf(p);
}

// By words, the rest of the word is skipped first and then the separators: in "foo  bar" from 0 to
// 5, then to 8. The end of the last line is where it stays.
std::int64_t TextPane::StepRight(std::int64_t position, bool word) const {
  TextPlace p = model_.PlaceOf(position);
  const std::string_view text = model_.LineText(p.line);
  const auto length = std::int64_t(text.size());
  if (p.column >= length) return p.line + 1 < model_.LineCount() ? model_.LineStart(p.line + 1) : position;
  if (!word) return position + 1;
  auto isWord = [&](std::int64_t c) { return IsWordByte(std::uint8_t(text[std::size_t(c)])); };
  while (p.column < length && isWord(p.column)) ++p.column;
  while (p.column < length && !isWord(p.column)) ++p.column;
  return model_.PositionOf(p);
}

// Returns the target without moving the caret. goalX_ holds the wanted x in unscaled pixels,
// negative when unset, so a caret at column 10 that passes through a line of 3 characters comes
// back to column 10 on the next long one.
std::int64_t TextPane::VerticalMove(std::int64_t rows) {
  const TextPlace p = model_.PlaceOf(model_.Caret());
  if (goalX_ < 0)
    goalX_ = model_.DisplayColumn(p.line, std::min<std::int64_t>(p.column, model_.LineText(p.line).size())) * advance_;
  const std::int64_t line = std::clamp<std::int64_t>(p.line + rows, 0, model_.LineCount() - 1);
  return model_.PositionOf({line, model_.ColumnNearest(line, goalX_, advance_)});
}

// Selects the run of bytes of one class: word bytes, blanks, or anything else. In "a == b" a
// double click on either "=" selects 2..4, the two signs without the blanks.
void TextPane::SelectWordAt(std::int64_t position) {
  const TextPlace p = model_.PlaceOf(position);
  const std::string_view text = model_.LineText(p.line);
  const auto length = std::int64_t(text.size());
  if (length == 0) return MoveCaret(position, false);
  // The class of the character under the pointer, or of the last one past the line's end.
  const std::int64_t at = std::min(p.column, length - 1);
  const bool word = IsWordByte(std::uint8_t(text[std::size_t(at)]));
  const bool space = text[std::size_t(at)] == ' ' || text[std::size_t(at)] == '\t';
  auto same = [&](std::int64_t c) {
    const auto b = std::uint8_t(text[std::size_t(c)]);
    return IsWordByte(b) == word && (b == ' ' || b == '\t') == space;
  };
  std::int64_t from = at, to = at + 1;
  while (from > 0 && same(from - 1)) --from;
  while (to < length && same(to)) ++to;
  const std::int64_t start = model_.LineStart(p.line);
  // Sets the anchor to the start of the run; the extending MoveCaret below keeps it there.
  model_.SetSelection(start + from, start + to);
  MoveCaret(start + to, true);
}

std::int64_t TextPane::PositionAt(QPoint point) const {
  // Rows above the view must come out negative, where plain division would round towards zero: at
  // a line height of 16, y = -1 and y = -16 give row -1, and y = -17 gives row -2. The zoomed
  // branch gets the same from floor.
  std::int64_t row = point.y() >= 0 ? point.y() / lineHeight_ : -1 - (-point.y() - 1) / lineHeight_;
  std::int64_t x = point.x();
  if (zoom_ != 1.0) {
    // The middle of the pixel, in the text's own unscaled pixels.
    row = std::int64_t(std::floor((point.y() + 0.5) / (lineHeight_ * zoom_)));
    x = std::int64_t(std::floor((point.x() + 0.5) / zoom_));
  }
  const std::int64_t line = std::clamp<std::int64_t>(verticalScrollBar()->value() + row, 0, model_.LineCount() - 1);
  return model_.PositionOf({line, model_.ColumnNearest(line, x + horizontalScrollBar()->value(), advance_)});
}

void TextPane::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // PositionAt reads the zoom and the scroll bars, so Settle has to come before it.
  Settle();
  goalX_ = -1;
  dragging_ = true;
  MoveCaret(PositionAt(e->position().toPoint()), e->modifiers() & Qt::ShiftModifier);
}

void TextPane::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
  dragPoint_ = e->position().toPoint();
  MoveCaret(PositionAt(dragPoint_), true);
  // Held beyond an edge, the selection goes on growing and the text scrolls to follow it.
  if (viewport()->rect().contains(dragPoint_))
    autoScroll_.stop();
  else if (!autoScroll_.isActive())
    autoScroll_.start(50, this);
}

void TextPane::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A selection made with the mouse (a drag, Shift and a click) is the primary selection, as
  // in every X program; a click that only places the caret leaves the last one offered.
  if (dragging_) Offer(QClipboard::Selection);
  dragging_ = false;
  autoScroll_.stop();
}

void TextPane::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  Settle();
  goalX_ = -1;
  SelectWordAt(PositionAt(e->position().toPoint()));
  // The release that follows a double click finds dragging_ false and offers nothing, so the word
  // is offered here.
  Offer(QClipboard::Selection);
}

void TextPane::contextMenuEvent(QContextMenuEvent* e) {
  QPoint at = e->globalPos();
  // Opened from the keyboard, the menu belongs under the caret, as the pointer may be anywhere.
  if (e->reason() == QContextMenuEvent::Keyboard) {
    const TextPlace caret = model_.PlaceOf(model_.Caret());
    at = viewport()->mapToGlobal(
        CharacterRect(caret.line, std::min<std::int64_t>(caret.column, model_.LineText(caret.line).size()))
            .bottomLeft());
  }
  PopupMenu1->popup(at);
}

}  // namespace gw
