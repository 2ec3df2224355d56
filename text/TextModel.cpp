/*
 * Edits a text kept as one record per line, whose bytes and colours lie in an arena, and
 * translates between line-and-column places and flat positions. Replace does the general edit: it
 * widens the range, joins and splits lines through Erase, AppendTail and Insert, then calls
 * Invalidate. Line starts and the widest line are caches that the const queries refill on demand,
 * so a change of line sizes has to reach Invalidate before positions are asked for.
 */
#include "text/TextModel.h"

#include <algorithm>
#include <cstring>

namespace gw {

namespace {

void PutColour(std::uint8_t* at, TColor colour) {
  at[0] = std::uint8_t(colour);
  at[1] = std::uint8_t(colour >> 8);
  at[2] = std::uint8_t(colour >> 16);
}

bool HasTab(std::string_view text) { return !text.empty() && std::memchr(text.data(), '\t', text.size()) != nullptr; }

}  // namespace

TextModel::TextModel() { Clear(); }

// One empty line remains, so lines_.back() and starts_[0] exist for the methods that read them
// unchecked.
void TextModel::Clear() {
  lines_.clear();
  arena_.Release();
  lines_.emplace_back();
  starts_.assign(1, 0);
  validStarts_ = 1;
  widest_ = 0;
  widestStale_ = false;
  anchor_ = caret_ = 0;
}

// Colours sit at data + capacity, so they move to a new offset and are copied before l.data and
// l.capacity change. Growing a full 16-character line by one takes max(17, 24, 16) = 24
// characters: 96 bytes, colours from 24.
void TextModel::Reserve(Line& l, std::int64_t size, bool exact) {
  if (size <= l.capacity) return;
  // Lines that grow by typing get room to spare; lines that arrive whole take what they need.
  const std::int64_t capacity = exact ? size : std::max({size, l.capacity + l.capacity / 2, std::int64_t(16)});
  std::uint8_t* data = arena_.Allocate(std::size_t(capacity) * 4);
  if (l.size > 0) {
    std::memcpy(data, l.data, std::size_t(l.size));
    if (l.coloured) std::memcpy(data + capacity, l.Colours(), std::size_t(l.size) * 3);
  }
  l.data = data;
  l.capacity = capacity;
}

// Zero bytes are the default colour. Call it before l.size grows; the caller fills in the added
// characters' colours.
void TextModel::MakeColoured(Line& l) {
  if (l.coloured) return;
  if (l.size > 0) std::memset(l.Colours(), 0, std::size_t(l.size) * 3);
  l.coloured = true;
}

// bytes must not lie in this line's own storage, as the tail is shifted before they are copied.
// l.size stays old until the end because tail lengths use it: two characters put at column 1 of
// four move 3 text bytes and 9 colour bytes.
void TextModel::Insert(Line& l, std::int64_t column, std::string_view bytes, TColor colour) {
  const auto n = std::int64_t(bytes.size());
  if (n == 0) return;
  Reserve(l, l.size + n);
  if (colour != kDefaultColour) MakeColoured(l);
  std::memmove(l.data + column + n, l.data + column, std::size_t(l.size - column));
  std::memcpy(l.data + column, bytes.data(), bytes.size());
  if (l.coloured) {
    std::uint8_t* c = l.Colours();
    std::memmove(c + (column + n) * 3, c + column * 3, std::size_t(l.size - column) * 3);
    for (std::int64_t i = column; i < column + n; ++i) PutColour(c + i * 3, colour);
  }
  l.size += n;
}

void TextModel::Erase(Line& l, std::int64_t from, std::int64_t to) {
  if (to <= from) return;
  std::memmove(l.data + from, l.data + to, std::size_t(l.size - to));
  if (l.coloured) std::memmove(l.Colours() + from * 3, l.Colours() + to * 3, std::size_t(l.size - to) * 3);
  l.size -= to - from;
}

void TextModel::AppendTail(Line& l, const Line& from, std::int64_t column) {
  const std::int64_t n = from.size - column;
  if (n <= 0) return;
  Reserve(l, l.size + n);
  if (from.coloured) MakeColoured(l);
  std::memcpy(l.data + l.size, from.data + column, std::size_t(n));
  if (l.coloured) {
    std::uint8_t* to = l.Colours() + l.size * 3;
    if (from.coloured)
      std::memcpy(to, from.Colours() + column * 3, std::size_t(n) * 3);
    else
      std::memset(to, 0, std::size_t(n) * 3);
  }
  l.size += n;
}

void TextModel::AppendLine(std::string_view bytes) {
  if (lines_.back().size != 0) lines_.emplace_back();
  Line& last = lines_.back();
  // A line emptied by editing can still be flagged coloured; left set, the new characters would
  // show whatever its colour bytes held.
  last.coloured = false;
  Reserve(last, std::int64_t(bytes.size()), true);
  if (!bytes.empty()) std::memcpy(last.data, bytes.data(), bytes.size());
  last.size = std::int64_t(bytes.size());
  lines_.emplace_back();
  // Only the new lines' starts are unknown; they follow from the valid ones when asked for.
  starts_.resize(lines_.size());
  // The added line is now second to last; emplace_back may have moved the lines, so last is not
  // used here.
  if (!widestStale_) widest_ = std::max(widest_, DisplayColumn(LineCount() - 2, std::int64_t(bytes.size())));
}

void TextModel::AppendLine(std::string_view bytes, const TColor* colours) {
  AppendLine(bytes);
  // A line whose characters all have the default colour keeps no colours, as if each had been
  // given its colour one by one.
  const auto n = std::int64_t(bytes.size());
  if (std::all_of(colours, colours + n, [](TColor c) { return c == kDefaultColour; })) return;
  Line& l = lines_[lines_.size() - 2];
  MakeColoured(l);
  std::uint8_t* to = l.Colours();
  for (std::int64_t i = 0; i < n; ++i) PutColour(to + i * 3, colours[i]);
}

// Arena and lines have to change hands together, since each line's data points into its own
// model's arena.
void TextModel::Swap(TextModel& other) noexcept {
  arena_.Swap(other.arena_);
  lines_.swap(other.lines_);
  starts_.swap(other.starts_);
  std::swap(validStarts_, other.validStarts_);
  std::swap(widest_, other.widest_);
  std::swap(widestStale_, other.widestStale_);
  std::swap(anchor_, other.anchor_);
  std::swap(caret_, other.caret_);
}

TColor TextModel::ColourAt(std::int64_t line, std::int64_t column) const {
  const Line& l = lines_[std::size_t(line)];
  if (!l.coloured) return kDefaultColour;
  const std::uint8_t* c = l.Colours() + column * 3;
  return MakeColor(c[0], c[1], c[2]);
}

const std::uint8_t* TextModel::LineColours(std::int64_t line) const {
  const Line& l = lines_[std::size_t(line)];
  return l.coloured ? l.Colours() : nullptr;
}

std::int64_t TextModel::DisplayColumn(std::int64_t line, std::int64_t column) const {
  return DisplayColumnIn(LineText(line), column);
}

// Without a tab the column comes back as it is, even past the line's end. "a\tb" gives 8 for
// column 2 and 9 for column 3.
std::int64_t TextModel::DisplayColumnIn(std::string_view line, std::int64_t column) {
  const std::string_view text = line.substr(0, std::size_t(column));
  if (!HasTab(text)) return column;
  std::int64_t d = 0;
  for (char c : text) d = NextCell(c, d);
  return d;
}

// With an advance of 10 and no tab, x = 14 gives 1 and x = 15 gives 2. A leading tab spans 80
// pixels: x = 39 gives 0, x = 40 gives 1.
std::int64_t TextModel::ColumnNearest(std::int64_t line, std::int64_t x, int advance) const {
  const std::string_view text = LineText(line);
  if (x <= 0) return 0;
  if (!HasTab(text)) return std::min<std::int64_t>((x + advance / 2) / advance, std::int64_t(text.size()));
  std::int64_t d = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int64_t w = NextCell(text[i], d) - d;
    // Past the middle of this character's cells the nearer edge is its right one.
    if (2 * x < (2 * d + w) * advance) return std::int64_t(i);
    d += w;
  }
  return std::int64_t(text.size());
}

