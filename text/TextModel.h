// The text pane's content: lines of Windows-1252 bytes, each character with a colour of its
// own, plus the selection. Kept free of Qt so that it can be driven and checked on its own.
//
// Positions count every line break as two (CR and LF), so line y begins at the sum of
// (length + 2) over the lines before it. The text always has at least one line; every line
// but the last is followed by a line break and the last never is. Text that ends with a line
// break, as a conversion leaves it, therefore has an empty last line, and an empty text is a
// single empty line. Saving writes each line break as CR LF and nothing after the last line,
// so an empty pane saves 0 bytes and two appended lines of 3 characters save 10 (the writers
// in export/ turn the text into bytes).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/ColorConv.h"
#include "text/TextArena.h"

namespace gw {

// A line and a column; the column may be the line's length (before its CR) or length + 1
// (between its CR and its LF).
struct TextPlace {
  std::int64_t line = 0;
  std::int64_t column = 0;
};

class TextModel {
 public:
  static constexpr TColor kDefaultColour = 0;  // black

  TextModel();
  TextModel(const TextModel&) = delete;
  TextModel& operator=(const TextModel&) = delete;

  void Clear();
  // Adds `bytes` as the new last line followed by a line break. A last line that already
  // holds text (typed without a final Enter) keeps it and is ended first.
  void AppendLine(std::string_view bytes);
  // The same, each character taking its colour from `colours` (one per byte).
  void AppendLine(std::string_view bytes, const TColor* colours);
  // Exchanges the whole content, selection included, with `other`.
  void Swap(TextModel& other) noexcept;

  std::int64_t LineCount() const { return std::int64_t(lines_.size()); }
  std::string_view LineText(std::int64_t line) const { return lines_[std::size_t(line)].Text(); }
  TColor ColourAt(std::int64_t line, std::int64_t column) const;
  // Three bytes (red, green, blue) per character, or nullptr when all are the default colour.
  const std::uint8_t* LineColours(std::int64_t line) const;
  // Tabs stop every kTabWidth display columns; every other character takes one.
  static constexpr std::int64_t kTabWidth = 8;
  // The display cell after a character at `cell`: the next tab stop for a tab, else the next.
  static constexpr std::int64_t NextCell(char c, std::int64_t cell) {
    return c == '\t' ? cell + kTabWidth - cell % kTabWidth : cell + 1;
  }
  std::int64_t DisplayColumn(std::int64_t line, std::int64_t column) const;
  // Calls visit(column, cell) for each character of `line`, in order, whose display cell lies
  // in [firstCell, endCell); a tab only moves the cells of what follows it.
  template <class CellVisitor>
  void ForEachCell(std::int64_t line, std::int64_t firstCell, std::int64_t endCell, CellVisitor visit) const {
    ForEachCellIn(LineText(line), firstCell, endCell, visit);
  }
  // The same two of a line's text held elsewhere (a line on its way to a file).
  static std::int64_t DisplayColumnIn(std::string_view text, std::int64_t column);
  template <class CellVisitor>
  static void ForEachCellIn(std::string_view text, std::int64_t firstCell, std::int64_t endCell, CellVisitor visit);
  // The column whose left edge lies nearest to x, for characters `advance` pixels wide.
  std::int64_t ColumnNearest(std::int64_t line, std::int64_t x, int advance) const;
  // The widest line, in display columns.
  std::int64_t WidestLine() const;

  // All positions, line breaks included.
  std::int64_t Length() const;
  std::int64_t LineStart(std::int64_t line) const;
  // Clamped to the text.
  TextPlace PlaceOf(std::int64_t position) const;
  std::int64_t PositionOf(TextPlace place) const { return LineStart(place.line) + place.column; }

  // Colours one character; characters outside the text and line breaks are left alone.
  // Inline: a conversion calls it once for every character.
  void SetColour(std::int64_t line, std::int64_t column, TColor colour) {
    if (line < 0 || line >= LineCount() || column < 0) return;
    Line& l = lines_[std::size_t(line)];
    if (column >= l.size) return;
    if (!l.coloured) {
      if (colour == kDefaultColour) return;
      MakeColoured(l);
    }
    std::uint8_t* at = l.Colours() + column * 3;
    at[0] = std::uint8_t(colour);
    at[1] = std::uint8_t(colour >> 8);
    at[2] = std::uint8_t(colour >> 16);
  }
  void SetRangeColour(std::int64_t start, std::int64_t end, TColor colour);

