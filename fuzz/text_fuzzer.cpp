// The text pane's text model against a plain reference: a string of Windows-1252 bytes in which
// every line break is the two bytes CR LF, so that a position is simply an index, with one
// colour per byte. The input is read as a sequence of the pane's operations; each is applied to
// both, and after every step the two must agree on the text, its length, the caret, the
// selection, the saved bytes, the clipboard text and every character's colour.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "colour/ColorConv.h"
#include "export/ModelArt.h"
#include "platform/Cp1252.h"
#include "text/TextModel.h"

namespace {

using namespace gw;

[[noreturn]] void Fail(const char* what, std::int64_t step) {
  std::fprintf(stderr, "fuzz finding: %s (after step %lld)\n", what, static_cast<long long>(step));
  std::abort();
}

// Reads the input front to back; past its end every read gives zero.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Two bytes where one would not reach every value below `below`.
  std::int64_t Small(std::int64_t below) {
    std::int64_t v = Byte();
    if (below > 256) v = v << 8 | Byte();
    return v % below;
  }
  TColor Colour() {
    // The default colour now and then, so that colouring also goes back to it.
    if (Byte() % 4 == 0) return TextModel::kDefaultColour;
    const std::uint8_t r = Byte(), g = Byte(), b = Byte();
    return MakeColor(r, g, b);
  }
  // Characters as the pane holds them: never CR, and LF only where `breaks` allows it (it
  // then stands for a line break); tabs and bytes above 7F are frequent.
  std::string Text(bool breaks) {
    const std::int64_t n = Small(12);
    std::string out;
    for (std::int64_t i = 0; i < n; ++i) {
      std::uint8_t c = Byte();
      switch (c % 8) {
        case 0:
          c = breaks ? '\n' : 'n';
          break;
        case 1:
          c = '\t';
          break;
        default:
          if (c == '\r' || c == '\n') c = 'r';
      }
      out += char(c);
    }
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

struct Reference {
  std::string text;            // line breaks as CR LF
  std::vector<TColor> colour;  // one per byte; a line break's two are unused
  std::vector<std::int64_t> starts{0};
  std::int64_t anchor = 0, caret = 0;

  std::int64_t Length() const { return std::int64_t(text.size()); }
  bool InsideBreak(std::int64_t p) const {
    return p > 0 && p < Length() && text[std::size_t(p) - 1] == '\r' && text[std::size_t(p)] == '\n';
  }
  void Widen(std::int64_t& start, std::int64_t& end) const {
    start = std::clamp<std::int64_t>(start, 0, Length());
    end = std::clamp<std::int64_t>(end, start, Length());
    if (InsideBreak(start)) --start;
    if (InsideBreak(end)) ++end;
  }
  // Recounted after every change: the reference is plain, not fast, but a step must not cost
  // more than the text's length.
  const std::vector<std::int64_t>& LineStarts() const { return starts; }
  void Recount() {
    starts.assign(1, 0);
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '\r' && text[i + 1] == '\n') starts.push_back(std::int64_t(i) + 2);
  }
  std::string Line(std::int64_t y) const {
    const std::int64_t from = starts[std::size_t(y)];
    const std::int64_t to = y + 1 < std::int64_t(starts.size()) ? starts[std::size_t(y) + 1] - 2 : Length();
    return text.substr(std::size_t(from), std::size_t(to - from));
  }

  void Clear() { *this = Reference(); }
  void AppendLine(const std::string& bytes) {
    if (starts.back() < Length()) Put(Length(), "\r\n", TextModel::kDefaultColour);
    Put(Length(), bytes + "\r\n", TextModel::kDefaultColour);
  }
  std::int64_t Replace(std::int64_t start, std::int64_t end, const std::string& bytes, TColor c) {
    Widen(start, end);
    text.erase(std::size_t(start), std::size_t(end - start));
    colour.erase(colour.begin() + start, colour.begin() + end);
    Recount();
    std::string crlf;
    for (char ch : bytes) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    Put(start, crlf, c);
    anchor = std::min(anchor, Length());
    caret = std::min(caret, Length());
    return start + std::int64_t(crlf.size());
  }
  void SetSelection(std::int64_t a, std::int64_t c) {
    anchor = std::clamp<std::int64_t>(a, 0, Length());
    caret = std::clamp<std::int64_t>(c, 0, Length());
  }
  std::int64_t SelStart() const { return std::min(anchor, caret); }
  std::int64_t SelEnd() const { return std::max(anchor, caret); }
  void SetRangeColour(std::int64_t start, std::int64_t end, TColor c) {
    start = std::clamp<std::int64_t>(start, 0, Length());
    end = std::clamp<std::int64_t>(end, 0, Length());
    for (std::int64_t p = start; p < end; ++p)
      if (text[std::size_t(p)] != '\r' && text[std::size_t(p)] != '\n') colour[std::size_t(p)] = c;
  }
  void SetColour(std::int64_t line, std::int64_t column, TColor c) {
    if (line < 0 || line >= std::int64_t(starts.size()) || column < 0) return;
    if (column >= std::int64_t(Line(line).size())) return;
    colour[std::size_t(starts[std::size_t(line)] + column)] = c;
  }

  std::string Utf8(std::int64_t start, std::int64_t end) const {
    Widen(start, end);
    std::string out;
    for (std::int64_t p = start; p < end; ++p) {
      const char ch = text[std::size_t(p)];
      if (ch == '\r') continue;
      if (ch == '\n')
        out += '\n';
      else
        AppendUtf8(out, Cp1252ToUnicode(std::uint8_t(ch)));
    }
    return out;
  }
  // The clipboard's HTML: one span for each run of characters of one colour; line breaks
  // neither end nor start a run.
  std::string Html(std::int64_t start, std::int64_t end) const {
    Widen(start, end);
    std::string body;
    bool open = false;
    TColor current = 0;
    for (std::int64_t p = start; p < end; ++p) {
      const char ch = text[std::size_t(p)];
      if (ch == '\r') continue;
      if (ch == '\n') {
        body += '\n';
        continue;
      }
      const TColor c = colour[std::size_t(p)];
      if (!open || c != current) {
        if (open) body += "</span>";
        char style[40];
        std::snprintf(style, sizeof style, "<span style=\"color:#%02x%02x%02x\">", unsigned(c & 0xFF),
                      unsigned((c >> 8) & 0xFF), unsigned((c >> 16) & 0xFF));
        body += style;
        open = true;
        current = c;
      }
      if (ch == '<')
        body += "&lt;";
      else if (ch == '>')
        body += "&gt;";
      else if (ch == '&')
        body += "&amp;";
      else
        AppendUtf8(body, Cp1252ToUnicode(std::uint8_t(ch)));
    }
    if (open) body += "</span>";
    return body;
  }
  std::int64_t Widest() const {
    std::int64_t widest = 0;
    const std::int64_t lines = std::int64_t(LineStarts().size());
    for (std::int64_t y = 0; y < lines; ++y) {
      const std::string line = Line(y);
      widest = std::max(widest, Display(line, std::int64_t(line.size())));
    }
    return widest;
  }
  static std::int64_t Display(const std::string& line, std::int64_t column) {
    std::int64_t d = 0;
    for (std::int64_t i = 0; i < column; ++i)
      d += line[std::size_t(i)] == '\t' ? TextModel::kTabWidth - d % TextModel::kTabWidth : 1;
    return d;
  }

 private:
  void Put(std::int64_t at, const std::string& bytes, TColor c) {
    text.insert(std::size_t(at), bytes);
    colour.insert(colour.begin() + at, bytes.size(), c);
    // A line break has no colour of its own.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (bytes[i] == '\r' || bytes[i] == '\n') colour[std::size_t(at) + i] = TextModel::kDefaultColour;
    Recount();
  }
};

// A position where faults hide: anywhere in or just outside the text, or next to a line break
// (before its CR, between CR and LF, after its LF).
std::int64_t Position(Input& in, const Reference& ref) {
  const std::int64_t kind = in.Small(4);
  if (kind == 0) return in.Small(ref.Length() + 7) - 3;
  const std::vector<std::int64_t> starts = ref.LineStarts();
  const std::int64_t start = starts[std::size_t(in.Small(std::int64_t(starts.size())))];
  if (kind == 1) return start;
  return start + in.Small(4) - 2;  // around the preceding line break
}

std::string Saved(const TextModel& model) {
  return WrittenInPlace<std::string>([&](ByteOutput& out) { WriteText(model, out); });
}

void Compare(const TextModel& model, const Reference& ref, std::int64_t step) {
  if (model.Length() != ref.Length()) Fail("length", step);
  if (model.Anchor() != ref.anchor || model.Caret() != ref.caret) Fail("selection ends", step);
  if (model.SelStart() != ref.SelStart() || model.SelLength() != ref.SelEnd() - ref.SelStart())
    Fail("selection start or length", step);
  if (Saved(model) != ref.text) Fail("saved text", step);
  const std::vector<std::int64_t> starts = ref.LineStarts();
  if (model.LineCount() != std::int64_t(starts.size())) Fail("line count", step);
  for (std::int64_t y = 0; y < model.LineCount(); ++y) {
    if (model.LineStart(y) != starts[std::size_t(y)]) Fail("line start", step);
    const std::string line = ref.Line(y);
    if (model.LineText(y) != line) Fail("line text", step);
    const std::uint8_t* colours = model.LineColours(y);
    for (std::int64_t x = 0; x < std::int64_t(line.size()); ++x) {
      const TColor want = ref.colour[std::size_t(starts[std::size_t(y)] + x)];
      if (model.ColourAt(y, x) != want) Fail("colour", step);
      if (!colours && want != TextModel::kDefaultColour) Fail("line said to have no colours", step);
    }
  }
  if (model.WidestLine() != ref.Widest()) Fail("widest line", step);
}

// Places, widening and display columns at positions chosen around line breaks.
void Probe(Input& in, const TextModel& model, const Reference& ref, std::int64_t step) {
  const std::int64_t p = Position(in, ref);
  const std::int64_t clamped = std::clamp<std::int64_t>(p, 0, ref.Length());
  const TextPlace place = model.PlaceOf(p);
  const std::vector<std::int64_t> starts = ref.LineStarts();
  const auto line = std::int64_t(std::upper_bound(starts.begin(), starts.end(), clamped) - starts.begin()) - 1;
  if (place.line != line || place.column != clamped - starts[std::size_t(line)]) Fail("place of a position", step);
  if (model.PositionOf(place) != clamped) Fail("position of a place", step);
  const std::string text = ref.Line(line);
  if (place.column <= std::int64_t(text.size()) &&
      model.DisplayColumn(line, place.column) != Reference::Display(text, place.column))
    Fail("display column", step);
  std::int64_t a = p, b = Position(in, ref), ra = a, rb = b;
  model.Widen(a, b);
  ref.Widen(ra, rb);
  if (a != ra || b != rb) Fail("widened range", step);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  TextModel model;
  Reference ref;
  for (std::int64_t step = 0; !in.Empty(); ++step) {
    switch (in.Small(14)) {
      case 0: {  // a conversion's line
        const std::string line = in.Text(false);
        model.AppendLine(line);
        ref.AppendLine(line);
        break;
      }
      case 1: {  // typing or pasting over the selection, Return and Tab included
        const std::string bytes = in.Text(true);
        const std::int64_t start = model.SelStart();
        const std::int64_t after = model.Replace(start, start + model.SelLength(), bytes);
        model.SetSelection(after, after);
        const std::int64_t refAfter = ref.Replace(ref.SelStart(), ref.SelEnd(), bytes, TextModel::kDefaultColour);
        ref.SetSelection(refAfter, refAfter);
        if (after != refAfter) Fail("position after an insertion", step);
        break;
      }
      case 2:    // Backspace
      case 3: {  // Delete
        const bool back = in.Byte() % 2 == 0;
        if (model.SelLength() == 0) {
          model.SetSelection(model.Caret(), model.Caret() + (back ? -1 : 1));
          ref.SetSelection(ref.caret, ref.caret + (back ? -1 : 1));
        }
        const std::int64_t start = model.SelStart();
        const std::int64_t after = model.Replace(start, start + model.SelLength(), {});
        model.SetSelection(after, after);
        const std::int64_t refAfter = ref.Replace(ref.SelStart(), ref.SelEnd(), {}, TextModel::kDefaultColour);
        ref.SetSelection(refAfter, refAfter);
        break;
      }
      case 4: {  // a selection by mouse or by the conversion, ends anywhere
        const std::int64_t a = Position(in, ref), c = Position(in, ref);
        model.SetSelection(a, c);
        ref.SetSelection(a, c);
        break;
      }
      case 5:
        model.SetSelection(0, model.Length());
        ref.SetSelection(0, ref.Length());
        break;
      case 6: {  // Copy
        const std::int64_t start = model.SelStart(), end = start + model.SelLength();
        if (RangeAsUtf8(model, start, end) != ref.Utf8(start, end)) Fail("copied text", step);
        const std::string html = RangeAsHtml(model, start, end);
        const std::string body = ref.Html(start, end);
        if (html.find(body) == std::string::npos || html.size() - body.size() > 200) Fail("copied HTML", step);
        break;
      }
      case 7: {  // a save whose file stops taking bytes
        struct Refusing : ByteOutput {
          void Write(const char*, std::size_t) override { throw std::runtime_error("the disk is full"); }
        } refusing;
        bool saved = true;
        try {
          WriteText(model, refusing);
        } catch (const std::runtime_error&) {
          saved = false;
        }
        if (saved != ref.text.empty()) Fail("failed save reported as done", step);
        break;
      }
      case 8:
        // Rarely: a new text costs the model a fresh arena block, slow under the sanitizers.
        if (in.Byte() % 16 != 0) break;
        model.Clear();
        ref.Clear();
        break;
      case 9: {  // the colour pass, one character at a time
        const std::int64_t line = in.Small(std::int64_t(ref.LineStarts().size()) + 1) - (in.Byte() % 8 == 0);
        const std::int64_t column = in.Small(16) - 1;
        const TColor c = in.Colour();
        model.SetColour(line, column, c);
        ref.SetColour(line, column, c);
        break;
      }
      case 10: {  // colouring the selection
        const TColor c = in.Colour();
        model.SetRangeColour(model.SelStart(), model.SelStart() + model.SelLength(), c);
        ref.SetRangeColour(ref.SelStart(), ref.SelEnd(), c);
        break;
      }
      case 11: {  // coloured text over any range
        const std::int64_t a = Position(in, ref), b = Position(in, ref);
        const std::string bytes = in.Text(true);
        const TColor c = in.Colour();
        if (model.Replace(a, b, bytes, c) != ref.Replace(a, b, bytes, c)) Fail("position after a replacement", step);
        break;
      }
      case 12:
        Probe(in, model, ref, step);
        break;
      case 13: {  // the conversion selecting one character to colour it
        const std::int64_t p = Position(in, ref);
        const TColor c = in.Colour();
        model.SetSelection(p, p + 1);
        model.SetRangeColour(model.SelStart(), model.SelStart() + model.SelLength(), c);
        ref.SetSelection(p, p + 1);
        ref.SetRangeColour(ref.SelStart(), ref.SelEnd(), c);
        break;
      }
    }
    Compare(model, ref, step);
  }
  return 0;
}
