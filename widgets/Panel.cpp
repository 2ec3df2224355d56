/*
 * Lays out the aligned children in one pass over the order they were added, and repeats that pass
 * on each addition and each resize.
 */
#include "widgets/Panel.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace gw {

TPanel::TPanel(QWidget* parent, Bevel outer, Bevel inner) : QWidget(parent), outer_(outer), inner_(inner) {}

int TPanel::BorderWidth() const { return (outer_ != Bevel::None ? 1 : 0) + (inner_ != Bevel::None ? 1 : 0); }

void TPanel::AddAligned(QWidget* child, Align align) {
  aligned_.emplace_back(child, align);
  Realign();
}

// x advances past left-aligned children only, so a client child belongs last: in a panel 200 wide
// with border 1, left children of 50 and 3 put it at 54, 145 wide.
void TPanel::Realign() {
  const int border = BorderWidth();
  const int height = std::max(0, this->height() - 2 * border);
  const int right = width() - border;
  int x = border;
  for (auto& [child, align] : aligned_) {
    if (align == Align::Left) {
      child->setGeometry(x, border, child->width(), height);
      x += child->width();
    } else {
      child->setGeometry(x, border, std::max(0, right - x), height);
    }
  }
}

void TPanel::resizeEvent(QResizeEvent*) { Realign(); }

void TPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  for (Bevel bevel : {outer_, inner_}) {
    if (bevel == Bevel::None) continue;
    qDrawShadeRect(&painter, r, palette(), bevel == Bevel::Lowered, 1, 0);
    r.adjust(1, 1, -1, -1);
  }
}

}  // namespace gw
