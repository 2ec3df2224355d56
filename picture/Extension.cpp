/*
 * Takes the extension from a file name, in lower case.
 */
#include "picture/Extension.h"

namespace gw {

std::string GetExtension(std::string_view fileName) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(fileName.substr(dot + 1));
  // A name ending in '.' leaves ext empty, and back() needs a character.
  if (!ext.empty() && ext.back() == '\\') ext.pop_back();
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return ext;
}

}  // namespace gw