std::int64_t TextModel::WidestLine() const {
  if (widestStale_) {
    widest_ = 0;
    for (std::int64_t y = 0; y < LineCount(); ++y)
      widest_ = std::max(widest_, DisplayColumn(y, lines_[std::size_t(y)].size));
    widestStale_ = false;
  }
  return widest_;
}

// Starts build on one another from starts_[0] = 0: lines of 3, 2 and 0 characters begin at 0, 5
// and 9. upTo must be below the line count.
void TextModel::EnsureStarts(std::size_t upTo) const {
  for (; validStarts_ <= upTo; ++validStarts_)
    starts_[validStarts_] = starts_[validStarts_ - 1] + lines_[validStarts_ - 1].size + 2;
}

void TextModel::Invalidate(std::int64_t fromLine) {
  starts_.resize(lines_.size());
  validStarts_ = std::clamp<std::size_t>(std::size_t(fromLine) + 1, 1, std::min(validStarts_, lines_.size()));
  widestStale_ = true;
}

std::int64_t TextModel::Length() const { return LineStart(LineCount() - 1) + lines_.back().size; }

std::int64_t TextModel::LineStart(std::int64_t line) const {
  EnsureStarts(std::size_t(line));
  return starts_[std::size_t(line)];
}

TextPlace TextModel::PlaceOf(std::int64_t position) const {
  position = std::clamp<std::int64_t>(position, 0, Length());
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), position);
  const std::int64_t line = std::int64_t(it - starts_.begin()) - 1;
  return {line, position - starts_[std::size_t(line)]};
}

