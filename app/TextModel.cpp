/*
 * Keeps text as lines of bytes, with a colour table of three bytes a character on the lines that
 * need one. One running position addresses the whole text: a line break takes two positions, and
 * PlaceOf and LineStart translate through a table of line starts filled on demand. Replace cuts,
 * joins and splits lines, then calls Invalidate so that the starts and the widest line are worked
 * out afresh when next asked for. Const methods fill both caches, so even a reading call can
 * change shared state.
 */
#include "app/TextModel.h"

#include <algorithm>
#include <cstring>

namespace gw {

namespace {

void PutColour(std::uint8_t* at, TColor colour) {
  at[0] = std::uint8_t(colour);
  at[1] = std::uint8_t(colour >> 8);
  at[2] = std::uint8_t(colour >> 16);
}

bool HasTab(std::string_view text) { return std::memchr(text.data(), '\t', text.size()) != nullptr; }

}  // namespace

TextModel::TextModel() { Clear(); }

void TextModel::Clear() {
  lines_.clear();
  lines_.emplace_back();
  starts_.assign(1, 0);
  validStarts_ = 1;
  widest_ = 0;
  widestStale_ = false;
  anchor_ = caret_ = 0;
}

void TextModel::AppendLine(std::string_view bytes) {
  // An empty last line is filled in place: after Clear, appending "ab" gives "ab" and an empty
  // line, with no blank line on top.
  if (!lines_.back().text.empty()) lines_.emplace_back();
  Line& last = lines_.back();
  last.text.assign(bytes);
  last.colours.clear();
  lines_.emplace_back();
  // Only the new lines' starts are unknown; they follow from the valid ones when asked for.
  starts_.resize(lines_.size());
  if (!widestStale_) widest_ = std::max(widest_, DisplayColumn(LineCount() - 2, std::int64_t(bytes.size())));
}

TColor TextModel::ColourAt(std::int64_t line, std::int64_t column) const {
  const Line& l = lines_[std::size_t(line)];
  if (l.colours.empty()) return kDefaultColour;
  const std::uint8_t* c = &l.colours[std::size_t(column) * 3];
  return MakeColor(c[0], c[1], c[2]);
}

const std::uint8_t* TextModel::LineColours(std::int64_t line) const {
  const Line& l = lines_[std::size_t(line)];
  return l.colours.empty() ? nullptr : l.colours.data();
}

std::int64_t TextModel::DisplayColumn(std::int64_t line, std::int64_t column) const {
  const std::string_view text = LineText(line).substr(0, std::size_t(column));
  if (!HasTab(text)) return column;
  std::int64_t d = 0;
  // A tab reaches to the next multiple of kTabWidth: were that 8, a tab at cell 5 would take 8 - 5
  // = 3 cells.
  for (char c : text) d += c == '\t' ? kTabWidth - d % kTabWidth : 1;
  return d;
}

std::int64_t TextModel::ColumnNearest(std::int64_t line, std::int64_t x, int advance) const {
  const std::string_view text = LineText(line);
  if (x <= 0) return 0;
  // Without tabs this is plain rounding: at an advance of 8, x = 11 gives 15 / 8 = 1 and x = 12
  // gives 16 / 8 = 2. The loop below settles the tie the same way.
  if (!HasTab(text)) return std::min<std::int64_t>((x + advance / 2) / advance, std::int64_t(text.size()));
  std::int64_t d = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::int64_t w = text[i] == '\t' ? kTabWidth - d % kTabWidth : 1;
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
      widest_ = std::max(widest_, DisplayColumn(y, std::int64_t(lines_[std::size_t(y)].text.size())));
    widestStale_ = false;
  }
  return widest_;
}

void TextModel::EnsureStarts(std::size_t upTo) const {
  // The 2 is for the line break: lines "ab", "c" and "" start at 0, 4 and 7.
  for (; validStarts_ <= upTo; ++validStarts_)
    starts_[validStarts_] = starts_[validStarts_ - 1] + std::int64_t(lines_[validStarts_ - 1].text.size()) + 2;
}

void TextModel::Invalidate(std::int64_t fromLine) {
  starts_.resize(lines_.size());
  // The start of fromLine depends only on the lines before it, so it stays valid. The count can
  // shrink here but not grow past what was computed.
  validStarts_ = std::clamp<std::size_t>(std::size_t(fromLine) + 1, 1, std::min(validStarts_, lines_.size()));
  widestStale_ = true;
}

std::int64_t TextModel::Length() const { return LineStart(LineCount() - 1) + std::int64_t(lines_.back().text.size()); }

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

