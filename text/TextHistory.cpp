/*
 * Keeps edits as steps on an undo and a redo list, where the model holds one half of each exchange
 * and the step the other. An edit copies the old text, changes the model, then grows the newest
 * step or adds one. Undo and redo swap the step's text with the model's and move the step to the
 * other list. The steps store plain positions, so they fit only while the model's text changes
 * through this history; a text replaced from elsewhere needs Clear.
 */
#include "text/TextHistory.h"

#include <algorithm>

namespace gw {

namespace {

// `tail` added to the end of `range`; colours are kept only when either has any.
void Append(ColouredRange& range, const ColouredRange& tail) {
  // The gap is filled before the bytes grow, so that three colour bytes stand for each character:
  // two uncoloured characters and then a coloured one give six zeros and its three bytes.
  if (!range.colours.empty() || !tail.colours.empty()) {
    range.colours.resize(range.bytes.size() * 3, 0);
    if (tail.colours.empty())
      range.colours.resize(range.colours.size() + tail.bytes.size() * 3, 0);
    else
      range.colours.insert(range.colours.end(), tail.colours.begin(), tail.colours.end());
  }
  range.bytes += tail.bytes;
}

}  // namespace

ColouredRange CopyRange(const TextModel& model, std::int64_t start, std::int64_t end) {
  ColouredRange range;
  bool coloured = false;
  std::size_t size = 0;
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t* colours, bool lineBreak) {
    coloured |= colours != nullptr;
    size += lineBreak ? 1 : text.size();
  });
  // Sized once: a whole conversion is tens of millions of characters.
  range.bytes.reserve(size);
  if (coloured) range.colours.reserve(3 * size);
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t* colours, bool lineBreak) {
    // One byte and one zero triple for a break keep the colours of byte i at 3 * i.
    if (lineBreak) {
      range.bytes += '\n';
      if (coloured) range.colours.insert(range.colours.end(), {0, 0, 0});
      return;
    }
    range.bytes.append(text);
    if (!coloured) return;
    if (colours)
      range.colours.insert(range.colours.end(), colours, colours + text.size() * 3);
    else
      range.colours.resize(range.colours.size() + text.size() * 3, 0);
  });
  return range;
}

std::int64_t PositionsOf(std::string_view bytes) {
  // "a\nb" is 3 bytes and takes 4 positions.
  return std::int64_t(bytes.size()) + std::int64_t(std::count(bytes.begin(), bytes.end(), '\n'));
}

std::int64_t ReplaceColoured(TextModel& model, std::int64_t start, std::int64_t end, const ColouredRange& range) {
  // Widened here too, because PlaceOf below needs the start that Replace really uses: one between
  // CR and LF moves back to the CR.
  model.Widen(start, end);
  const std::int64_t after = model.Replace(start, end, range.bytes);
  if (range.colours.empty()) return after;
  TextPlace at = model.PlaceOf(start);
  for (std::size_t i = 0; i < range.bytes.size(); ++i) {
    if (range.bytes[i] == '\n') {
      ++at.line;
      at.column = 0;
      continue;
    }
    const std::uint8_t* c = range.colours.data() + i * 3;
    model.SetColour(at.line, at.column++, MakeColor(c[0], c[1], c[2]));
  }
  return after;
}

bool TextHistory::Join(Step& last, Step& next) {
  if (last.kind != next.kind) return false;
  switch (next.kind) {
    case Kind::kTyping:
      // Typing over a selection begins a step; what follows it at the caret adds to it.
      if (next.removedLength != 0 || next.start != last.start + last.insertedLength) return false;
      last.insertedLength += next.insertedLength;
      return true;
    case Kind::kDeleteBackward:
      // Backspace removes what lies just before the last step: after [2, 3), the range [1, 2)
      // fits, as 1 + 1 = 2. The older text goes behind the newer, and the step then starts at 1.
      if (next.insertedLength != 0 || last.insertedLength != 0 || next.start + next.removedLength != last.start)
        return false;
      Append(next.text, last.text);
      last.text = std::move(next.text);
      last.start = next.start;
      last.removedLength += next.removedLength;
      return true;
    case Kind::kDeleteForward:
      // The text after the caret closes up, so a run of deletions keeps the same start.
      if (next.insertedLength != 0 || last.insertedLength != 0 || next.start != last.start) return false;
      Append(last.text, next.text);
      last.removedLength += next.removedLength;
      return true;
    case Kind::kOther:
      return false;
  }
  return false;
}

std::int64_t TextHistory::Replace(TextModel& model, std::int64_t start, std::int64_t end, std::string_view bytes,
                                  Kind kind) {
  model.Widen(start, end);
  Step step;
  step.kind = kind;
  step.start = start;
  step.removedLength = end - start;
  step.anchorBefore = model.Anchor();
  step.caretBefore = model.Caret();
  if (end > start) step.text = CopyRange(model, start, end);
  const std::int64_t after = model.Replace(start, end, bytes);
  model.SetSelection(after, after);
  step.insertedLength = after - start;
  // An edit that changes nothing adds no step and leaves the redo list usable.
  if (step.removedLength == 0 && step.insertedLength == 0) return after;
  redo_.clear();
  if (sealed_ || undo_.empty() || !Join(undo_.back(), step)) undo_.push_back(std::move(step));
  sealed_ = kind == Kind::kOther;
  return after;
}

bool TextHistory::Undo(TextModel& model) {
  if (undo_.empty()) return false;
  Step step = std::move(undo_.back());
  undo_.pop_back();
  // Read before the model changes, since a redo needs this text with its colours.
  ColouredRange inserted = CopyRange(model, step.start, step.start + step.insertedLength);
  ReplaceColoured(model, step.start, step.start + step.insertedLength, step.text);
  step.text = std::move(inserted);
  model.SetSelection(step.anchorBefore, step.caretBefore);
  redo_.push_back(std::move(step));
  // The step now last on the list is an older one, which new typing must not extend.
  sealed_ = true;
  return true;
}

bool TextHistory::Redo(TextModel& model) {
  if (redo_.empty()) return false;
  Step step = std::move(redo_.back());
  redo_.pop_back();
  ColouredRange removed = CopyRange(model, step.start, step.start + step.removedLength);
  const std::int64_t after = ReplaceColoured(model, step.start, step.start + step.removedLength, step.text);
  step.text = std::move(removed);
  model.SetSelection(after, after);
  undo_.push_back(std::move(step));
  sealed_ = true;
  return true;
}

void TextHistory::Clear() {
  undo_.clear();
  redo_.clear();
  // Releases the memory of a large step too.
  undo_.shrink_to_fit();
  redo_.shrink_to_fit();
  sealed_ = true;
}

}  // namespace gw
