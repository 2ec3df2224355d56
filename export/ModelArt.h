// The text pane's content on its way out: the art to export, the text as saved, and a range as
// the clipboard offers it. Each goes through the writers here, its lines taken from the text
// model by the one adapter below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "export/ArtWriter.h"
#include "text/TextModel.h"

namespace gw {

// Calls line(chars, colours) for each line of [start, end) (widened) in order; the first and
// the last may be parts of lines, and a range that ends just after a line break ends with an
// empty line. `colours` holds one colour per character, or is null when `withColours` is false
// or the line has only the default colour.
using ModelLineVisitor = std::function<void(std::string_view chars, const TColor* colours)>;
void VisitModelLines(const TextModel& model, std::int64_t start, std::int64_t end, bool withColours,
                     const ModelLineVisitor& line);

// Writes the model's lines with their colours through `writer`, from Begin to End. The empty
// line after a final line break is no line of the art: a conversion's text gives the lines the
// tool writes for the same picture. `font` is the face the pane draws with. `lineDone`, when
// given, is called after each line (a long export shows its progress, and may end there by
// throwing).
void WriteModelArt(const TextModel& model, ArtWriter& writer, const GlyphRasteriser& font, const std::string& title,
                   const std::function<void()>& lineDone = {});

// The lines WriteModelArt writes, and VisitModelLines over just those.
std::int64_t ModelArtLines(const TextModel& model);
void VisitArtLines(const TextModel& model, bool withColours, const ModelLineVisitor& line);

// The text as saved: Windows-1252 bytes, every line break as CR LF, nothing after the last line.
void WriteText(const TextModel& model, ByteOutput& out);

// A range as the clipboard offers it: UTF-8 text with '\n' line breaks, and the HTML a paste
// takes, with each character's colour.
void WriteCopiedText(const TextModel& model, std::int64_t start, std::int64_t end, ByteOutput& out);
void WriteCopiedHtml(const TextModel& model, std::int64_t start, std::int64_t end, ByteOutput& out);
std::string RangeAsUtf8(const TextModel& model, std::int64_t start, std::int64_t end);
std::string RangeAsHtml(const TextModel& model, std::int64_t start, std::int64_t end);

}  // namespace gw
