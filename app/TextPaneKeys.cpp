// The text pane's keyboard: caret moves (with Shift, selection), editing and the clipboard.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include "app/TextPane.h"
#include "platform/Cp1252.h"

namespace gw {

namespace {

bool IsClipboardOrSelectAll(QKeyEvent* e) {
  return e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) ||
         e->matches(QKeySequence::SelectAll);
}

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo, whichever the desktop's own binding is.
bool IsUndo(QKeyEvent* e) { return e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Z; }
bool IsRedo(QKeyEvent* e) {
  return (e->modifiers() == Qt::ControlModifier && e->key() == Qt::Key_Y) ||
         (e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z);
}

bool InsertsText(QKeyEvent* e) {
  // Alt with a letter belongs to the menu bar's accelerators; it never types.
  if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return false;
  const QString text = e->text();
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

}  // namespace

bool TextPane::PaneEvent(QEvent* e) {
  // Tab and Shift+Tab are left to the window, which moves the focus on as from every other
  // control: the pane is one stop of the tab order. A tab character still arrives by paste.
  if (e->type() == QEvent::ShortcutOverride) {
    // Keys the pane handles win over window shortcuts bound to the same keys.
    auto* k = static_cast<QKeyEvent*>(e);
    if (IsClipboardOrSelectAll(k) || IsUndo(k) || IsRedo(k) || InsertsText(k) || ZoomKey(k)) {
      e->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(e);
}

bool TextPane::HandleMovementKey(QKeyEvent* e) {
  const bool extend = e->modifiers() & Qt::ShiftModifier;
  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const std::int64_t caret = model_.Caret();
  const bool collapse = !extend && model_.SelLength() > 0;
  const TextPlace place = model_.PlaceOf(caret);
  bool keepGoal = false;
  std::int64_t to = caret;
  switch (e->key()) {
    case Qt::Key_Left:
      to = collapse && !ctrl ? model_.SelStart() : StepLeft(caret, ctrl);
      break;
    case Qt::Key_Right:
      to = collapse && !ctrl ? model_.SelStart() + model_.SelLength() : StepRight(caret, ctrl);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      to = VerticalMove(e->key() == Qt::Key_Up ? -1 : 1);
      keepGoal = true;
      break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int page = e->key() == Qt::Key_PageUp ? -FullRows() : FullRows();
      to = VerticalMove(page);
      verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
      keepGoal = true;
      break;
    }
    case Qt::Key_Home:
      to = ctrl ? 0 : model_.LineStart(place.line);
      break;
    case Qt::Key_End:
      to = ctrl ? model_.Length() : model_.LineStart(place.line) + std::int64_t(model_.LineText(place.line).size());
      break;
    default:
      return false;
  }
  if (!keepGoal) goalX_ = -1;
  MoveCaret(to, extend);
  return true;
}

void TextPane::keyPressEvent(QKeyEvent* e) {
  Settle();
  if (e->matches(QKeySequence::SelectAll)) return SelectAll();
  if (e->matches(QKeySequence::Copy)) return CopySelection();
  if (e->matches(QKeySequence::Cut)) return CutSelection();
  if (e->matches(QKeySequence::Paste)) return Paste();
  if (IsUndo(e)) return Undo();
  if (IsRedo(e)) return Redo();
  if (HandleMovementKey(e)) return;
  if (const int zoom = ZoomKey(e)) return zoom == 2 ? ZoomReset() : zoom > 0 ? ZoomIn() : ZoomOut();

  const bool ctrl = e->modifiers() & Qt::ControlModifier;
  const std::int64_t caret = model_.Caret();
  using Kind = TextHistory::Kind;
  switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
      // Deleting a selection is a step of its own; a run of single deletions is one.
      Kind kind = Kind::kOther;
      if (model_.SelLength() == 0) {
        // Taking a line break takes both of its positions.
        const bool back = e->key() == Qt::Key_Backspace;
        const std::int64_t other = back ? StepLeft(caret, ctrl) : StepRight(caret, ctrl);
        model_.SetSelection(caret, other);
        kind = back ? Kind::kDeleteBackward : Kind::kDeleteForward;
      }
      ReplaceSelection({}, kind);
      return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
      ReplaceSelection("\n", Kind::kTyping);
      return;
    default:
      break;
  }
  if (!InsertsText(e)) return QAbstractScrollArea::keyPressEvent(e);
  std::string bytes;
  char32_t bad = 0;
  // Only characters of the pane's character set can be typed.
  if (!Utf8ToCp1252(e->text().toStdString(), bytes, bad)) {
    QApplication::beep();
    return;
  }
  ReplaceSelection(bytes, TextHistory::Kind::kTyping);
}

}  // namespace gw
