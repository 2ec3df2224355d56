// The program's top-level error handler: an error that escapes a command is shown in a
// message box and the program goes on.
#pragma once

#include <exception>
#include <string>

#include "platform/Error.h"

class QWidget;

namespace gw {

// The caption of every error box: the application's title.
inline constexpr const char* kApplicationTitle = "Glyphweave";

// Shows `text` (completed as the message box completes it) with the error icon, modally.
void ShowErrorBox(QWidget* parent, const std::string& text);

// Runs a handler; whatever it throws ends it and is shown in the error box (the text is
// ErrorText's, the one the tool prints too).
template <class Handler>
void Guard(QWidget* parent, Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(parent, ErrorText(e));
  }
}

}  // namespace gw
