// The text pane: shows and edits lines of Windows-1252 characters, each in a colour of its
// own, drawn in the same face, size and cell grid that the character table measures with.
// Paints only the rows and columns in view, so a picture's worth of coloured text (tens of
// millions of characters) fills, scrolls and repaints quickly.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QImage>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "colour/ColorConv.h"
#include "render/CellRenderer.h"
#include "render/ResampledCells.h"
#include "text/TextHistory.h"
#include "text/TextModel.h"

class QMenu;
class QAction;

namespace gw {

class ClipboardData;
class GlyphRasteriser;

class TextPane : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // The pane takes its glyphs from the rasteriser the character table measures with; it
  // keeps a copy, so the rasteriser need not outlive it.
  explicit TextPane(const GlyphRasteriser& font, QWidget* parent = nullptr);
  ~TextPane() override;

  // Draws the text in another font from now on; the text, its colours and the selection stay.
  void SetFont(const GlyphRasteriser& font);

  // Where the view goes when new art is shown: to its top-left, or to the same place in it
  // as a share of its width and height (a changed shrink or font makes the same part of the
  // picture a different number of cells). A view of the whole art stays a view of the whole.
  enum class ArtView { kTopLeft, kSamePlace };
  // A conversion's art takes the place of the text and the selection; `art` gets the text
  // shown until now. The caret waits at the start.
  void ShowArt(TextModel& art, ArtView view = ArtView::kTopLeft);

  // Edits as a program makes them: all text removed; a line appended as the new last line,
  // followed by a line break; one character selected (line breaks count two); the selected
  // characters, or one character by line and column, given a colour.
  void Clear();
  void AppendLine(std::string_view line);
  void SelectCharacter(std::int64_t position);
  void SetSelectionColour(TColor colour);
  void ColourCharacter(std::int64_t line, std::int64_t column, TColor colour);

  const TextModel& Model() const { return model_; }
  std::int64_t SelStart() const { return model_.SelStart(); }
  std::int64_t SelLength() const { return model_.SelLength(); }
  void SetSelection(std::int64_t start, std::int64_t length);
  // Selects the whole text, which also becomes the primary selection (as a selection made with
  // the mouse does).
  void SelectAll();
  // The selection to the clipboard, as plain text and as HTML with colours.
  void CopySelection();
  void CutSelection();
  void Paste();
  // The user's edits (typing, deleting, cutting, pasting) taken back and done again, step by
  // step. Showing new art or clearing the text forgets them: it replaces the text as a whole.
  void Undo();
  void Redo();
  bool CanUndo() const { return history_.CanUndo(); }
  // Whether the user has edited the text since it was last shown, cleared or marked saved.
  bool Modified() const { return modified_; }
  void MarkSaved() { modified_ = false; }
  bool CanRedo() const { return history_.CanRedo(); }

  // The cell of a character in viewport coordinates (after any pending scrolling), at the
  // current zoom.
  QRect CharacterRect(std::int64_t line, std::int64_t column);

  // The view's scale: 1 paints every glyph as measured; below it the whole art can be seen.
  // Zoom changes only how the text is shown, never the text, its colours or the selection.
  static constexpr double kMaxZoom = 4.0;
  double Zoom() const { return zoom_; }
  // The smallest zoom: the one at which the whole text fits the viewport, or 1 when it fits
  // at 1.
  double MinZoom() const;
  // Clamped to [MinZoom, kMaxZoom]; the text under `anchor` (viewport coordinates) stays there.
  void SetZoom(double zoom, QPoint anchor);
  // One step in or out (steps of a factor of the square root of 2, so that 50 % and 25 % are
  // steps), or back to 1; about the caret when it is in view, else about the centre.
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();

  QMenu* PopupMenu1 = nullptr;
  QAction* SelectAll1 = nullptr;
  QAction* Copy1 = nullptr;

 public slots:
  void PopupMenu1Popup();
  void SelectAll1Click();
  void Copy1Click();

