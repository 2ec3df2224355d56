// Makes the README's picture of the main window: a picture of our own drawing, loaded and
// converted with Colour on, the text pane zoomed out until the whole art shows, the window
// grabbed from the screen with its frame when a window manager gives it one (bench/screenshot
// runs it under one).
//
//   gui_screenshot OUT.png [OPTIONS.png ABOUT.png]   (the other two windows as well)
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"

namespace {

// A sunset over hills and a lake: broad areas of colour with soft edges.
QImage DrawScene() {
  QImage scene(360, 240, QImage::Format_RGB32);
  QPainter p(&scene);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(1.5, 1.5);
  QLinearGradient sky(0, 0, 0, 100);
  sky.setColorAt(0, QColor(30, 40, 110));
  sky.setColorAt(0.55, QColor(200, 90, 120));
  sky.setColorAt(1, QColor(250, 190, 90));
  p.fillRect(QRect(0, 0, 240, 160), sky);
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

void Wait(QApplication& app, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) app.processEvents(QEventLoop::AllEvents, 20);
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
  gw::MainForm->move(60, 40);  // the whole of the larger window on the screen
  for (int i = 0; i < 10; ++i) app.processEvents();
  gw::MainForm->LoadPicture(picture);
  // A character per pixel across, and rows in the proportion of the cells, 8 pixels wide and
  // 14 high, so that the art keeps the picture's shape.
  gw::OptionsForm->SpinEdit1->SetValue(100);
  gw::OptionsForm->SpinEdit2->SetValue(57);
  gw::OptionsForm->CheckBox1->setChecked(true);
  gw::MainForm->ConvertButton->click();
  while (gw::MainForm->Converting()) app.processEvents(QEventLoop::WaitForMoreEvents, 10);
  Wait(app, 300);
  gw::TextPane* pane = gw::MainForm->RichEdit1;
  pane->verticalScrollBar()->setValue(0);
  pane->horizontalScrollBar()->setValue(0);
  const std::int64_t lines = pane->Model().LineCount() - 1, columns = pane->Model().WidestLine();
  while (pane->Zoom() > pane->MinZoom() &&
         !pane->viewport()->rect().contains(pane->CharacterRect(lines - 1, columns - 1)))
    pane->ZoomOut();
  gw::MainForm->ConvertButton->setFocus();
  // Until the new zoom shown in the pane has gone and the window manager has framed the window.
  Wait(app, 2000);
  const QRect frame = gw::MainForm->frameGeometry();
  const QPixmap shot = frame == gw::MainForm->geometry() ? gw::MainForm->grab()
                                                         : QGuiApplication::primaryScreen()->grabWindow(
                                                               0, frame.x(), frame.y(), frame.width(), frame.height());
  bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
  if (argc >= 4) {
    gw::MainForm->Options1->trigger();
    gw::MainForm->About1->trigger();
    for (int i = 0; i < 10; ++i) app.processEvents();
    saved = gw::OptionsForm->grab().save(QString::fromLocal8Bit(argv[2]), "PNG") &&
            gw::AboutBox->grab().save(QString::fromLocal8Bit(argv[3]), "PNG") && saved;
  }
  return saved ? 0 : 1;
}
