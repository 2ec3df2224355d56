// Undo and redo for the text pane's edits. Each step records the edit, not the text: where it
// happened, what it removed (with colours) and how long its new text is. The text a step put
// in is read back from the model only when the step is undone, so that a redo can put it in
// again; a paste of a whole art therefore costs nothing here until it is undone, and deleting
// it costs one copy of what went.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/TextModel.h"

namespace gw {

// A range's characters and colours, detached from the model: what an undo puts back.
struct ColouredRange {
  std::string bytes;                  // Windows-1252, '\n' for a line break
  std::vector<std::uint8_t> colours;  // red, green, blue for each byte; empty when all are the default
};
ColouredRange CopyRange(const TextModel& model, std::int64_t start, std::int64_t end);

class TextHistory {
 public:
  // What an edit was, for telling which edits make one step together.
  enum class Kind {
    kTyping,          // characters typed: a run of them at the caret is one step
    kDeleteBackward,  // Backspace: a run of them is one step
    kDeleteForward,   // Delete: a run of them is one step
    kOther,           // paste, cut, a typed line break ...: a step of its own
  };

  // Replaces [start, end) of `model` (widened as TextModel::Replace does) by `bytes`, records
  // the edit and puts the caret after the new text. Returns that position.
  std::int64_t Replace(TextModel& model, std::int64_t start, std::int64_t end, std::string_view bytes, Kind kind);

  // Undoes the last step, or does again the last undone one, putting back the selection of
  // before the step (undo) or the caret after its text (redo). False when there is none.
  bool Undo(TextModel& model);
  bool Redo(TextModel& model);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

  // The next edit begins a step of its own (the caret moved, the pane lost the focus ...).
  void Seal() { sealed_ = true; }
  // Forgets every step: the text was replaced as a whole.
  void Clear();

 private:
  struct Step {
    Kind kind = Kind::kOther;
    std::int64_t start = 0;
    // Positions of the text the step took out and of the text it put in (a line break counts two).
    std::int64_t removedLength = 0;
    std::int64_t insertedLength = 0;
    // Whichever of the two is not in the model now: what was removed while the step stands
    // (on the undo list), what was put in while it is undone (on the redo list).
    ColouredRange text;
    std::int64_t anchorBefore = 0;
    std::int64_t caretBefore = 0;
  };

  // Makes `next` part of `last` when the two are one step; false when they are not.
  static bool Join(Step& last, Step& next);

  std::vector<Step> undo_;
  std::vector<Step> redo_;
  bool sealed_ = true;
};

// Positions that a range's text takes in a model: a line break counts two.
std::int64_t PositionsOf(std::string_view bytes);

// Replaces [start, end) by the characters of `range`, each with its colour; returns the
// position after them.
std::int64_t ReplaceColoured(TextModel& model, std::int64_t start, std::int64_t end, const ColouredRange& range);

}  // namespace gw