 protected:
  // Every handler of the pane's events runs under the error box: those of the pane itself
  // (keys, focus, timers) through event, those of the text area (mouse, painting) through
  // viewportEvent.
  bool event(QEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  // Many calls in a row (a conversion makes millions) only mark what needs doing; the scroll
  // bars, scrolling into view and the repaint happen once, when the event loop next runs or
  // when something needs them sooner.
  bool PaneEvent(QEvent* e);
  void Schedule();
  void Settle();
  void UpdateScrollBars();
  void Reveal(std::int64_t position);
  int FullRows() const;
  // The viewport's width in unscaled pixels, the unit of the horizontal scroll bar.
  int ContentWidth() const;
  QPoint ZoomAnchor();
  // Steps in (> 0) or out (< 0) about `anchor`.
  void StepZoom(int steps, QPoint anchor);
  // 1 in, -1 out, 2 back to 100 %, 0 for any other key.
  static int ZoomKey(const QKeyEvent* e);
  // Below the scale at which glyphs are drawn, cells are resampled (areas in device pixels).
  void PaintZoomed(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd);
  // How much of its cell each character inks, measured once per font.
  const InkShares& Shares();
  // Far out, where a pixel covers two cells or more each way, from the reduced art below.
  void PaintReduced(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd);
  // The selection [selStart, selEnd) as rectangles of cells.
  std::vector<CellBand> SelectionBands(std::int64_t selStart, std::int64_t selEnd) const;
  // Whether the zoom is the least one below 100 %, so that the whole text is in view.
  bool ShowsWhole() const;
  // The text's content changed: what was reduced from it is made again when next needed.
  void ArtChanged() { levelsStale_ = true; }
  void PaintZoomBadge(const QRect& area);

  // Puts the selection on the clipboard or the primary selection, to be read from the text
  // when a program asks for it.
  void Offer(QClipboard::Mode mode);
  // Called before the text changes: what is still offered from it takes its own copy first.
  // Cheap when nothing is: a conversion colours millions of characters one by one.
  void DetachOffers() {
    if (offering_) DetachOffersNow();
  }
  void DetachOffersNow();

  void MoveCaret(std::int64_t position, bool extend);
  void ReplaceSelection(std::string_view bytes, TextHistory::Kind kind = TextHistory::Kind::kOther);
  void Edited();
  void RestartBlink();
  std::int64_t PositionAt(QPoint point) const;
  std::int64_t StepLeft(std::int64_t position, bool word) const;
  std::int64_t StepRight(std::int64_t position, bool word) const;
  std::int64_t VerticalMove(std::int64_t rows);
  void SelectWordAt(std::int64_t position);
  bool HandleMovementKey(QKeyEvent* e);
  // The glyphs for `scale` device pixels per unscaled pixel: as measured at 1, else rasterised
  // at that size (and kept until the scale changes), so that letters stay sharp.
  const CellGlyphs& GlyphsFor(double scale);
  // Where the cells in view land in the frame at `scale`.
  CellGeometry Geometry(double scale) const;
  // A line as the cell renderer draws it, with its share of the selection [selStart, selEnd).
  CellLine LineCells(std::int64_t line, std::int64_t selStart, std::int64_t selEnd) const;
  // The frame as the cell renderer draws into it, and the colours it draws with.
  PixelTarget FrameTarget() const;
  CellColours PaneColours() const;
  // Paints the lines that cross `area` (device pixels) glyph by glyph at `scale`.
  void PaintGlyphs(const QRect& area, double scale, std::int64_t selStart, std::int64_t selEnd);

  TextModel model_;
  // What this pane offers on the clipboard and on the primary selection (indexed by the
  // mode) that still reads from model_; the clipboard owns them and may drop them any time.
  std::array<QPointer<ClipboardData>, 2> offers_;
  bool offering_ = false;
  TextHistory history_;
  const GlyphRasteriser* font_;
  std::array<GlyphBitmap, 256> measured_;
  CellGlyphs glyphs_;
  CellGlyphs scaledGlyphs_;
  double scaledFor_ = 0;
  int advance_ = 8;
  int lineHeight_ = 11;
  int ascent_ = 9;
  QImage frame_;
  std::vector<std::uint8_t*> frameRows_;  // frame_'s rows, as the cell renderer draws into them
  QBasicTimer blink_;
  QBasicTimer zoomShown_;   // runs while the new zoom is shown in the pane
  QBasicTimer autoScroll_;  // runs while a drag holds the pointer outside the text
  QPoint dragPoint_;
  bool caretOn_ = true;
  bool pending_ = false;
  bool revealPending_ = false;
  bool dragging_ = false;
  bool modified_ = false;
  // The selection shows while the pane has the focus, and also while its own pop-up menu is open.
  bool showSelection_ = false;
  std::int64_t goalX_ = -1;  // the pixel column that up and down keep to
  double zoom_ = 1.0;
  int wheelZoom_ = 0;  // wheel turns with Ctrl not yet a whole step
  // Where cells are too narrow for glyphs, each is drawn from its character's ink share.
  std::optional<InkShares> inkShares_;
  // The art reduced, so that a view of millions of cells is drawn from a few texels per pixel.
  // Made when first needed after a change.
  ReducedCells reduced_;
  bool levelsStale_ = true;
};

}  // namespace gw
