#include "Verdicts.h"

#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <cstdio>

#include "MessageCheck.h"
#include "widgets/ErrorBox.h"

namespace gw::monkey {

void ReportFinding(const std::string& what, std::uint64_t seed, const ActionLog& log) {
  std::printf("monkey: FINDING (seed %llu): %s\nmonkey: the last actions before it:\n",
              static_cast<unsigned long long>(seed), what.c_str());
  for (const std::string& line : log.Last()) std::printf("monkey:   %s\n", line.c_str());
  std::fflush(stdout);
}

namespace {

bool InFileDialog(const QWidget* widget) {
  for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<const QFileDialog*>(w)) return true;
  return false;
}

}  // namespace

bool BoxWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show) return false;
  auto* box = qobject_cast<QMessageBox*>(watched);
  if (!box) return false;
  const std::string text = box->text().toStdString();
  // The file dialog asks its own questions (deleting a file from its list, say): they are the
  // toolkit's, in its words, and not the program's to check.
  if (InFileDialog(box)) {
    log_.Note("the file dialog's own box: \"" + text + "\"");
    ++shown_["(the file dialog's own) " + text.substr(0, text.find('\''))];
    return false;
  }
  log_.Note("box: \"" + text + "\"");
  ++shown_[text.substr(0, text.find('"'))];
  std::string fault;
  const bool question = IsProgramQuestion(text);
  if (!question && !IsProgramMessage(text))
    fault = "a message box shows a text that is none of the program's: \"" + text + "\"";
  if (box->windowTitle().toStdString() != kApplicationTitle)
    fault = "a message box has the title \"" + box->windowTitle().toStdString() + "\"";
  if (question && box->icon() != QMessageBox::Question)
    fault = "a question without the question icon: \"" + text + "\"";
  if (!question && box->icon() != QMessageBox::Critical)
    fault = "a message box without the error icon: \"" + text + "\"";
  if (!fault.empty()) {
    ++findings_;
    log_.Note("FINDING: " + fault);
    ReportFinding(fault, seed_, log_);
  }
  return false;
}

namespace {

ActionLog* libraryLog = nullptr;
std::mutex libraryMutex;
std::map<std::string, long> libraryMessages;

void LibraryMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
  const std::string text = message.toStdString();
  // The monkey's own pointer leaving a window in the middle of a drag: as meant.
  if (text.rfind("Mouse event at ", 0) == 0) return;
  if (libraryLog) libraryLog->Note("qt: " + text);
  // What ends the process is said where everyone sees it.
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.c_str());
  std::lock_guard<std::mutex> lock(libraryMutex);
  // Many differ only in a number or a path: counted by their first words.
  ++libraryMessages[text.substr(0, 60)];
}

}  // namespace

void KeepLibraryMessages(ActionLog& log) {
  libraryLog = &log;
  qInstallMessageHandler(LibraryMessage);
}

std::map<std::string, long> LibraryMessages() {
  std::lock_guard<std::mutex> lock(libraryMutex);
  return libraryMessages;
}

}  // namespace gw::monkey
