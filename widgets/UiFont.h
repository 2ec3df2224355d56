// The font of the program's windows: a small sans face at 11 pixels, the size the window
// layouts were drawn for. The text pane keeps its own fixed-pitch font.
#pragma once

#include <QFont>

namespace gw {

// The closest available sans face to the classic dialog font, at the given pixel height.
QFont UiFont(int pixelSize = 11);

// A serif face at the given pixel height (the about window's product name).
QFont UiSerifFont(int pixelSize);

}  // namespace gw
