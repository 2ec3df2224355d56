// Small helpers of the window tests: reading the error box a command shows, and writing
// pictures of a chosen size and colour.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace gw::test {

// Whether a window manager runs on the tests' display (scripts/run-tests starts one).
inline bool WindowManagerRuns() {
  static const bool runs = [] {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
  }();
  return runs;
}

// Waits until a shown window has the frame its window manager gives it, if one runs: the
// frame arrives some time after the window is on the screen.
inline bool WaitForFrame(QWidget* window) {
  return !WindowManagerRuns() ||
         QTest::qWaitFor([&] { return window->windowHandle() && !window->windowHandle()->frameMargins().isNull(); });
}

// What the error box showed while a command ran, if it showed anything.
struct BoxReader {
  bool shown = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Runs a command, reading and closing the modal message box it shows.
inline BoxReader ReadBox(const std::function<void()>& command) {
  auto box = std::make_shared<BoxReader>();
  QTimer::singleShot(0, [box] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!shown) return;
    box->shown = true;
    box->title = shown->windowTitle();
    box->text = shown->text();
    box->icon = shown->icon();
    shown->accept();
  });
  command();
  QCoreApplication::processEvents();  // a command that showed nothing leaves the reader pending
  return *box;
}

// Runs a command that starts conversions aside and waits until the window has no run going,
// reading and closing any error box shown meanwhile (a run's error comes when it ends).
template <class MainWindow>
BoxReader RunAndWait(MainWindow* form, const std::function<void()>& command, int timeoutMs = 60000) {
  auto box = std::make_shared<BoxReader>();
  QTimer poll;
  poll.setInterval(2);
  QObject::connect(&poll, &QTimer::timeout, [box] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible()) return;
    box->shown = true;
    box->title = shown->windowTitle();
    box->text = shown->text();
    box->icon = shown->icon();
    shown->accept();
  });
  poll.start();
  command();
  if (!QTest::qWaitFor([form] { return !form->Converting(); }, timeoutMs)) box->text = "<the run did not end>";
  QCoreApplication::processEvents();
  return *box;
}

// Presses Convert and waits for the art (or the error box) of its run.
template <class MainWindow>
BoxReader ConvertAndWait(MainWindow* form) {
  return RunAndWait(form, [form] { form->ConvertButton->click(); });
}

// A bottom-up 24-bit BMP file; colour(x, y) gives {red, green, blue} of each pixel.
inline void WriteBmp24(const QString& path, int width, int height,
                       const std::function<std::array<std::uint8_t, 3>(int, int)>& colour) {
  const int stride = (width * 3 + 3) & ~3;
  QByteArray data(54 + stride * height, '\0');
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, std::uint32_t(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(width));
  put32(22, std::uint32_t(height));
  data[26] = 1;
  data[28] = 24;
  for (int y = 0; y < height; ++y) {
    char* row = data.data() + 54 + (height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      const auto [r, g, b] = colour(x, y);
      row[3 * x] = char(b);
      row[3 * x + 1] = char(g);
      row[3 * x + 2] = char(r);
    }
  }
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(data);
}

}  // namespace gw::test
