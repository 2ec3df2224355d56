#include "widgets/UiFont.h"

#include <QStringList>

namespace gw {

QFont UiFont(int pixelSize) {
  QFont font;
  // The first face of the list that the system has wins; the style hint covers a system
  // that has none of them.
  font.setFamilies(QStringList{"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  return font;
}

QFont UiSerifFont(int pixelSize) {
  QFont font;
  font.setFamilies(QStringList{"Times New Roman", "Liberation Serif", "DejaVu Serif"});
  font.setStyleHint(QFont::Serif);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace gw
