// Whether a message box shows one of the program's own messages: a text of the error table,
// its placeholders filled as the program fills them, completed as the error box completes it.
#pragma once

#include <string>

namespace gw::monkey {

bool IsProgramMessage(const std::string& boxText);

// Whether a message box asks one of the program's own questions (closing with typed edits, an
// image too large for most viewers): shown with the question icon, never the error one.
bool IsProgramQuestion(const std::string& boxText);

}  // namespace gw::monkey
