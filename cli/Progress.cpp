#include "cli/Progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>

namespace gw::cli {

namespace {

// Often enough to look alive, seldom enough to cost nothing beside the run.
constexpr std::chrono::milliseconds kRedraw{100};

// Back to the line's start, and clear to its end.
constexpr std::string_view kEraseLine = "\r\033[K";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;  // a closed terminal: nothing more to show
    bytes.remove_prefix(std::size_t(n));
  }
}

int ColumnsOf(int fd) {
  winsize size{};
  return ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

// "[=========>          ]  45%", one column short of the terminal's width: a line that
// filled it would wrap on some terminals, and the next redraw would then start a line too low.
std::string BarText(int done, int total, int columns) {
  const int percent = total > 0 ? std::clamp(int(std::int64_t(done) * 100 / total), 0, 100) : 0;
  const int inner = std::clamp(columns - 1 - 7, 0, 50);
  const int filled = inner * percent / 100;
  std::string text = "[";
  text.append(std::size_t(filled), '=');
  if (filled < inner) {
    text += '>';
    text.append(std::size_t(inner - filled - 1), ' ');
  }
  std::string number = std::to_string(percent);
  text += "] " + std::string(3 - number.size(), ' ') + number + '%';
  return inner > 0 ? text : number + '%';
}

}  // namespace

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void ProgressBar::Start(std::chrono::milliseconds delay) {
  if (delay.count() <= 0) {
    const std::lock_guard lock(mutex_);
    Draw();
  }
  watcher_.emplace([this, delay] { Watch(delay); }, true, AsidePart::NoThread::kLeaveToCaller);
}

ProgressBar::~ProgressBar() {
  Erase();
  if (watcher_) watcher_->Join();
}

void ProgressBar::Erase() {
  const std::lock_guard lock(mutex_);
  if (!shown_.empty()) WriteAll(fd_, kEraseLine);
  shown_.clear();
  finished_ = true;
  wake_.notify_all();
}

void ProgressBar::Interject(std::string_view line) {
  const std::lock_guard lock(mutex_);
  if (!shown_.empty()) WriteAll(fd_, kEraseLine);
  shown_.clear();
  WriteAll(fd_, line);
}

void ProgressBar::Draw() {
  if (finished_) return;
  const std::string text = BarText(control_.LinesDone(), control_.LinesTotal(), ColumnsOf(fd_));
  if (text == shown_) return;
  WriteAll(fd_, "\r" + text);
  shown_ = text;
}

void ProgressBar::Watch(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  if (wake_.wait_for(lock, delay, [this] { return finished_; })) return;
  for (;;) {
    Draw();
    if (wake_.wait_for(lock, kRedraw, [this] { return finished_; })) return;
  }
}

LinesOverBar::LinesOverBar(std::ostream& stream, ProgressBar& bar)
    : stream_(stream), bar_(bar), before_(stream.rdbuf(this)) {}

LinesOverBar::~LinesOverBar() {
  if (!pending_.empty()) bar_.Interject(pending_);
  stream_.rdbuf(before_);
}

LinesOverBar::int_type LinesOverBar::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize LinesOverBar::xsputn(const char* s, std::streamsize n) {
  const std::lock_guard lock(mutex_);
  pending_.append(s, std::size_t(n));
  if (const auto end = pending_.rfind('\n'); end != std::string::npos) {
    bar_.Interject(std::string_view(pending_).substr(0, end + 1));
    pending_.erase(0, end + 1);
  }
  return n;
}

// The error stream flushes after every insertion: a part of a line waits for the rest, so that
// no redraw of the bar lands within it.
int LinesOverBar::sync() { return 0; }

}  // namespace gw::cli
