// Many load-and-convert cycles in one process, through the window's own commands: load a large
// JPEG or a small BMP (in turn), convert with Colour on, select all, copy, clear. What a cycle
// takes it must give back: resident memory at the end within 5 % of what it was at a checkpoint
// cycle, and no more open files or threads.
//
//   glyphweave_soak CYCLES CHECKPOINT [LARGE.jpg [SMALL.bmp [SHRINK%]]]
//
// Without pictures it makes its own (a 1600 x 1200 JPEG and a 97 x 61 BMP) in a scratch folder.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/SpinEdit.h"

#if defined(__SANITIZE_ADDRESS__)
#define GW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_ASAN 1
#endif
#endif

namespace {

struct Usage {
  long residentKb = 0;
  long files = 0;
  long threads = 0;
};

long Entries(const char* folder) {
  long n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

Usage Measure() {
  // What the allocator keeps for reuse is not growth: hand it back before reading the figure.
  malloc_trim(0);
  Usage u;
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  u.residentKb = resident * (sysconf(_SC_PAGESIZE) / 1024);
  // The iterator's own descriptor is counted each time alike.
  u.files = Entries("/proc/self/fd");
  u.threads = Entries("/proc/self/task");
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  // One heap for every thread: a run's threads that happen to overlap on a loaded machine
  // would otherwise open another arena, a step in resident memory that is the allocator's own.
  mallopt(M_ARENA_MAX, 1);
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CYCLES CHECKPOINT [LARGE.jpg [SMALL.bmp [SHRINK%%]]]\n", argv[0]);
    return 2;
  }
  const int cycles = std::atoi(argv[1]);
  const int checkpoint = std::atoi(argv[2]);
  if (checkpoint < 1 || checkpoint >= cycles) {
    std::fprintf(stderr, "soak: the checkpoint must come before the last cycle\n");
    return 2;
  }
  QTemporaryDir scratch;
  QString large = argc > 3 ? QString::fromLocal8Bit(argv[3]) : scratch.filePath("large.jpg");
  QString small = argc > 4 ? QString::fromLocal8Bit(argv[4]) : scratch.filePath("small.bmp");
  const int shrink = argc > 5 ? std::atoi(argv[5]) : 25;
  if (argc <= 3) {
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, qRgb(x * 255 / 1600, y * 255 / 1200, (x ^ y) & 255));
    if (!picture.save(large, "JPG", 90)) {
      std::printf("soak: SKIPPED: this Qt cannot write JPEG (no image format plug-in)\n");
      return 0;
    }
  }
  if (argc <= 4)
    gw::test::WriteBmp24(small, 97, 61, [](int x, int y) {
      return std::array<std::uint8_t, 3>{std::uint8_t(x * 2), std::uint8_t(y * 4), std::uint8_t(x * y)};
    });

  gw::TOptionsForm options;
  gw::TAboutBox about;
  gw::TMainForm form(options, about);
  form.show();
  options.CheckBox1->setChecked(true);
  options.SpinEdit1->SetValue(shrink);
  options.SpinEdit2->SetValue(shrink);

  Usage atCheckpoint;
  Usage atMiddle;
  const int middle = checkpoint + (cycles - checkpoint) / 2;
  for (int cycle = 1; cycle <= cycles; ++cycle) {
    const QString& picture = cycle % 2 ? large : small;
    bool failed = false;
    // A load or conversion that fails shows a box: read it, close it, and count it a failure.
    const gw::test::BoxReader box = gw::test::RunAndWait(&form, [&] {
      form.AskPictureFile = [&] { return std::optional<QString>(picture); };
      form.LoadPicture1Click();
      form.ConvertButtonClick();
    });
    if (box.shown) failed = true;
    QApplication::processEvents();
    const std::int64_t length = form.RichEdit1->Model().Length();
    form.RichEdit1->SelectAll1Click();
    form.RichEdit1->PopupMenu1Popup();
    form.RichEdit1->Copy1Click();
    form.RichEdit1->Clear();
    QApplication::processEvents();
    if (failed || length == 0) {
      std::printf("soak: FAILED: cycle %d (%s) %s\n", cycle, qPrintable(picture),
                  failed ? qPrintable("showed \"" + box.text + "\"") : "gave no text");
      return 1;
    }
    if (cycle == checkpoint || cycle == middle || cycle == cycles || cycle % 50 == 0) {
      const Usage u = Measure();
      std::printf("soak: cycle %d: resident %ld KiB, %ld open files, %ld threads\n", cycle, u.residentKb, u.files,
                  u.threads);
      std::fflush(stdout);
      if (cycle == checkpoint) atCheckpoint = u;
      if (cycle == middle) atMiddle = u;
    }
  }
  const Usage end = Measure();
  bool ok = true;
  if (end.files > atCheckpoint.files || end.threads > atCheckpoint.threads) {
    std::printf("soak: FAILED: open files %ld -> %ld, threads %ld -> %ld\n", atCheckpoint.files, end.files,
                atCheckpoint.threads, end.threads);
    ok = false;
  }
#ifdef GW_ASAN
  // The sanitizer holds freed memory in quarantine and checks for leaks itself at exit.
  std::printf("soak: resident memory not compared under AddressSanitizer\n");
#else
  // A leak grows with every cycle, in both halves of the run; a cache filled once (fonts, the
  // clipboard's first copy) is a single step in one half.
  const auto grew = [](long from, long to, int percent) { return to * 100 > from * (100 + percent); };
  if (grew(atCheckpoint.residentKb, end.residentKb, 5) && grew(atCheckpoint.residentKb, atMiddle.residentKb, 2) &&
      grew(atMiddle.residentKb, end.residentKb, 2)) {
    std::printf("soak: FAILED: resident memory grew from %ld KiB at cycle %d to %ld KiB at cycle %d\n",
                atCheckpoint.residentKb, checkpoint, end.residentKb, cycles);
    ok = false;
  }
#endif
  std::printf("soak: %s: %d cycles\n", ok ? "passed" : "FAILED", cycles);
  return ok ? 0 : 1;
}
