// The pane's text on its way out: to a file as plain Windows-1252 bytes, to the clipboard
// as plain text and as HTML with colours.
#include <cstdio>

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

std::string RangeAsUtf8(const TextModel& model, std::int64_t start, std::int64_t end) {
  std::string out;
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t*, bool lineBreak) {
    if (lineBreak)
      out += '\n';
    else
      for (char c : text) AppendUtf8(out, Cp1252ToUnicode(std::uint8_t(c)));
  });
  return out;
}

std::string RangeAsHtml(const TextModel& model, std::int64_t start, std::int64_t end) {
  std::string out =
      "<html><head><meta charset=\"utf-8\"></head><body>"
      "<pre style=\"font-family: 'Courier New', Courier, monospace\">";
  bool open = false;
  TColor current = 0;
  auto openSpan = [&](TColor colour) {
    if (open && colour == current) return;
    if (open) out += "</span>";
    char style[40];
    std::snprintf(style, sizeof style, "<span style=\"color:#%02x%02x%02x\">", unsigned(colour & 0xFF),
                  unsigned((colour >> 8) & 0xFF), unsigned((colour >> 16) & 0xFF));
    out += style;
    open = true;
    current = colour;
  };
  model.Visit(start, end, [&](std::string_view text, const std::uint8_t* colours, bool lineBreak) {
    if (lineBreak) {
      out += '\n';
      return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
      openSpan(colours ? MakeColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]) : TextModel::kDefaultColour);
      switch (text[i]) {
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '&':
          out += "&amp;";
          break;
        default:
          AppendUtf8(out, Cp1252ToUnicode(std::uint8_t(text[i])));
      }
    }
  });
  if (open) out += "</span>";
  out += "</pre></body></html>";
  return out;
}

}  // namespace gw
