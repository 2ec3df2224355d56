/*
 * Converts text between Windows-1252 and UTF-8 one character at a time, with a Unicode code point
 * as the step between. Both directions share the kHigh table for bytes 80 to 9F; the other bytes
 * equal their code points. Every byte has a UTF-8 form, while the way back stops at the first
 * character that has no byte.
 */
#include "platform/Cp1252.h"

namespace gw {

namespace {

constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool Unassigned(std::uint8_t b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

}  // namespace

char32_t Cp1252ToUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHigh[byte - 0x80];
  return byte;
}

int UnicodeToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  // U+20AC is entry 0 and gives 0x80. U+0081 is in the table as well, but Unassigned turns it down
  // and the result is -1.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp && !Unassigned(std::uint8_t(0x80 + i))) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC becomes E2 82 AC: its top 4 bits, then two groups of 6.
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Cp1252ToUnicode(std::uint8_t(c)));
  return out;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad) {
  out.clear();
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = std::uint8_t(utf8[i]);
    // The lead's top bits tell how many bytes follow; a continuation byte in this place, such as
    // 0x80, gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
      bad = 0xFFFD;
      return false;
    }
    char32_t cp = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    for (int k = 1; k <= extra; ++k) {
      // The length test comes first, so a sequence cut off by the end of the text is not read past
      // it.
      if (i + k >= utf8.size() || (std::uint8_t(utf8[i + k]) & 0xC0) != 0x80) {
        bad = 0xFFFD;
        return false;
      }
      cp = (cp << 6) | (std::uint8_t(utf8[i + k]) & 0x3F);
    }
    const int b = UnicodeToCp1252(cp);
    if (b < 0) {
      bad = cp;
      return false;
    }
    out += char(b);
    i += std::size_t(extra) + 1;
  }
  return true;
}

}  // namespace gw
