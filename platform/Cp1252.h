// Windows-1252, the single-byte character set of the text pane and of saved text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gw {

// The Unicode code point of a Windows-1252 byte. The five unassigned bytes (81, 8D, 8F, 90, 9D)
// map to the C1 control of the same number, as the system's own conversion does.
char32_t Cp1252ToUnicode(std::uint8_t byte);

// The Windows-1252 byte of a code point, or -1 where the character set has none
// (the five unassigned bytes have none either).
int UnicodeToCp1252(char32_t cp);

// UTF-8 text of Windows-1252 bytes.
std::string Cp1252ToUtf8(std::string_view bytes);
void AppendUtf8(std::string& out, char32_t cp);

// Windows-1252 bytes of UTF-8 text; false (and `bad` set to the offending code point, or
// U+FFFD for malformed UTF-8) when a character has no byte.
bool Utf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad);

}  // namespace gw