void TextModel::SetRangeColour(std::int64_t start, std::int64_t end, TColor colour) {
  if (start >= end) return;
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);
  for (std::int64_t y = a.line; y <= b.line; ++y) {
    const std::int64_t from = y == a.line ? a.column : 0;
    const std::int64_t to = y == b.line ? b.column : std::int64_t(LineText(y).size());
    for (std::int64_t x = from; x < to; ++x) SetColour(y, x, colour);
  }
}

// With lines of 3 and 2 characters, 1 to 4 becomes 1 to 5, and 4 to 6 becomes 3 to 6.
void TextModel::Widen(std::int64_t& start, std::int64_t& end) const {
  start = std::clamp<std::int64_t>(start, 0, Length());
  end = std::clamp<std::int64_t>(end, start, Length());
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);
  if (a.column > std::int64_t(LineText(a.line).size())) --start;
  if (b.column > std::int64_t(LineText(b.line).size())) ++end;
}

std::int64_t TextModel::Replace(std::int64_t start, std::int64_t end, std::string_view bytes, TColor colour) {
  Widen(start, end);
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);

  // Remove [a, b): the rest of line b joins line a.
  if (a.line == b.line) {
    Erase(lines_[std::size_t(a.line)], a.column, b.column);
  } else {
    // Cutting first.size drops the tail without touching storage; line b's rest must be copied
    // before erase removes that line.
    Line& first = lines_[std::size_t(a.line)];
    first.size = a.column;
    AppendTail(first, lines_[std::size_t(b.line)], b.column);
    lines_.erase(lines_.begin() + std::ptrdiff_t(a.line) + 1, lines_.begin() + std::ptrdiff_t(b.line) + 1);
  }

  // Insert: every '\n' splits the line at the insertion point.
  std::int64_t line = a.line, column = a.column;
  std::size_t from = 0;
  // Inserting "x\ny" at column 1 of "ab" gives "axb", then "ax" and "b", then "ax" and "yb"; the
  // result is position 5. lines_ is indexed afresh because insert may move its elements.
  for (std::size_t nl; (nl = bytes.find('\n', from)) != std::string_view::npos; from = nl + 1) {
    Insert(lines_[std::size_t(line)], column, bytes.substr(from, nl - from), colour);
    column += std::int64_t(nl - from);
    Line next;
    AppendTail(next, lines_[std::size_t(line)], column);
    lines_[std::size_t(line)].size = column;
    lines_.insert(lines_.begin() + std::ptrdiff_t(line) + 1, next);
    ++line;
    column = 0;
  }
  Insert(lines_[std::size_t(line)], column, bytes.substr(from), colour);
  column += std::int64_t(bytes.size() - from);

  // Must come before Length and PositionOf, which read the starts. The selection is clamped, not
  // shifted with the text.
  Invalidate(a.line);
  anchor_ = std::min(anchor_, Length());
  caret_ = std::min(caret_, Length());
  return PositionOf({line, column});
}

// Lines of 3 and 2 characters visited from 1 to 6 give 2 characters, a line break, then 1
// character.
void TextModel::Visit(std::int64_t start, std::int64_t end, const PieceVisitor& visit) const {
  Widen(start, end);
  if (start >= end) return;
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);
  for (std::int64_t y = a.line; y <= b.line; ++y) {
    const std::string_view text = LineText(y);
    const std::int64_t from = y == a.line ? std::min(a.column, std::int64_t(text.size())) : 0;
    const std::int64_t to = y == b.line ? b.column : std::int64_t(text.size());
    if (to > from) {
      const std::uint8_t* colours = LineColours(y);
      visit(text.substr(std::size_t(from), std::size_t(to - from)), colours ? colours + from * 3 : nullptr, false);
    }
    if (y < b.line) visit({}, nullptr, true);
  }
}

void TextModel::SetSelection(std::int64_t anchor, std::int64_t caret) {
  const std::int64_t length = Length();
  anchor_ = std::clamp<std::int64_t>(anchor, 0, length);
  caret_ = std::clamp<std::int64_t>(caret, 0, length);
}

// The byte is unsigned so that the accented range compares as 192 to 255 instead of negative.
bool IsWordByte(std::uint8_t b) {
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_') return true;
  // Windows-1252 letters: the accented range (less the multiplication and division signs)
  // and the few letters among 80-9F and A0-BF.
  if (b >= 0xC0) return b != 0xD7 && b != 0xF7;
  switch (b) {
    case 0x83:
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
      return true;
    default:
      return false;
  }
}

}  // namespace gw
