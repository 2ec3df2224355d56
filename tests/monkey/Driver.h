// The monkey's hands: from a timer, one random action at a time on whatever the program shows.
// A pop-up menu or a modal window, when one is open, gets the action; otherwise one of the
// windows. The timer is re-armed before each action, so that it fires inside any nested event
// loop the action starts (a file dialog, a message box) and the monkey goes on acting there.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "ActionLog.h"
#include "Dice.h"

class QMenu;
class QWidget;
class QFileDialog;

namespace gw::monkey {

// Where the monkey may leave files: `out` is writable, `locked` is not (the sandbox sees to
// it), `pictures` holds the made-up pictures.
struct Folders {
  QString out;
  QString locked;
  QString pictures;
};

class Driver : public QObject {
  Q_OBJECT

 public:
  Driver(Dice& dice, ActionLog& log, std::vector<QString> pictures, Folders folders, std::chrono::milliseconds run);

  // Arms the timer; the actions begin once the event loop runs.
  void Start();
  // The windows were made (again): count what their commands do from now on.
  void Observe();
  // The time is up and every window has been closed.
  bool Done() const { return done_; }
  // How often each command of the program ran.
  const std::map<std::string, long>& Counts() const { return counts_; }

 private:
  void Schedule(int ms);
  void Tick();
  void Act();
  void Finish(QWidget* popup, QWidget* modal);

  void OnPopup(QWidget* popup);
  void OnModal(QWidget* modal);
  void OnFileDialog(QFileDialog* dialog);
  void OnWindows();

  void OpenMenuByMouse();
  void OpenMenuByKey();
  void ClickConvert();
  void ViewCommand();
  void ZoomKey();
  void DragSplitter();
  void KeyToWindow();
  void TypeToWindow();
  void ClickSomewhere();
  void DragInPane();
  void RightClickPane();
  void FillOption();
  void HoldSpinArrow();
  void ResizeMain();
  void ChangeWindowState();
  void ActivateWindow();
  void CloseBox();
  void SetClipboard();
  void MoveWindow();
  void Wheel();
  void ReleaseHeld();
  // Leaves the left button down on `widget` at `at`, for a later action to let go of.
  void KeepHeld(QWidget* widget, QPoint at);
  // A button is down, whether or not what it was pressed on still exists.
  bool Holding() const { return heldButton_ != Qt::NoButton; }

  QString PicturePath();
  QString TextPath();
  // The window last clicked or activated, if still shown; else any shown.
  QWidget* KeyTarget();
  std::vector<QWidget*> ShownForms() const;
  void Count(const char* what);

  Dice& dice_;
  ActionLog& log_;
  std::vector<QString> pictures_;
  Folders folders_;
  std::chrono::milliseconds run_;
  std::chrono::steady_clock::time_point start_;
  // The loop level of each action under way, innermost last.
  std::vector<int> levels_;
  bool pending_ = false;
  bool finishing_ = false;
  bool done_ = false;
  int finishTicks_ = 0;
  // A mouse button pressed by one action and not yet released.
  QPointer<QWidget> held_;
  QPoint heldAt_;
  Qt::MouseButton heldButton_ = Qt::NoButton;
  std::map<std::string, long> counts_;
  // The X server's own input, for what QTest cannot send to a window (the wheel); empty when
  // the tool is missing.
  QString xdotool_;
};

}  // namespace gw::monkey
