// The window monkey: the program's real windows on the X server it is given, driven for a
// given time by random input from a seed, until something breaks or the time is up.
//
//   glyphweave_monkey --seconds N [--seed S] [--log FILE] [--corpus DIR] [PICTURE_FOLDER...]
//
// It prints the seed first: the same seed gives the same actions, as far as the window system
// answers alike. A finding is a crash or sanitizer report, an event loop that hangs for 10 s,
// or a message box with a text that is not one of the program's. The process that drives the
// windows may write only inside a scratch folder (see Sandbox.h); this one, its parent, makes
// the folder, waits, reports how the run ended and removes the folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/Corpus.h"
#include "ActionLog.h"
#include "Dice.h"
#include "Driver.h"
#include "Pictures.h"
#include "Sandbox.h"
#include "Verdicts.h"
#include "Watchdog.h"
#include "app/Forms.h"
#include "app/GlyphweaveIcon.xpm"
#include "widgets/Application.h"

#if defined(__SANITIZE_ADDRESS__)
// A hang is ended by SIGABRT sent to the stuck thread: the sanitizer then shows where it was.
extern "C" const char* __asan_default_options() { return "handle_abort=1"; }
#endif

namespace {

namespace fs = std::filesystem;
using gw::monkey::ActionLog;
using gw::monkey::Dice;

struct Settings {
  long seconds = -1;
  std::uint64_t seed = 0;
  bool seeded = false;
  std::string log;
  std::optional<std::string> corpus;
  std::vector<std::string> folders;
};

std::optional<Settings> Parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seconds" && hasValue) {
      s.seconds = std::atol(argv[++i]);
    } else if (arg == "--seed" && hasValue) {
      s.seed = std::strtoull(argv[++i], nullptr, 10);
      s.seeded = true;
    } else if (arg == "--log" && hasValue) {
      s.log = argv[++i];
    } else if (arg == "--corpus" && hasValue) {
      s.corpus = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      s.folders.push_back(arg);
    } else {
      return std::nullopt;
    }
  }
  if (s.seconds < 0) return std::nullopt;
  return s;
}

struct Scratch {
  std::string root, out, locked, pictures, home, runtime;
};

std::optional<Scratch> MakeScratch() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/glyphweave-monkey-XXXXXX";
  if (!mkdtemp(pattern.data())) return std::nullopt;
  Scratch s{pattern,           pattern + "/out",    pattern + "/locked", pattern + "/pictures",
            pattern + "/home", pattern + "/runtime"};
  for (const std::string* folder : {&s.out, &s.locked, &s.pictures, &s.home, &s.runtime})
    if (mkdir(folder->c_str(), 0700) != 0) return std::nullopt;
  std::ofstream(s.locked + "/existing.txt") << "kept as it is\r\n";
  return s;
}

