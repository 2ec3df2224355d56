// Makes the README's picture of the main window: a picture of our own drawing, loaded and
// converted with Colour on, the window grabbed as it is painted.
//
//   gui_screenshot OUT.png [OPTIONS.png ABOUT.png]   (the other two windows as well)
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <cstdio>

#include "app/Forms.h"
#include "app/MainForm.h"
#include "options/OptionsForm.h"

namespace {

// A sunset over hills and a lake: broad areas of colour with soft edges.
QImage DrawScene() {
  QImage scene(240, 160, QImage::Format_RGB32);
  QPainter p(&scene);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 100);
  sky.setColorAt(0, QColor(30, 40, 110));
  sky.setColorAt(0.55, QColor(200, 90, 120));
  sky.setColorAt(1, QColor(250, 190, 90));
  p.fillRect(scene.rect(), sky);
  QRadialGradient sun(150, 82, 30);
  sun.setColorAt(0, QColor(255, 250, 210));
  sun.setColorAt(0.5, QColor(255, 220, 120));
  sun.setColorAt(1, QColor(255, 200, 100, 0));
  p.setBrush(sun);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(150, 82), 30, 30);
  QPainterPath far;
  far.moveTo(0, 95);
  far.cubicTo(60, 60, 110, 100, 170, 80);
  far.cubicTo(200, 72, 220, 85, 240, 78);
  far.lineTo(240, 110);
  far.lineTo(0, 110);
  p.fillPath(far, QColor(70, 60, 110));
  QPainterPath near;
  near.moveTo(0, 112);
  near.cubicTo(50, 90, 90, 120, 140, 106);
  near.cubicTo(180, 96, 210, 112, 240, 104);
  near.lineTo(240, 160);
  near.lineTo(0, 160);
  QLinearGradient grass(0, 95, 0, 160);
  grass.setColorAt(0, QColor(60, 120, 50));
  grass.setColorAt(1, QColor(20, 50, 25));
  p.fillPath(near, grass);
  QLinearGradient lake(0, 125, 0, 160);
  lake.setColorAt(0, QColor(240, 170, 110));
  lake.setColorAt(1, QColor(40, 60, 120));
  p.setBrush(lake);
  p.drawEllipse(QRectF(95, 122, 120, 30));
  return scene;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_screenshot OUT.png\n");
    return 2;
  }
  QTemporaryDir dir;
  const QString picture = dir.filePath("sunset.bmp");
  if (!DrawScene().save(picture, "BMP")) return 1;

  const gw::TForms forms;
  gw::MainForm->resize(1100, 640);
  for (int i = 0; i < 10; ++i) app.processEvents();
  gw::MainForm->LoadPicture(picture);
  // About the picture's proportions in character cells 8 pixels wide and 11 high.
  gw::OptionsForm->SpinEdit1->SetValue(28);
  gw::OptionsForm->SpinEdit2->SetValue(20);
  gw::OptionsForm->CheckBox1->setChecked(true);
  gw::MainForm->ConvertButton->click();
  for (int i = 0; i < 10; ++i) app.processEvents();
  bool saved = gw::MainForm->grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
  if (argc >= 4) {
    gw::MainForm->Options1->trigger();
    gw::MainForm->About1->trigger();
    for (int i = 0; i < 10; ++i) app.processEvents();
    saved = gw::OptionsForm->grab().save(QString::fromLocal8Bit(argv[2]), "PNG") &&
            gw::AboutBox->grab().save(QString::fromLocal8Bit(argv[3]), "PNG") && saved;
  }
  return saved ? 0 : 1;
}
