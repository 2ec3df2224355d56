// The text pane's content as art to export: the window hands its text model to a writer here.
#pragma once

#include <functional>
#include <string>

#include "export/ArtWriter.h"
#include "text/TextModel.h"

namespace gw {

// Writes the model's lines with their colours through `writer`, from Begin to End. The empty
// line after a final line break is no line of the art: a conversion's text gives the lines the
// tool writes for the same picture. `font` is the face the pane draws with. `lineDone`, when
// given, is called after each line (a long export shows its progress, and may end there by
// throwing).
void WriteModelArt(const TextModel& model, ArtWriter& writer, const GlyphRasteriser& font, const std::string& title,
                   const std::function<void()>& lineDone = {});

// The lines WriteModelArt writes.
std::int64_t ModelArtLines(const TextModel& model);

}  // namespace gw
