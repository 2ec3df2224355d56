// The desktop program's whole road for one picture: load it through the main window, then
// press Convert with Colour on and every option at its default (no shrinking), and time
// the press to the text pane's first paint. Prints the times and the process's peak memory.
// Then the window as a studio: with Live Update on at 10 % x 5 %, twenty option changes, each
// timed from the change to the new art painted (median, and the peak memory through them); the
// File menu opened during a coloured conversion of the whole picture; and how long a run takes
// to stop once asked (median of several).
//
//   gui_bench PHOTO          (bench/gui runs it on the 6028 x 3391 photo and compares)
//   gui_bench PHOTO studio   the studio figures alone, in a process of their own
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/ArtRun.h"
#include "app/Forms.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/ScrollBox.h"

namespace {

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// Processor time of the whole process (every thread), user and system.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Runs the event loop until the main window has no conversion going.
void WaitForArt(QApplication& app) {
  while (gw::MainForm->Converting()) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Load, then twenty live changes at 10 % x 5 % (the peak memory is taken after them), then
// the File menu during conversions and runs stopped.
int Studio(QApplication& app, const char* photo) {
  const gw::TForms forms;
  for (int i = 0; i < 10; ++i) app.processEvents();
  QElapsedTimer t;
  gw::MainForm->LoadPicture(QString::fromLocal8Bit(photo));
  gw::OptionsForm->CheckBox1->setChecked(true);

  // Live Update at 10 % x 5 %: each change of the contrast to the new art painted.
  gw::OptionsForm->SpinEdit1->SetValue(10);
  gw::OptionsForm->SpinEdit2->SetValue(5);
  gw::MainForm->LiveUpdate1->trigger();
  WaitForArt(app);
  const auto liveChanges = [&](int first) {
    std::vector<double> times;
    for (int i = first; i < first + 20; ++i) {
      bool ended = false;
      const auto connection = QObject::connect(gw::MainForm, &gw::TMainForm::ConversionEnded, [&] { ended = true; });
      t.restart();
      gw::OptionsForm->SpinEdit3->SetValue(i);
      while (!ended) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
      gw::MainForm->RichEdit1->viewport()->repaint();
      times.push_back(Seconds(t) * 1000);
      QObject::disconnect(connection);
    }
    return times;
  };
  const std::vector<double> live = liveChanges(1);
  // The same with Shape ticked: the first change samples the picture's blocks, the rest start
  // from the kept cells.
  gw::OptionsForm->shapeBox->setChecked(true);
  WaitForArt(app);
  const std::vector<double> liveShape = liveChanges(21);
  gw::OptionsForm->shapeBox->setChecked(false);
  WaitForArt(app);

  const double livePeak = PeakMiB();

  // The File menu, opened while a coloured conversion of the whole picture runs.
  std::vector<double> menu;
  for (int i = 0; i < 5; ++i) {
    gw::MainForm->ConvertButton->click();
    QThread::msleep(150);
    t.restart();
    gw::MainForm->File1->popup(gw::MainForm->mapToGlobal(QPoint(10, 10)));
    app.processEvents();
    gw::MainForm->File1->repaint();
    menu.push_back(Seconds(t) * 1000);
    gw::MainForm->File1->hide();
    WaitForArt(app);
  }

  // A run asked to stop, from the request to its thread's end.
  std::vector<double> stop;
  gw::Settings coloured;
  coloured.colour = true;
  for (int i = 0; i < 7; ++i) {
    gw::RunRequest request{
        coloured, [font = gw::MainForm->SharedFont()]() -> const gw::GlyphRasteriser& { return *font; }, gw::Random(i)};
    gw::ArtRun run(i, gw::MainForm->SharedPicture(), std::move(request), gw::Parallelism::OfMachine(), nullptr);
    QThread::msleep(100 + 30 * i);
    t.restart();
    run.RequestStop();
    run.Join();
    stop.push_back(Seconds(t) * 1000);
  }

  std::printf("  File menu during a run   %8.1f ms (median of %zu)\n", Median(menu), menu.size());
  std::printf("  stopping a run           %8.1f ms (median of %zu, most %.1f)\n", Median(stop), stop.size(),
              *std::max_element(stop.begin(), stop.end()));
  std::printf("  Live Update 10 %% x 5 %%   %8.1f ms (median of %zu, change to paint)\n", Median(live), live.size());
  std::printf("  Live Update, Shape        %8.1f ms (median of %zu, change to paint)\n", Median(liveShape),
              liveShape.size());
  std::printf("  peak memory through the live changes %.1f MiB\n", livePeak);
  std::printf("menu_ms %.3f\nstop_ms %.3f\nlive_ms %.3f\nlive_shape_ms %.3f\nlive_peak_mib %.1f\n", Median(menu),
              Median(stop), Median(live), Median(liveShape), livePeak);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::printf("gui_bench: no picture given; bench/gui runs it on the 6028 x 3391 photo\n");
    return 0;
  }
  if (argc > 2 && std::string(argv[2]) == "studio") return Studio(app, argv[1]);
  const gw::TForms forms;
  for (int i = 0; i < 10; ++i) app.processEvents();

  QElapsedTimer t;
  double cpu = CpuSeconds();
  t.start();
  gw::MainForm->LoadPicture(QString::fromLocal8Bit(argv[1]));
  app.processEvents();
  gw::MainForm->ScrollBox1->viewport()->repaint();
  const double loaded = Seconds(t);
  const double loadedCpu = CpuSeconds() - cpu;
  const double peakLoaded = PeakMiB();

  gw::OptionsForm->CheckBox1->setChecked(true);
  cpu = CpuSeconds();
  t.restart();
  gw::MainForm->ConvertButton->click();
  WaitForArt(app);
  app.processEvents();
  gw::MainForm->RichEdit1->viewport()->repaint();
  const double painted = Seconds(t);
  const double paintedCpu = CpuSeconds() - cpu;

  const gw::TPicture& picture = gw::MainForm->Picture();
  std::printf("gui_bench: %d x %d, Colour on, 100 %%\n", picture.Width(), picture.Height());
  std::printf("  load picture             %8.3f s, %.3f s CPU   (peak so far %.1f MiB)\n", loaded, loadedCpu,
              peakLoaded);
  std::printf("  Convert to first paint   %8.3f s, %.3f s CPU\n", painted, paintedCpu);
  std::printf("  peak memory              %8.1f MiB\n", PeakMiB());
  std::printf("seconds %.6f\ncpu_seconds %.6f\nload_seconds %.6f\nload_cpu_seconds %.6f\npeak_mib %.1f\n", painted,
              paintedCpu, loaded, loadedCpu, PeakMiB());
  return 0;
}
