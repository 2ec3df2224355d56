/*
 * Sends a running Qt program random input until a set time is up, then closes what is open and
 * ends the event loop. A chain of single-shot timers calls Tick, and Act then looks at what is on
 * screen and hands over to the handler for a held button, a pop-up, a modal window or the plain
 * windows. Ticks also arrive inside the loops that dialogs start, and levels_ tells those from
 * ticks that come in the middle of an action. Choices come from dice_, so the order of the draws
 * is part of a repeatable run.
 */
#include "Driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include "Describe.h"
#include "Input.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/SpinEdit.h"
#include "widgets/Splitter.h"

namespace gw::monkey {

// dice and log are kept as references, so both must outlive the driver. The list of pictures must
// not be empty, since PicturePath picks from it without a test. An empty result from the search
// for xdotool makes Wheel do nothing.
Driver::Driver(Dice& dice, ActionLog& log, std::vector<QString> pictures, Folders folders,
               std::chrono::milliseconds run)
    : dice_(dice),
      log_(log),
      pictures_(std::move(pictures)),
      folders_(std::move(folders)),
      run_(run),
      xdotool_(QStandardPaths::findExecutable("xdotool")) {}

void Driver::Start() {
  start_ = std::chrono::steady_clock::now();
  Schedule(1);
}

void Driver::Count(const char* what) { ++counts_[what]; }

// The forms must exist already. Counts come from the program's own signals, not from the input
// sent, so a click on a disabled button adds nothing. The connections go when the windows are
// deleted, so new windows need a new call; a second call for the same windows would count each
// command twice.
void Driver::Observe() {
  auto count = [this](const char* what) { return [this, what] { Count(what); }; };
  TMainForm* main = MainForm;
  connect(main->LoadPicture1, &QAction::triggered, this, count("Load Picture"));
  connect(main->SaveText1, &QAction::triggered, this, count("Save Text"));
  connect(main->Options1, &QAction::triggered, this, count("Options"));
  connect(main->Exit1, &QAction::triggered, this, count("Exit"));
  connect(main->About1, &QAction::triggered, this, count("About"));
  connect(main->LiveUpdate1, &QAction::triggered, this, count("Live Update"));
  connect(main->FitPicture1, &QAction::triggered, this, count("Fit Picture"));
  connect(main->Font1, &QAction::triggered, this, count("Font..."));
  connect(main->ZoomIn1, &QAction::triggered, this, count("Zoom In"));
  connect(main->ZoomOut1, &QAction::triggered, this, count("Zoom Out"));
  connect(main->ActualSize1, &QAction::triggered, this, count("Actual Size"));
  connect(main, &TMainForm::ConversionStarted, this, count("conversion started"));
  connect(main, &TMainForm::ConversionEnded, this, count("conversion ended"));
  connect(main->ConvertButton, &QPushButton::clicked, this, count("Convert"));
  connect(main->RichEdit1->SelectAll1, &QAction::triggered, this, count("Select All"));
  connect(main->RichEdit1->Copy1, &QAction::triggered, this, count("Copy"));
  connect(OptionsForm->BitBtn1, &QPushButton::clicked, this, count("Options OK"));
  connect(OptionsForm->BitBtn2, &QPushButton::clicked, this, count("Options Cancel"));
  connect(AboutBox->OKButton, &QPushButton::clicked, this, count("About OK"));
}

void Driver::Schedule(int ms) {
  // Stays set until Tick clears it, which is how Tick knows that a shot is on its way and keeps to
  // a single chain of timers.
  pending_ = true;
  QTimer::singleShot(ms, this, &Driver::Tick);
}

void Driver::Tick() {
  pending_ = false;
  // An action's own event processing (each synthetic event is followed by some) is no place for
  // the next action; a nested event loop (a modal window, a menu) is.
  const int level = QThread::currentThread()->loopLevel();
  // With an action under way at level 1, levels_ ends in 1. A tick at level 1 then comes from the
  // action's own event processing and is put off by 5 ms, while one at level 2 comes from a
  // dialog's loop and goes ahead.
  if (!levels_.empty() && level <= levels_.back()) {
    Schedule(5);
    return;
  }
  levels_.push_back(level);
  // Armed before Act, because Act may not return until a dialog it opened is closed. About 3 ticks
  // in 100 are followed by a pause of 100 to 400 ms, the others by 1 to 6 ms.
  Schedule(dice_.Chance(0.03) ? int(dice_.Between(100, 400)) : int(dice_.Between(1, 6)));
  Act();
  levels_.pop_back();
  if (!pending_ && !done_) Schedule(1);
}

void Driver::Act() {
  if (!finishing_ && std::chrono::steady_clock::now() - start_ >= run_) {
    finishing_ = true;
    log_.Note("the time is up: closing what is open");
  }
  // A pop-up opened from a modal window leaves both pointers set; the pop-up lies on top and is
  // dealt with first.
  QWidget* popup = QApplication::activePopupWidget();
  QWidget* modal = QApplication::activeModalWidget();
  if (finishing_) {
    Finish(popup, modal);
  } else if (Holding()) {
    // While a button is held only the keyboard is free: a key (Escape ends a splitter drag),
    // or letting go.
    if (dice_.Chance(0.5))
      KeyToWindow();
    else
      ReleaseHeld();
  } else if (popup) {
    OnPopup(popup);
  } else if (modal) {
    OnModal(modal);
  } else if (MainForm) {
    OnWindows();
  }
}

// Does one step for each tick: lets go of a held button, then sends Escape to the topmost pop-up
// or modal window, and ends the loop once neither is left.
void Driver::Finish(QWidget* popup, QWidget* modal) {
  if (Holding()) {
    ReleaseHeld();
    return;
  }
  QWidget* top = popup ? popup : modal;
  // The count covers all windows together. It lets 299 Escapes out; on the 300th try the loop is
  // ended even if something stays open, so a window that ignores Escape cannot hold up the end.
  if (top && ++finishTicks_ < 300) {
    log_.Action("finish: Escape in " + Name(top));
    Key(WindowOf(top), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    return;
  }
  log_.Action("finish: end the event loop");
  done_ = true;
  QCoreApplication::exit(0);
}

void Driver::ReleaseHeld() {
  if (held_) {
    log_.Action("release the mouse button on " + Name(held_) + " at " + Where(heldAt_));
    Release(held_, heldAt_, heldButton_);
  } else {
    // What held it is gone: let go anywhere, as a hand would.
    log_.Action("release the mouse button (its widget is gone)");
    if (MainForm) Release(MainForm, QPoint(1, 1), heldButton_);
    // QTest keeps the buttons it pressed; with no window to take the release it would press on.
    QTestPrivate::qtestMouseButtons.setFlag(heldButton_, false);
  }
  held_ = nullptr;
  // Holding() looks at this alone; left set, Act would go on choosing only between keys and
  // releases.
  heldButton_ = Qt::NoButton;
}

// Sends nothing itself: the caller has already sent the press, and `at` must be where it left the
// pointer. Act then draws evenly between a key and the release, so a hold lasts two ticks on
// average.
void Driver::KeepHeld(QWidget* widget, QPoint at) {
  held_ = widget;
  heldAt_ = at;
  heldButton_ = Qt::LeftButton;
}

void Driver::OnPopup(QWidget* popup) {
  QWindow* window = WindowOf(popup);
  if (auto* menu = qobject_cast<QMenu*>(popup)) {
    std::vector<QAction*> items;
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) items.push_back(a);
    // The weights add up to 10, so a menu item is drawn 6 times in 10. A draw of 7.3 passes the
    // first weight, leaves 1.3, which is below 2, and gives a key. A case that cannot go through
    // breaks out to the Escape below.
    switch (dice_.Weighted({6, 2, 1, 1})) {
      case 0:
        if (!items.empty()) {
          QAction* item = dice_.Pick(items);
          // Exit makes the windows anew: worth doing, but not at every other menu.
          if (MainForm && item == MainForm->Exit1 && dice_.Chance(0.9)) break;
          log_.Action("menu: click " + Quoted(item->text()));
          Click(menu, menu->actionGeometry(item).center());
          return;
        }
        break;
      case 1: {
        static const std::vector<Qt::Key> keys = {Qt::Key_Up,    Qt::Key_Down,   Qt::Key_Left,
                                                  Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape};
        const Qt::Key key = dice_.Pick(keys);
        log_.Action("menu: key " + KeyName(key, Qt::NoModifier));
        Key(window, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
        return;
      }
      case 2: {
        const std::vector<QWidget*> forms = ShownForms();
        if (forms.empty()) break;
        QWidget* form = dice_.Pick(forms);
        const QPoint at = Anywhere(form, dice_);
        log_.Action("menu: click outside it, on " + Name(form) + " at " + Where(at));
        Click(form, at);
        return;
      }
      default:
        break;
    }
    log_.Action("menu: Escape");
    Key(window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
    return;
  }
  // A completion list or the list of a combo box.
  switch (dice_.Weighted({3, 3, 1})) {
    case 0: {
      const QPoint at = Anywhere(popup, dice_);
      log_.Action("pop-up " + Name(popup) + ": click at " + Where(at));
      Click(popup, at);
      return;
    }
    case 1: {
      static const std::vector<Qt::Key> keys = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return, Qt::Key_Escape};
      const Qt::Key key = dice_.Pick(keys);
      log_.Action("pop-up " + Name(popup) + ": key " + KeyName(key, Qt::NoModifier));
      Key(window, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
      return;
    }
    default:
      log_.Action("pop-up " + Name(popup) + ": Escape");
      Key(window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  }
}

void Driver::OnModal(QWidget* modal) {
  QWindow* window = WindowOf(modal);
  if (!window) return;
  if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
    OnFileDialog(dialog);
    return;
  }
  const bool box = qobject_cast<QMessageBox*>(modal) != nullptr;
  // A message box gets Return 4 times in 10. Another dialog gets Escape 3 times in 7 and never the
  // Space of case 2: its weight is 0, and Weighted asks for a draw below the weight.
  switch (box ? dice_.Weighted({4, 2, 1, 2, 1}) : dice_.Weighted({1, 3, 0, 1, 2})) {
    case 0:
      log_.Action(Name(modal) + ": Return");
      Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
      return;
    case 1:
      log_.Action(Name(modal) + ": Escape");
      Key(window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
      return;
    case 2:
      log_.Action(Name(modal) + ": Space");
      Key(window, Qt::Key_Space, Qt::NoModifier, " ");
      return;
    case 3: {
      const std::vector<QWidget*> shown = ShownWidgets(modal);
      QWidget* target = dice_.Pick(shown);
      const QPoint at = Anywhere(target, dice_);
      log_.Action(Name(modal) + ": click on " + Name(target) + " at " + Where(at));
      Click(target, at);
      return;
    }
    default: {
      const RandomKey k = AnyKey(dice_);
      log_.Action(Name(modal) + ": key " + KeyName(k.key, k.modifiers));
      Key(window, k.key, k.modifiers, k.text);
    }
  }
}

void Driver::OnFileDialog(QFileDialog* dialog) {
  QWindow* window = WindowOf(dialog);
  // Qt's own file dialog gives its name field this object name. If it is not found, the click is
  // left out and the text goes to whatever has the focus.
  auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
  const bool open = dialog->acceptMode() == QFileDialog::AcceptOpen;
  const std::string which = open ? "open dialog" : "save dialog";
  switch (dice_.Weighted({6, 1, 2, 2, 1.2, 0.5})) {
    case 0: {
      const QString path = open ? PicturePath() : TextPath();
      const bool paste = dice_.Chance(0.6);
      log_.Action(which + ": " + (paste ? "paste " : "type ") + Quoted(path) + " and press Return");
      if (name) Click(name, Anywhere(name, dice_));
      // Selects the old name, so that the path replaces it instead of being added to it.
      Key(window, Qt::Key_A, Qt::ControlModifier, "\x01");
      if (paste) {
        QGuiApplication::clipboard()->setText(path);
        Key(window, Qt::Key_V, Qt::ControlModifier, "\x16");
      } else {
        Type(window, path);
      }
      Key(window, Qt::Key_Return, Qt::NoModifier, "\r");
      return;
    }
    case 1: {
      const QString text = AnyText(dice_, 12);
      log_.Action(which + ": type " + Quoted(text));
      if (name) Click(name, Anywhere(name, dice_));
      Type(window, text);
      return;
    }
    case 2: {
      const RandomKey k = AnyKey(dice_);
      log_.Action(which + ": key " + KeyName(k.key, k.modifiers));
      Key(window, k.key, k.modifiers, k.text);
      return;
    }
    case 3: {
      const std::vector<QWidget*> shown = ShownWidgets(dialog);
      QWidget* target = dice_.Pick(shown);
      const QPoint at = Anywhere(target, dice_);
      if (dice_.Chance(0.1)) {
        log_.Action(which + ": double-click on " + Name(target) + " at " + Where(at));
        DoubleClick(target, at);
      } else {
        const Qt::MouseButton button = dice_.Chance(0.1) ? Qt::RightButton : Qt::LeftButton;
        log_.Action(which + ": click " + (button == Qt::RightButton ? "right " : "") + "on " + Name(target) + " at " +
                    Where(at));
        Click(target, at, button);
      }
      return;
    }
    case 4:
      log_.Action(which + ": Escape");
      Key(window, Qt::Key_Escape, Qt::NoModifier, "\x1b");
      return;
    default:
      log_.Action(which + ": Tab");
      Key(window, Qt::Key_Tab, Qt::NoModifier, "\t");
  }
}

QString Driver::PicturePath() {
  switch (dice_.Weighted({10, 1, 0.6, 0.4, 0.4})) {
    case 1:
      return folders_.out + "/missing-" + QString::number(dice_.Between(0, 9)) + (dice_.Chance(0.5) ? ".jpg" : ".bmp");
    case 2: {
      // Typed without its extension: the dialog adds the default one.
      const QFileInfo picture(dice_.Pick(pictures_));
      return picture.path() + "/" + picture.completeBaseName();
    }
    case 3:
      return folders_.pictures;
    case 4:
      return QFileInfo(dice_.Pick(pictures_)).fileName();
    default: {
      // The few large pictures come more often than their share.
      std::vector<QString> large;
      for (const QString& p : pictures_)
        if (p.contains("-large")) large.push_back(p);
      // With 2 large pictures in 100, one comes up 0.08 + 0.92 * 0.02 of the time, about 10 in 100
      // instead of 2. The chance is drawn only if there are large ones, so a seed repeats its run
      // only with the same pictures.
      return !large.empty() && dice_.Chance(0.08) ? dice_.Pick(large) : dice_.Pick(pictures_);
    }
  }
}

QString Driver::TextPath() {
  // Few names, so that saves often replace an earlier file.
  const QString n = QString::number(dice_.Between(0, 4));
  switch (dice_.Weighted({5, 1, 0.6, 1.5, 0.6, 0.5, 0.4, 0.3})) {
    case 1:
      return folders_.out + "/text-" + n;
    case 2:
      return folders_.out + "/text-" + n + ".rtf";
    case 3:
      return folders_.locked + "/text-" + n + ".txt";
    case 4:
      return folders_.locked + "/existing.txt";
    case 5:
      return folders_.out + "/no-such-folder/text.txt";
    case 6:
      return folders_.out + QString::fromUtf8("/漢字 é ") + n + ".txt";
    case 7: {
      // Over a made-up picture, in the folder that cannot be written.
      std::vector<QString> ours;
      // The slash keeps out a folder whose name merely begins the same: with /tmp/pics as the
      // folder, /tmp/pics-old/a.jpg does not match.
      for (const QString& p : pictures_)
        if (p.startsWith(folders_.pictures + "/")) ours.push_back(p);
      return ours.empty() ? folders_.pictures + "/new.txt" : dice_.Pick(ours);
    }
    default:
      return folders_.out + "/text-" + n + ".txt";
  }
}

// The null test comes first because a form may not exist at the moment, and WindowOf must find a
// window because keys are sent to that.
std::vector<QWidget*> Driver::ShownForms() const {
  std::vector<QWidget*> shown;
  for (QWidget* form : std::initializer_list<QWidget*>{MainForm, OptionsForm, AboutBox})
    if (form && form->isVisible() && WindowOf(form)) shown.push_back(form);
  return shown;
}

// LastTouched() is only compared with the shown forms, never followed, so it may be a form that is
// hidden or gone. Null comes back when no form is shown, and callers must test for it.
QWidget* Driver::KeyTarget() {
  const std::vector<QWidget*> forms = ShownForms();
  for (QWidget* form : forms)
    if (form == LastTouched()) return form;
  return forms.empty() ? nullptr : dice_.Pick(forms);
}

}  // namespace gw::monkey
