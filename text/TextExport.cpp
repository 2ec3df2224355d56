// The pane's text on its way out: to a file as plain Windows-1252 bytes, to the clipboard
// as plain text and as HTML with colours.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Cp1252.h"
#include "text/TextModel.h"

namespace gw {

bool WriteText(const TextModel& model, const std::function<bool(const char*, std::size_t)>& sink) {
  constexpr std::size_t kPiece = std::size_t(1) << 16;
  std::string buffer;
  buffer.reserve(kPiece + 2);
  const std::int64_t last = model.LineCount() - 1;
  for (std::int64_t y = 0; y <= last; ++y) {
    std::string_view text = model.LineText(y);
    while (!text.empty()) {
      const std::size_t n = std::min(text.size(), kPiece - buffer.size());
      buffer.append(text.substr(0, n));
      text.remove_prefix(n);
      if (buffer.size() == kPiece) {
        if (!sink(buffer.data(), buffer.size())) return false;
        buffer.clear();
      }
    }
    if (y < last) buffer += "\r\n";
    if (buffer.size() >= kPiece) {
      if (!sink(buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
  }
  return buffer.empty() || sink(buffer.data(), buffer.size());
}

namespace {

// The UTF-8 form of every Windows-1252 byte, worked out once: a copy of a whole conversion
// converts tens of millions of them.
struct Utf8Table {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};
  Utf8Table() {
    for (int b = 0; b < 256; ++b) {
      std::string s;
      AppendUtf8(s, Cp1252ToUnicode(std::uint8_t(b)));
      length[std::size_t(b)] = std::uint8_t(s.size());
      std::copy(s.begin(), s.end(), bytes[std::size_t(b)].begin());
    }
  }
};

const Utf8Table& Utf8Of() {
  static const Utf8Table table;
  return table;
}

}  // namespace

std::size_t Cp1252AsUtf8Length(std::string_view bytes) {
  const Utf8Table& utf8 = Utf8Of();
  std::size_t n = 0;
  for (char c : bytes) n += utf8.length[std::uint8_t(c)];
  return n;
}

char* WriteCp1252AsUtf8(std::string_view bytes, char* out) {
  const Utf8Table& utf8 = Utf8Of();
  for (char c : bytes) {
    const auto b = std::uint8_t(c);
    if (b < 0x80) {
      *out++ = c;
      continue;
    }
    for (int k = 0; k < utf8.length[b]; ++k) *out++ = utf8.bytes[b][std::size_t(k)];
  }
  return out;
}

std::size_t RangeUtf8Length(const TextModel& model, std::int64_t start, std::int64_t end) {
  std::size_t n = 0;
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t*, bool lineBreak) {
    n += lineBreak ? 1 : Cp1252AsUtf8Length(text);
  });
  return n;
}

void RangeToUtf8(const TextModel& model, std::int64_t start, std::int64_t end, char* out) {
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t*, bool lineBreak) {
    if (lineBreak) *out++ = '\n';
    out = WriteCp1252AsUtf8(text, out);
  });
}

std::string RangeAsUtf8(const TextModel& model, std::int64_t start, std::int64_t end) {
  std::string out(RangeUtf8Length(model, start, end), '\0');
  RangeToUtf8(model, start, end, out.data());
  return out;
}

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

namespace {

// Counts the bytes it is given, for sizing the buffer that a ToBuffer then fills.
struct CountBytes {
  std::size_t n = 0;
  void operator()(const char*, std::size_t size) { n += size; }
};

struct ToBuffer {
  char* out;
  void operator()(const char* data, std::size_t size) {
    std::memcpy(out, data, size);
    out += size;
  }
};

// The one description of the HTML, run once to count and once to write, so that a selection
// of tens of millions of characters is built in place, in a buffer of exactly its size.
template <class Write>
void WriteHtml(const ColouredRange& range, Write& write) {
  auto put = [&](std::string_view text) { write(text.data(), text.size()); };
  put("<html><head><meta charset=\"utf-8\"></head><body>"
      "<pre style=\"font-family: 'Courier New', Courier, monospace\">");
  const Utf8Table& utf8 = Utf8Of();
  bool open = false;
  TColor current = 0;
  auto openSpan = [&](TColor colour) {
    if (open && colour == current) return;
    if (open) put("</span>");
    // Formatted by hand: a coloured conversion opens a span for nearly every character, and
    // snprintf made the HTML of a whole one take most of a minute.
    static constexpr char kHex[] = "0123456789abcdef";
    char style[] = "<span style=\"color:#rrggbb\">";
    char* digits = style + 20;
    for (const unsigned byte : {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu}) {
      *digits++ = kHex[byte >> 4];
      *digits++ = kHex[byte & 15];
    }
    write(style, sizeof style - 1);
    open = true;
    current = colour;
  };
  const std::uint8_t* colours = range.colours.empty() ? nullptr : range.colours.data();
  for (std::size_t i = 0; i < range.bytes.size(); ++i) {
    const char c = range.bytes[i];
    if (c == '\n') {
      put("\n");
      continue;
    }
    openSpan(colours ? MakeColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]) : TextModel::kDefaultColour);
    switch (c) {
      case '<':
        put("&lt;");
        break;
      case '>':
        put("&gt;");
        break;
      case '&':
        put("&amp;");
        break;
      default: {
        const auto b = std::uint8_t(c);
        write(utf8.bytes[b].data(), utf8.length[b]);
      }
    }
  }
  if (open) put("</span>");
  put("</pre></body></html>");
}

}  // namespace

std::size_t ColouredRangeHtmlLength(const ColouredRange& range) {
  CountBytes count;
  WriteHtml(range, count);
  return count.n;
}

void ColouredRangeToHtml(const ColouredRange& range, char* out) {
  ToBuffer buffer{out};
  WriteHtml(range, buffer);
}

std::string ColouredRangeAsHtml(const ColouredRange& range) {
  std::string out(ColouredRangeHtmlLength(range), '\0');
  ColouredRangeToHtml(range, out.data());
  return out;
}

std::string RangeAsHtml(const TextModel& model, std::int64_t start, std::int64_t end) {
  return ColouredRangeAsHtml(CopyRange(model, start, end));
}

}  // namespace gw
