// The text pane far zoomed out: a whole conversion (tens of millions of cells) in view at
// once, drawn by the cell renderer from the art reduced to levels of mean colours. The pane
// keeps the levels, made again when first needed after the text changes, and hands the
// renderer its selection as bands of cells.
#include <QScrollBar>

#include "app/TextPane.h"

namespace gw {

std::vector<CellBand> TextPane::SelectionBands(std::int64_t selStart, std::int64_t selEnd) const {
  // Up to three bands: the rest of its first line, the lines between, and the start of its
  // last line (art has lines of one length; a shorter line shows its selected paper as if it
  // were as long as the widest).
  std::vector<CellBand> bands;
  if (selEnd <= selStart) return bands;
  const TextPlace a = model_.PlaceOf(selStart), b = model_.PlaceOf(selEnd);
  auto column = [&](const TextPlace& p) {
    const auto length = std::int64_t(model_.LineText(p.line).size());
    return double(model_.DisplayColumn(p.line, std::min(p.column, length)) + (p.column > length ? 1 : 0));
  };
  const double widest = double(model_.WidestLine() + 1);
  if (a.line == b.line) {
    bands.push_back({column(a), column(b), double(a.line), double(a.line + 1)});
  } else {
    const auto lengthA = double(model_.DisplayColumn(a.line, std::int64_t(model_.LineText(a.line).size())));
    bands.push_back({column(a), lengthA + 1, double(a.line), double(a.line + 1)});
    if (b.line > a.line + 1) bands.push_back({0, widest, double(a.line + 1), double(b.line)});
    bands.push_back({0, column(b), double(b.line), double(b.line + 1)});
  }
  return bands;
}

void TextPane::PaintReduced(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd) {
  if (levelsStale_) {
    reduced_ = ReduceCells(Shares(), PaneColours().ink, model_.WidestLine(), model_.LineCount(),
                           [&](std::int64_t line) { return LineCells(line, 0, 0); });
    levelsStale_ = false;
  }
  DrawReducedCells(FrameTarget(), PixelRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1}, reduced_,
                   Geometry(scale), PaneColours(), SelectionBands(selStart, selEnd));
}

}  // namespace gw