int Drive(const Settings& settings, Dice& dice, ActionLog& log, const Scratch& scratch,
          const std::vector<std::string>& pictures) {
  gw::monkey::KeepLibraryMessages(log);
  int argc = 1;
  char name[] = "glyphweave_monkey";
  char* argv[] = {name, nullptr};
  // As the program starts itself.
  gw::TApplication application(argc, argv);
  QApplication::setApplicationName("Glyphweave");
  QApplication::setWindowIcon(QIcon(QPixmap(kGlyphweaveIcon)));
  QApplication::setQuitOnLastWindowClosed(false);

  gw::monkey::BoxWatcher boxes(log, settings.seed);
  application.installEventFilter(&boxes);
  gw::monkey::Watchdog watchdog(std::chrono::seconds(10), [&](std::chrono::milliseconds silent) {
    log.Note("HANG");
    gw::monkey::ReportFinding("the event loop has not run for " + std::to_string(silent.count()) + " ms (a hang)",
                              settings.seed, log);
  });
  QTimer heartbeat;
  heartbeat.callOnTimeout([&] { watchdog.Beat(); });
  heartbeat.start(100);

  std::vector<QString> pool;
  for (const std::string& p : pictures) pool.push_back(QFile::decodeName(QByteArray::fromStdString(p)));
  gw::monkey::Driver driver(dice, log, pool,
                            {QFile::decodeName(scratch.out.c_str()), QFile::decodeName(scratch.locked.c_str()),
                             QFile::decodeName(scratch.pictures.c_str())},
                            std::chrono::seconds(settings.seconds));
  driver.Start();
  int sets = 0;
  const auto started = std::chrono::steady_clock::now();
  while (!driver.Done()) {
    // Closing the main window ends the program: the monkey starts it again, as a user would.
    std::optional<gw::TForms> forms;
    try {
      forms.emplace();
    } catch (const std::exception& e) {
      gw::monkey::ReportFinding(std::string("the windows cannot be made: ") + e.what(), settings.seed, log);
      return 1;
    }
    ++sets;
    driver.Observe();
    watchdog.Beat();
    QApplication::exec();
    watchdog.Pause();
    forms.reset();
    if (!driver.Done()) log.Note("the program ended: starting it again");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("monkey: %ld actions in %.0f s, %d start%s of the program\n", log.Actions(), seconds, sets,
              sets == 1 ? "" : "s");
  std::string line = "monkey: commands run:";
  for (const auto& [command, n] : driver.Counts()) line += " " + command + " " + std::to_string(n) + ",";
  std::printf("%s\n", line.c_str());
  for (const auto& [kind, n] : boxes.Shown()) std::printf("monkey: box shown %ld times: %s\n", n, kind.c_str());
  for (const auto& [text, n] : gw::monkey::LibraryMessages())
    std::printf("monkey: library message %ld times: %s\n", n, text.c_str());
  std::printf("monkey: %d finding%s\n", boxes.Findings(), boxes.Findings() == 1 ? "" : "s");
  std::fflush(stdout);
  return boxes.Findings() == 0 ? 0 : 1;
}

// The driving process: confined, in its scratch folder, with a home of its own.
int Child(const Settings& settings, Dice& dice, ActionLog& log, const Scratch& scratch,
          const std::vector<std::string>& pictures) {
  setenv("HOME", scratch.home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch.home + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (scratch.home + "/cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (scratch.home + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", scratch.runtime.c_str(), 1);
  setenv("TMPDIR", scratch.home.c_str(), 1);
  // The about window's link opens no browser: the desktop's "open" runs a program that does
  // nothing.
  setenv("DEFAULT_BROWSER", "true", 1);
  setenv("BROWSER", "true", 1);
  if (chdir(scratch.out.c_str()) != 0) return 2;
  const std::string confined = gw::monkey::ConfineWrites({scratch.out, scratch.home, scratch.runtime});
  if (!confined.empty()) {
    std::printf("monkey: cannot sandbox the run (%s)\n", confined.c_str());
    return 2;
  }
  return Drive(settings, dice, log, scratch, pictures);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Settings> settings = Parse(argc, argv);
  if (!settings) {
    std::fprintf(stderr, "usage: %s --seconds N [--seed S] [--log FILE] [--corpus DIR] [PICTURE_FOLDER...]\n", argv[0]);
    return 2;
  }
  if (!settings->seeded) settings->seed = std::random_device()();
  std::printf("monkey: seed %llu\n", static_cast<unsigned long long>(settings->seed));
  std::fflush(stdout);

  // The driving process works in its scratch folder: every path it is given is made absolute.
  std::vector<std::string> folders;
  for (const std::string& folder : settings->folders) {
    if (!fs::is_directory(folder)) {
      std::printf("monkey: no folder %s\n", folder.c_str());
      return 2;
    }
    folders.push_back(fs::absolute(folder).lexically_normal().string());
  }
  if (settings->corpus) {
    if (fs::is_directory(*settings->corpus)) {
      folders.push_back(fs::absolute(*settings->corpus).lexically_normal().string());
    } else if (gw::test::CorpusRequired()) {
      std::printf("monkey: FAILED: the shared test corpus is not at %s\n", settings->corpus->c_str());
      return 1;
    } else {
      std::printf("monkey: the shared test corpus is not at %s: going on without its pictures\n",
                  settings->corpus->c_str());
    }
  }
  const std::optional<Scratch> scratch = MakeScratch();
  if (!scratch) {
    std::printf("monkey: cannot make a scratch folder: %s\n", std::strerror(errno));
    return 2;
  }
  Dice dice(settings->seed);
  std::vector<std::string> pictures = gw::monkey::FilesUnder(folders);
  const std::vector<std::string> madeUp = gw::monkey::MakeUpPictures(scratch->pictures, pictures, dice);
  pictures.insert(pictures.end(), madeUp.begin(), madeUp.end());

  int logFile = -1;
  if (!settings->log.empty()) {
    logFile = open(settings->log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFile < 0) {
      std::printf("monkey: cannot write %s: %s\n", settings->log.c_str(), std::strerror(errno));
      return 2;
    }
  }
  ActionLog log(logFile);
  log.Note("seed " + std::to_string(settings->seed) + "; " + std::to_string(pictures.size()) + " pictures, " +
           std::to_string(madeUp.size()) + " of them made up");
  for (const std::string& p : madeUp) log.Note("made up: " + p);

  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) std::exit(Child(*settings, dice, log, *scratch, pictures));
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ignored;
  fs::remove_all(scratch->root, ignored);
  const unsigned long long seed = settings->seed;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
  if (WIFSIGNALED(status)) {
    std::printf("monkey: FINDING (seed %llu): the program ended by signal %d (%s)\n", seed, WTERMSIG(status),
                strsignal(WTERMSIG(status)));
  } else if (code != 0 && code != 2) {
    std::printf("monkey: seed %llu: the run ended with status %d (a finding above, or a sanitizer's report)\n", seed,
                code);
  }
  if (code != 0 && !settings->log.empty()) {
    // A crash prints no actions of its own: the log has them.
    std::ifstream in(settings->log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const std::size_t from = lines.size() > 25 ? lines.size() - 25 : 0;
    std::printf("monkey: the end of %s:\n", settings->log.c_str());
    for (std::size_t i = from; i < lines.size(); ++i) std::printf("monkey:   %s\n", lines[i].c_str());
  }
  return code;
}
