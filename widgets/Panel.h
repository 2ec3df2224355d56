// A panel with an outer and an inner bevel, each one pixel wide, that places its aligned
// children itself: left-aligned ones side by side from the left edge inside the bevels, keeping
// their widths, and one client-aligned child filling what remains (never less than nothing).
#pragma once

#include <QWidget>
#include <vector>

namespace gw {

class TPanel : public QWidget {
  Q_OBJECT

 public:
  enum class Bevel { None, Raised, Lowered };
  enum class Align { Left, Client };

  explicit TPanel(QWidget* parent, Bevel outer = Bevel::Raised, Bevel inner = Bevel::None);

  // The width of the bevels on each side.
  int BorderWidth() const;

  // Children are aligned in the order they are added.
  void AddAligned(QWidget* child, Align align);
  // Places the aligned children again (after a left-aligned child's width changed).
  void Realign();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Bevel outer_;
  Bevel inner_;
  std::vector<std::pair<QWidget*, Align>> aligned_;
};

}  // namespace gw