  // A range that starts or ends between the CR and the LF of a line break is widened to
  // take the whole line break: a line break is removed or copied whole or not at all.
  void Widen(std::int64_t& start, std::int64_t& end) const;
  // Replaces [start, end) (widened) by `bytes`, where '\n' stands for a line break; the new
  // characters take `colour`. Returns the position just after the inserted text.
  std::int64_t Replace(std::int64_t start, std::int64_t end, std::string_view bytes, TColor colour = kDefaultColour);

  // Visits [start, end) (widened) in pieces: runs of characters within one line, each with
  // its colours (nullptr = all default), and line breaks (empty text, lineBreak true).
  using PieceVisitor = std::function<void(std::string_view text, const std::uint8_t* colours, bool lineBreak)>;
  void Visit(std::int64_t start, std::int64_t end, const PieceVisitor& visit) const;

  // The selection: from the anchor to the caret, either way round.
  std::int64_t Anchor() const { return anchor_; }
  std::int64_t Caret() const { return caret_; }
  std::int64_t SelStart() const { return anchor_ < caret_ ? anchor_ : caret_; }
  std::int64_t SelLength() const { return anchor_ < caret_ ? caret_ - anchor_ : anchor_ - caret_; }
  // Both clamped to the text.
  void SetSelection(std::int64_t anchor, std::int64_t caret);

 private:
  // A line's storage, in the arena: `capacity` bytes of text, then three colour bytes for
  // each of them (red, green, blue). The colour bytes mean something only once `coloured`
  // is set; until then every character has the default colour and they are never touched.
  struct Line {
    std::uint8_t* data = nullptr;
    std::int64_t size = 0;
    std::int64_t capacity = 0;
    bool coloured = false;
    std::string_view Text() const { return {reinterpret_cast<const char*>(data), std::size_t(size)}; }
    std::uint8_t* Colours() const { return data + capacity; }
  };

  void Reserve(Line& l, std::int64_t size, bool exact = false);
  static void MakeColoured(Line& l);
  void Insert(Line& l, std::int64_t column, std::string_view bytes, TColor colour);
  static void Erase(Line& l, std::int64_t from, std::int64_t to);
  // Appends the characters of `from` from `column` on, with their colours.
  void AppendTail(Line& l, const Line& from, std::int64_t column);
  void EnsureStarts(std::size_t upTo) const;
  void Invalidate(std::int64_t fromLine);

  // Lines are only ever added to or rewritten in the arena; it is emptied with the text.
  TextArena arena_;
  std::vector<Line> lines_;
  // Start positions of the lines; entries from validStarts_ on are stale after an edit and
  // are recomputed when next asked for.
  mutable std::vector<std::int64_t> starts_;
  mutable std::size_t validStarts_ = 0;
  mutable std::int64_t widest_ = 0;
  mutable bool widestStale_ = false;
  std::int64_t anchor_ = 0;
  std::int64_t caret_ = 0;
};

// Character classes for word-wise moves and double-click selection.
bool IsWordByte(std::uint8_t byte);

template <class CellVisitor>
void TextModel::ForEachCellIn(std::string_view text, std::int64_t firstCell, std::int64_t endCell, CellVisitor visit) {
  const std::int64_t length = std::int64_t(text.size());
  // Not "its display length is its length": a tab at the last column before a stop takes one
  // cell too, yet must not be drawn.
  if (text.find('\t') == std::string_view::npos) {  // no tab: each character's cell is its column
    for (std::int64_t column = std::max<std::int64_t>(firstCell, 0); column < std::min(endCell, length); ++column)
      visit(column, column);
    return;
  }
  std::int64_t cell = 0;
  for (std::int64_t column = 0; column < length && cell < endCell; ++column) {
    const char c = text[std::size_t(column)];
    if (c != '\t' && cell >= firstCell) visit(column, cell);
    cell = NextCell(c, cell);
  }
}

}  // namespace gw
