// The desktop program's whole road for one picture: load it through the main window, then
// press Convert with Colour on and every option at its default (no shrinking), and time
// the press to the text pane's first paint. Prints the times and the process's peak memory.
//
//   gui_bench PHOTO      (bench/gui runs it on the 6028 x 3391 photo and compares)
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <cstdio>

#include "app/Forms.h"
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

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::printf("gui_bench: no picture given; bench/gui runs it on the 6028 x 3391 photo\n");
    return 0;
  }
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
