// Fills the text pane with a whole 100 % conversion of a 6028 x 3391 photo (20.4 million
// coloured characters) through the conversion's interface, and prints how long it takes to
// the first paint, what it costs in memory, how long a screenful takes after scrolling, at
// 100 % and at every zoom step down to the whole art in view, what Select All + Copy costs,
// and what taking back an edit of the whole art costs.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/TextPane.h"
#include "export/ModelArt.h"
#include "platform/GlyphRasteriser.h"
#include "text/ArtSink.h"

namespace {

// A figure of /proc/self/status in KiB: VmRSS, resident memory now, or VmHWM, its peak since
// it was last reset.
long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == field + ":") {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

long RssKiB() { return StatusKiB("VmRSS"); }

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// This thread's processor time: on a shared machine it tells the pane's own cost from waiting.
double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display the figures come from Qt's off-screen platform, which paints the same way.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr int kWidth = 6028, kHeight = 3391;
  const std::string chars =
      "@#MW&%B8$QNHKROD0GAEUm9bdpq6XkhPwZ54aY2SFVTgeJCsLjfunyzIxotv13ci7r)(l|][}{?!/\\*=+<>;:\"^,'~-_. ";

  gw::GlyphRasteriser font;
  gw::TextPane pane(font);
  pane.resize(1200, 800);
  pane.show();
  for (int i = 0; i < 20; ++i) app.processEvents();
  pane.viewport()->repaint();

  // The lines are made beforehand, so that only the pane's own work is timed.
  constexpr int kDistinctLines = 61;
  std::vector<std::string> lines(kDistinctLines, std::string(kWidth, ' '));
  std::uint64_t seed = 88172645463325252ull;
  for (std::string& line : lines)
    for (char& c : line) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      c = chars[seed % chars.size()];
    }
  const long before = RssKiB();

  gw::TextPane& view = pane;
  QElapsedTimer t;
  const double cpuStart = CpuMs();
  t.start();
  // As a coloured conversion fills it: the lines without colours first, for the figure of
  // appending alone, then the same with each line's colours, into the art the pane shows.
  {
    gw::TextModel plain;
    gw::ArtSink sink(plain);
    sink.Begin(kWidth, kHeight, false);
    for (int y = 0; y < kHeight; ++y) sink.Line(lines[std::size_t(y % kDistinctLines)], nullptr);
  }
  const double appended = Ms(t);
  t.restart();
  gw::TextModel art;
  {
    gw::ArtSink sink(art);
    std::vector<gw::TColor> colours(kWidth);
    sink.Begin(kWidth, kHeight, true);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x)
        colours[std::size_t(x)] = gw::MakeColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y));
      sink.Line(lines[std::size_t(y % kDistinctLines)], colours.data());
    }
    sink.End();
  }
  view.ShowArt(art);
  const double coloured = Ms(t);
  app.processEvents();
  pane.viewport()->repaint();
  const double painted = Ms(t);
  const double paintedCpu = CpuMs() - cpuStart;
  const long after = RssKiB();
  const double chars20m = double(kWidth) * kHeight;

  std::printf("pane_bench: %d x %d = %.1f M coloured characters\n", kWidth, kHeight, chars20m / 1e6);
  std::printf("  append plain lines    %8.1f ms\n", appended);
  std::printf("  coloured art, shown   %8.1f ms\n", coloured);
  std::printf("  art to first paint    %8.1f ms   (target <= 500; %.1f ms of processor time, plain lines included)\n",
              painted, paintedCpu);
  std::printf("  memory above empty    %8.2f bytes per character   (target <= 6; %ld MiB)\n",
              double(after - before) * 1024.0 / chars20m, (after - before) / 1024);

  // Scrolling: to the top, to the end, and page by page through the middle.
  QScrollBar* v = pane.verticalScrollBar();
  QScrollBar* h = pane.horizontalScrollBar();
  auto paintAt = [&](int row, int x) {
    QElapsedTimer s;
    s.start();
    v->setValue(row);
    h->setValue(x);
    pane.viewport()->repaint();
    return Ms(s);
  };
  paintAt(0, 0);
  const double toEnd = paintAt(v->maximum(), h->maximum());
  double worst = 0, total = 0;
  constexpr int kPages = 50;
  for (int i = 0; i < kPages; ++i) {
    const double ms = paintAt(kHeight / 3 + i * v->pageStep(), (i * 997) % (h->maximum() + 1));
    worst = std::max(worst, ms);
    total += ms;
  }
  std::printf("  scroll to end + paint %8.2f ms   (target <= 20)\n", toEnd);
  std::printf("  page down + paint     %8.2f ms mean, %.2f ms worst over %d pages\n", total / kPages, worst, kPages);

  // A whole viewport repainted at a zoom, at places spread over the text.
  auto zoomedPaints = [&](double zoom, const char* label, const char* target) {
    pane.SetZoom(zoom, {});
    double worstZoomed = 0, sum = 0, cpu = 0;
    constexpr int kPaints = 30;
    for (int i = 0; i < kPaints; ++i) {
      const double cpuBefore = CpuMs();
      const double ms = paintAt(i * (v->maximum() / kPaints), (i * 7919) % (h->maximum() + 1));
      cpu += CpuMs() - cpuBefore;
      worstZoomed = std::max(worstZoomed, ms);
      sum += ms;
    }
    std::printf("  repaint at %-11s %8.2f ms mean, %.2f ms worst over %d, %.2f ms of processor time   (target <= %s)\n",
                label, sum / kPaints, worstZoomed, kPaints, cpu / kPaints, target);
  };
  // The first paint far out reduces the art once; every later one draws from that.
  {
    pane.SetZoom(pane.MinZoom(), {});
    QElapsedTimer s;
    s.start();
    pane.viewport()->repaint();
    std::printf("  first paint at least  %8.2f ms   (the art reduced once, after a change)\n", Ms(s));
  }
  // Every step of Ctrl+plus and Ctrl+minus, from 400 % down to the least, where the whole
  // art is in view.
  for (double zoom = 4.0; zoom > pane.MinZoom() * 1.0001; zoom /= std::sqrt(2.0)) {
    char label[32];
    std::snprintf(label, sizeof label, "%.1f %%", zoom * 100);
    zoomedPaints(zoom, label, "30");
  }
  char least[32];
  std::snprintf(least, sizeof least, "least %.1f %%", pane.MinZoom() * 100);
  zoomedPaints(pane.MinZoom(), least, "30");
  pane.SetZoom(1.0, {});

  // Select All and Copy, then the plain text taken as a program pasting it would: Copy itself
  // makes nothing, the text is built once when asked. The peak of resident memory is reset
  // first, so that it tells what the copy itself took.
  pane.SelectAll();
  app.processEvents();
  std::ofstream("/proc/self/clear_refs") << "5";
  const long beforeCopy = RssKiB();
  t.restart();
  const double copyCpu = CpuMs();
  pane.CopySelection();
  app.processEvents();
  const QByteArray plain = QGuiApplication::clipboard()->mimeData()->data("text/plain");
  const double copied = Ms(t);
  const double copiedCpu = CpuMs() - copyCpu;
  const long afterCopy = RssKiB();
  const long peakCopy = StatusKiB("VmHWM");
  const double plainKiB = double(plain.size()) / 1024;
  std::printf("  select all + copy     %8.1f ms   (target <= 500; %.1f ms of processor time)\n", copied, copiedCpu);
  std::printf(
      "  memory of the copy    %8.2f x the plain text held, %.2f x at the peak   (target <= 3; %.1f MiB of text)\n",
      double(afterCopy - beforeCopy) / plainKiB, double(peakCopy - beforeCopy) / plainKiB, plainKiB / 1024);
  {
    gw::TextPane other(font);
    t.restart();
    other.Paste();
    const double pasted = Ms(t);
    std::uint64_t a = 1469598103934665603ull, b = a;
    struct Hash : gw::ByteOutput {
      std::uint64_t& h;
      explicit Hash(std::uint64_t& into) : h(into) {}
      void Write(const char* data, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) h = (h ^ std::uint8_t(data[i])) * 1099511628211ull;
      }
    };
    Hash hashA(a), hashB(b);
    gw::WriteText(pane.Model(), hashA);
    gw::WriteText(other.Model(), hashB);
    std::printf("  paste of the copy     %8.1f ms   (%s: %lld of %lld positions)\n", pasted,
                a == b ? "every character" : "TEXT DIFFERS", static_cast<long long>(other.Model().Length()),
                static_cast<long long>(pane.Model().Length()));
  }

  // Select All and a key over the whole coloured art, then Ctrl+Z: the art comes back whole.
  {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long beforeEdit = RssKiB();
    pane.SelectAll();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    t.restart();
    QApplication::sendEvent(&pane, &key);
    const double typed = Ms(t);
    t.restart();
    pane.Undo();
    app.processEvents();
    pane.viewport()->repaint();
    const double undone = Ms(t);
    const long peak = StatusKiB("VmHWM");
    std::printf("  select all, key, undo %8.1f ms + %.1f ms   (%ld MiB at the peak above before)\n", typed, undone,
                (peak - beforeEdit) / 1024);
  }

  // The same colouring one selection at a time, as a text view without direct colouring gets it.
  t.restart();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      view.SelectCharacter(std::int64_t(kWidth + 2) * y + x);
      view.SetSelectionColour(gw::MakeColor(std::uint8_t(y), std::uint8_t(x), 7));
    }
  app.processEvents();
  pane.viewport()->repaint();
  std::printf("  colour by selection   %8.1f ms (20.4 M select + colour calls, then paint)\n", Ms(t));
  return 0;
}