void TextModel::SetColour(std::int64_t line, std::int64_t column, TColor colour) {
  if (line < 0 || line >= LineCount() || column < 0) return;
  Line& l = lines_[std::size_t(line)];
  if (column >= std::int64_t(l.text.size())) return;
  if (l.colours.empty()) {
    // No table is needed to show the default colour. The zero fill below leaves the other
    // characters unchanged only while kDefaultColour is zero in its three low bytes.
    if (colour == kDefaultColour) return;
    l.colours.assign(l.text.size() * 3, 0);
  }
  PutColour(&l.colours[std::size_t(column) * 3], colour);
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

void TextModel::Widen(std::int64_t& start, std::int64_t& end) const {
  start = std::clamp<std::int64_t>(start, 0, Length());
  end = std::clamp<std::int64_t>(end, start, Length());
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);
  if (a.column > std::int64_t(LineText(a.line).size())) --start;
  if (b.column > std::int64_t(LineText(b.line).size())) ++end;
}

void TextModel::InsertIntoLine(std::int64_t line, std::int64_t column, std::string_view bytes, TColor colour) {
  Line& l = lines_[std::size_t(line)];
  // The table is sized from the old text, so it has to be made before the text grows.
  if (l.colours.empty() && colour != kDefaultColour) l.colours.assign(l.text.size() * 3, 0);
  l.text.insert(std::size_t(column), bytes);
  if (l.colours.empty()) return;
  std::uint8_t rgb[3];
  PutColour(rgb, colour);
  const auto at = l.colours.begin() + std::ptrdiff_t(column) * 3;
  const auto inserted = l.colours.insert(at, bytes.size() * 3, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) std::copy(rgb, rgb + 3, inserted + std::ptrdiff_t(i) * 3);
}

// Returns the position after the inserted bytes. With lines "ab" and "cd", replacing 1..5 by
// "x\ny" first leaves "ad", then gives "ax" and "yd" and returns 5. Anchor and caret are merely
// kept within the new length.
std::int64_t TextModel::Replace(std::int64_t start, std::int64_t end, std::string_view bytes, TColor colour) {
  Widen(start, end);
  const TextPlace a = PlaceOf(start), b = PlaceOf(end);

  // Remove [a, b): the rest of line b joins line a.
  Line& first = lines_[std::size_t(a.line)];
  Line& last = lines_[std::size_t(b.line)];
  // When just one of the two lines has colours, the other gets a full table first; otherwise the
  // joined table would be shorter than the joined text.
  if (first.colours.empty() != last.colours.empty()) {
    Line& plain = first.colours.empty() ? first : last;
    plain.colours.assign(plain.text.size() * 3, 0);
  }
  // Both references name the same line when the range lies within one, so the tail is copied out
  // before the line is cut.
  std::string tail = last.text.substr(std::size_t(b.column));
  std::vector<std::uint8_t> tailColours;
  if (!last.colours.empty())
    tailColours.assign(last.colours.begin() + std::ptrdiff_t(b.column) * 3, last.colours.end());
  first.text.resize(std::size_t(a.column));
  if (!first.colours.empty()) first.colours.resize(std::size_t(a.column) * 3);
  first.text += tail;
  first.colours.insert(first.colours.end(), tailColours.begin(), tailColours.end());
  lines_.erase(lines_.begin() + std::ptrdiff_t(a.line) + 1, lines_.begin() + std::ptrdiff_t(b.line) + 1);

  // Insert: every '\n' splits the line at the insertion point.
  std::int64_t line = a.line, column = a.column;
  std::size_t from = 0;
  for (std::size_t nl; (nl = bytes.find('\n', from)) != std::string_view::npos; from = nl + 1) {
    InsertIntoLine(line, column, bytes.substr(from, nl - from), colour);
    column += std::int64_t(nl - from);
    Line& cur = lines_[std::size_t(line)];
    Line next;
    next.text = cur.text.substr(std::size_t(column));
    cur.text.resize(std::size_t(column));
    if (!cur.colours.empty()) {
      next.colours.assign(cur.colours.begin() + std::ptrdiff_t(column) * 3, cur.colours.end());
      cur.colours.resize(std::size_t(column) * 3);
    }
    // This may move the lines in memory, so cur must not be used afterwards.
    lines_.insert(lines_.begin() + std::ptrdiff_t(line) + 1, std::move(next));
    ++line;
    column = 0;
  }
  InsertIntoLine(line, column, bytes.substr(from), colour);
  column += std::int64_t(bytes.size() - from);

  // Has to come before Length() and PositionOf, which would otherwise use starts from before the
  // edit.
  Invalidate(a.line);
  anchor_ = std::min(anchor_, Length());
  caret_ = std::min(caret_, Length());
  return PositionOf({line, column});
}

// Each piece lies within one line, and a break is a call of its own with empty text and true. The
// pieces point into the model, so the visitor must not change it.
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

// Digits and the underscore count as word bytes; spaces, tabs and punctuation do not.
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
