// The monkey's findings besides crashes and sanitizer reports (which end the process): a
// message box that shows anything but one of the program's messages in the program's error
// box, and an event loop that hangs.
#pragma once

#include <QObject>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "ActionLog.h"

namespace gw::monkey {

// Prints a finding with the seed and the last actions, so that it can be replayed.
void ReportFinding(const std::string& what, std::uint64_t seed, const ActionLog& log);

// Looks at every message box as it is shown.
class BoxWatcher : public QObject {
 public:
  BoxWatcher(ActionLog& log, std::uint64_t seed) : log_(log), seed_(seed) {}
  int Findings() const { return findings_; }
  // How many boxes of each kind were shown (the text up to its first quotation mark).
  const std::map<std::string, long>& Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ActionLog& log_;
  const std::uint64_t seed_;
  int findings_ = 0;
  std::map<std::string, long> shown_;
};

// Keeps the library's own warnings out of the terminal: each goes to the log, and the distinct
// ones are counted for the summary.
void KeepLibraryMessages(ActionLog& log);
std::map<std::string, long> LibraryMessages();

}  // namespace gw::monkey
