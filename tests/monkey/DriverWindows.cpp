// The actions on the program's own windows, when no menu or modal window is open.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "Describe.h"
#include "Driver.h"
#include "Input.h"
#include "app/AboutBox.h"
#include "app/MainForm.h"
#include "app/TextPane.h"
#include "options/OptionsForm.h"
#include "widgets/SpinEdit.h"
#include "widgets/Splitter.h"

namespace gw::monkey {

namespace {

// The letter a caption's accelerator mark stands before, or 0.
QChar Accelerator(const QString& caption) {
  // Stops one short of the end, so that caption[i + 1] exists and a lone mark at the end is passed
  // over. In "Save && &Exit" the doubled mark stands for a real ampersand and is skipped whole,
  // and the result is 'e'.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toLower();
    ++i;
  }
  return QChar(0);
}

// Gives a number within the field's limits 4 times in 9, a whole number from `beyond` 3 times and
// one of the odd strings otherwise. `beyond` straddles the limits of a 32-bit int: 2147483647
// still fits, 2147483648 does not.
QString SpinText(Dice& dice, const TSpinEdit& spin) {
  static const std::vector<QString> beyond = {
      "0",          "101",        "-1",          "150",         "-100",
      "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
      "+100",       "007"};
  static const std::vector<QString> noNumber = {"",
                                                "+",
                                                "-",
                                                "1.5",
                                                "1,5",
                                                "abc",
                                                " 50",
                                                "50 ",
                                                "0x10",
                                                "1e3",
                                                "--5",
                                                QString::fromUtf8("١٢"),
                                                QString::fromUtf8("５０"),
                                                QString::fromUtf8("€"),
                                                QString::fromUtf8("😀")};
  switch (dice.Weighted({4, 3, 2})) {
    case 0:
      return QString::number(dice.Between(spin.MinValue(), spin.MaxValue()));
    case 1:
      return dice.Pick(beyond);
    default:
      return dice.Pick(noNumber);
  }
}

}  // namespace

// Act calls this only while MainForm exists, and several actions use it without a test. The
// weights add up to 102.5, so KeyToWindow, with 14, comes about 14 times in 100; a new row lowers
// the share of all the others.
void Driver::OnWindows() {
  using Action = void (Driver::*)();
  // How often each kind of action comes, against the others.
  static const std::vector<std::pair<double, Action>> actions = {
      {10, &Driver::OpenMenuByMouse},    {4, &Driver::OpenMenuByKey},  {8, &Driver::ClickConvert},
      {5, &Driver::DragSplitter},        {14, &Driver::KeyToWindow},   {6, &Driver::TypeToWindow},
      {14, &Driver::ClickSomewhere},     {4, &Driver::DragInPane},     {5, &Driver::RightClickPane},
      {8, &Driver::FillOption},          {3, &Driver::HoldSpinArrow},  {4, &Driver::ResizeMain},
      {1.5, &Driver::ChangeWindowState}, {3, &Driver::ActivateWindow}, {1.5, &Driver::CloseBox},
      {1.5, &Driver::SetClipboard},      {1, &Driver::MoveWindow},     {3, &Driver::Wheel},
      {4, &Driver::ViewCommand},         {2, &Driver::ZoomKey}};
  // A window narrowed below the Convert button's width narrows the button for good; a user
  // who has lost it that way starts the program again now and then.
  if (MainForm->ConvertButton->width() == 0 && dice_.Chance(0.01)) {
    // The chance of 1 in 100 is drawn only while the button has no width, so about 100 actions
    // pass on average before the window is closed; until then they go through the table as usual.
    if (QWindow* window = WindowOf(MainForm)) {
      log_.Action("close box of " + Name(MainForm) + " (the Convert button has no width left)");
      window->close();
      return;
    }
  }
  // Built in the order of `actions`, so that the index Weighted returns is the row to call.
  std::vector<double> weights;
  for (const auto& [weight, action] : actions) weights.push_back(weight);
  (this->*actions[dice_.Weighted(weights)].second)();
}

void Driver::OpenMenuByMouse() {
  QMenuBar* bar = MainForm->MainMenu1;
  const QList<QAction*> menus = bar->actions();
  if (menus.isEmpty() || !WindowOf(bar)) return;
  // File holds most of the commands; Help only one.
  QAction* menu = menus[dice_.Chance(0.75) ? 0 : qsizetype(dice_.Below(menus.size()))];
  const QRect place = bar->actionGeometry(menu);
  // A menu with an empty rectangle has no place on the bar to click, so nothing is sent or logged.
  if (place.isEmpty()) return;
  log_.Action("menu bar: click " + Quoted(menu->text()));
  Click(bar, place.center());
}

void Driver::OpenMenuByKey() {
  const QList<QAction*> menus = MainForm->MainMenu1->actions();
  if (menus.isEmpty()) return;
  // The first menu is taken outright 3 times in 4 and can also come out of the even draw: with
  // four menus its share is 0.75 + 0.25 / 4, about 81 in 100.
  const QChar letter = Accelerator(menus[dice_.Chance(0.75) ? 0 : qsizetype(dice_.Below(menus.size()))]->text());
  if (letter.isNull()) return;
  // Qt's key codes for A to Z are the codes of the capital letters, so 'f' has to become 'F'
  // (0x46) to give Qt::Key_F. The text sent along stays the small letter.
  const Qt::Key key = Qt::Key(letter.toUpper().unicode());
  log_.Action("menu bar: key " + KeyName(key, Qt::AltModifier));
  Key(WindowOf(MainForm), key, Qt::AltModifier, QString(letter));
}

// A command of the View menu by its letters, as a user who knows them types them: Live Update
// (on, most of the time, so that the option changes convert as they come), Fit Picture, the
// font dialog, the zoom.
void Driver::ViewCommand() {
  QWindow* window = WindowOf(MainForm);
  if (!window) return;
  // A repeat is a weight here: L comes 3 times in 8, each other letter once. sizeof counts the
  // entries only because a char is one byte.
  static const char letters[] = {'L', 'L', 'L', 'F', 'N', 'I', 'O', 'A'};
  const char letter = letters[dice_.Below(sizeof letters)];
  log_.Action(std::string("View menu: Alt+V, ") + letter);
  // Both keys go out in one action. Left to separate ticks, the open menu would go to OnPopup,
  // which picks at random.
  Key(window, Qt::Key_V, Qt::AltModifier, "v");
  Key(window, Qt::Key(letter), Qt::NoModifier, QString(QChar(letter).toLower()));
}

// Ctrl+plus, Ctrl+equals, Ctrl+minus or Ctrl+0, wherever the focus is in the main window.
void Driver::ZoomKey() {
  QWindow* window = WindowOf(MainForm);
  if (!window) return;
  static const std::pair<Qt::Key, const char*> keys[] = {
      {Qt::Key_Plus, "+"}, {Qt::Key_Equal, "="}, {Qt::Key_Minus, "-"}, {Qt::Key_0, "0"}};
  const auto& [key, text] = keys[dice_.Below(4)];
  log_.Action("zoom key: " + KeyName(key, Qt::ControlModifier));
  Key(window, key, Qt::ControlModifier, text);
}

void Driver::ClickConvert() {
  // The state is logged because the click is sent to a disabled button all the same, and then does
  // not raise the "Convert" count.
  log_.Action(std::string("Convert: click") + (MainForm->ConvertButton->isEnabled() ? "" : " (disabled)"));
  Click(MainForm->ConvertButton, MainForm->ConvertButton->rect().center());
}

void Driver::DragSplitter() {
  // held_ has room for one press, so an earlier one has to be let go before the next Press.
  if (Holding()) ReleaseHeld();
  TSplitter* bar = MainForm->Splitter1;
  if (!WindowOf(bar)) return;
  const QPoint from(bar->width() / 2, Anywhere(bar, dice_).y());
  int dx = 0;
  switch (dice_.Weighted({2, 2, 3, 2})) {
    case 0:
      dx = -3000;
      break;  // to the left end
    case 1:
      dx = 3000;
      break;  // to the right end
    case 2:
      dx = int(dice_.Between(-400, 400));
      break;
    default:
      dx = int(dice_.Between(-40, 40));
      break;  // about the snapping width
  }
  const QPoint to = from + QPoint(dx, int(dice_.Between(-20, 20)));
  const int steps = int(dice_.Between(1, 4));
  const std::size_t end = dice_.Weighted({7, 1.5, 1.5});
  log_.Action("splitter: drag by " + std::to_string(dx) + (end == 1 ? ", Escape" : end == 2 ? ", hold" : ""));
  Press(bar, from);
  // Multiplying before dividing makes the last step land on `to`, where the release follows.
  // QPoint rounds: a dx of 10 in 4 steps gives 3, 5, 8 and 10, while dividing first would give 3,
  // 6, 9 and 12.
  for (int i = 1; i <= steps; ++i) Move(bar, from + (to - from) * i / steps);
  // Escape does not take the place of the release: the button is still down, so the code runs on
  // to Release.
  if (end == 1) Key(WindowOf(bar), Qt::Key_Escape, Qt::NoModifier, "\x1b");
  if (end == 2) return KeepHeld(bar, to);
  Release(bar, to);
}

// Also called by Act while a button is held. The key is addressed to the window, so the widget
// with the focus inside it gets it.
void Driver::KeyToWindow() {
  QWidget* target = KeyTarget();
  if (!target) return;
  const RandomKey k = AnyKey(dice_);
  log_.Action("key " + KeyName(k.key, k.modifiers) + " to " + Name(target));
  Key(WindowOf(target), k.key, k.modifiers, k.text);
}

void Driver::TypeToWindow() {
  QWidget* target = KeyTarget();
  if (!target) return;
  const QString text = AnyText(dice_, 12);
  // Logged before it is sent, so that the line is already written if the program crashes while the
  // text goes in.
  log_.Action("type " + Quoted(text) + " to " + Name(target));
  Type(WindowOf(target), text);
}

void Driver::ClickSomewhere() {
  const std::vector<QWidget*> forms = ShownForms();
  if (forms.empty()) return;
  // Form first, widget second, so a widget on a sparse form is hit more often. With two forms of 4
  // and 20 widgets, one on the first has 1 chance in 8, one on the second 1 in 40.
  QWidget* form = dice_.Pick(forms);
  const std::vector<QWidget*> shown = ShownWidgets(form);
  QWidget* target = dice_.Pick(shown);
  const QPoint at = Anywhere(target, dice_);
  switch (dice_.Weighted({85, 6, 3, 6})) {
    case 1:
      log_.Action("right-click on " + Name(target) + " at " + Where(at));
      Click(target, at, Qt::RightButton);
      break;
    case 2:
      log_.Action("middle-click on " + Name(target) + " at " + Where(at));
      Click(target, at, Qt::MiddleButton);
      break;
    case 3:
      log_.Action("double-click on " + Name(target) + " at " + Where(at));
      DoubleClick(target, at);
      break;
    default:
      log_.Action("click on " + Name(target) + " at " + Where(at));
      Click(target, at);
  }
}

void Driver::DragInPane() {
  if (Holding()) ReleaseHeld();
  QWidget* area = MainForm->RichEdit1->viewport();
  if (!WindowOf(area)) return;
  const QPoint from = Anywhere(area, dice_);
  const int steps = int(dice_.Between(1, 5));
  QPoint at = from;
  // Drawn before the press, so that the log line can tell how the drag will end. The points on the
  // way are not logged; they follow from the seed.
  const bool hold = dice_.Chance(0.2);
  log_.Action("text pane: drag from " + Where(from) + " in " + std::to_string(steps) + " steps" +
              (hold ? ", hold" : ""));
  Press(area, from);
  for (int i = 0; i < steps; ++i) {
    // Past the edges too: the pane scrolls by itself while the pointer is out there.
    at = QPoint(int(dice_.Between(-60, area->width() + 60)), int(dice_.Between(-60, area->height() + 60)));
    Move(area, at);
  }
  // `at` is the last point moved to, perhaps outside the pane, so the button comes up where the
  // pointer is, now or in a later action.
  if (hold) return KeepHeld(area, at);
  Release(area, at);
}

void Driver::RightClickPane() {
  QWidget* area = MainForm->RichEdit1->viewport();
  const QPoint at = Anywhere(area, dice_);
  log_.Action("text pane: right-click at " + Where(at));
  Click(area, at, Qt::RightButton);
}

void Driver::FillOption() {
  TOptionsForm* options = OptionsForm;
  if (!options || !WindowOf(options)) {
    // While the options window is closed, this action's weight of 8 goes to opening a menu, on top
    // of that action's own 10.
    OpenMenuByMouse();
    return;
  }
  QLineEdit* fields[] = {options->Edit1, options->SpinEdit1, options->SpinEdit2, options->SpinEdit3};
  // Draw 1 is the check box, which is not in `fields`. The later draws therefore move down by one:
  // 3 becomes fields[2], which is SpinEdit2, while 0 stays Edit1.
  const std::size_t which = dice_.Weighted({2, 1, 2, 2, 2});
  if (which == 1) {
    const bool key = dice_.Chance(0.3);
    log_.Action(std::string("options: ") + (key ? "Space on" : "click") + " Colour");
    Click(options->CheckBox1, key ? QPoint(2, options->CheckBox1->height() / 2) : options->CheckBox1->rect().center());
    if (key) Key(WindowOf(options), Qt::Key_Space, Qt::NoModifier, " ");
    return;
  }
  QLineEdit* field = fields[which == 0 ? 0 : which - 1];
  const auto* spin = qobject_cast<TSpinEdit*>(field);
  const QString value = spin ? SpinText(dice_, *spin) : AnyText(dice_, 30);
  const bool paste = dice_.Chance(0.4);
  // One number picks both the words in `thens` and the case in the switch below, so their order
  // must agree. The weights add up to 10: 4 times in 10 nothing follows the text.
  const std::size_t then = dice_.Weighted({4, 2.5, 1, 1, 1.5});
  static const char* const thens[] = {"", ", Tab", ", Return", ", Escape", ", Convert"};
  log_.Action("options: " + Name(field) + (paste ? " paste " : " type ") + Quoted(value) + thens[then]);
  // The click below stays in the left half of the field. std::max keeps the range in order for a
  // field under 2 pixels wide, where half the width is 0.
  QWindow* window = WindowOf(options);
  // Clicked left of any arrow buttons, so that the click lands in the text.
  Click(field, QPoint(int(dice_.Between(1, std::max(1, field->width() / 2))), field->height() / 2));
  Key(window, Qt::Key_A, Qt::ControlModifier, "\x01");
  if (paste) {
    QGuiApplication::clipboard()->setText(value);
    Key(window, Qt::Key_V, Qt::ControlModifier, "\x16");
  } else if (value.isEmpty()) {
    // With nothing to type, the selected old text would stay in place, so Delete takes it out.
    Key(window, Qt::Key_Delete);
  } else {
    Type(window, value);
  }
  switch (then) {
    case 1:
      Key(WindowOf(options), Qt::Key_Tab, Qt::NoModifier, "\t");
      break;
    case 2:
      Key(WindowOf(options), Qt::Key_Return, Qt::NoModifier, "\r");
      break;
    case 3:
      Key(WindowOf(options), Qt::Key_Escape, Qt::NoModifier, "\x1b");
      break;
    case 4:
      if (MainForm) Click(MainForm->ConvertButton, MainForm->ConvertButton->rect().center());
      break;
    default:
      break;
  }
}

void Driver::HoldSpinArrow() {
  TOptionsForm* options = OptionsForm;
  if (!options || !WindowOf(options)) return;
  if (Holding()) ReleaseHeld();
  TSpinEdit* spins[] = {options->SpinEdit1, options->SpinEdit2, options->SpinEdit3};
  TSpinEdit* spin = spins[dice_.Below(3)];
  const bool up = dice_.Chance(0.5);
  QWidget* arrow = up ? spin->UpButton() : spin->DownButton();
  if (!WindowOf(arrow)) return;
  const bool hold = dice_.Chance(0.5);
  const QPoint at = arrow->rect().center();
  log_.Action("options: " + Name(spin) + (up ? " up" : " down") + " arrow " + (hold ? "held" : "clicked"));
  if (!hold) {
    Click(arrow, at);
    return;
  }
  Press(arrow, at);
  KeepHeld(arrow, at);
}

void Driver::ResizeMain() {
  QSize size;
  // Down to almost nothing, and mostly back again from there.
  const bool small = MainForm->width() < 200 || MainForm->height() < 150;
  // Below 200 wide or 150 high the weights turn: 6 of 7.5 go to cases 2 and 3, against 4 of 6.5
  // otherwise, so a window of 1x1 usually grows again soon. A draw of 150 by 120 in case 3 still
  // counts as small.
  switch (small ? dice_.Weighted({0.5, 0.5, 3, 3, 0.5}) : dice_.Weighted({1, 1, 1, 3, 0.5})) {
    case 0:
      size = QSize(1, 1);
      break;
    case 1:
      size = QSize(int(dice_.Between(1, 120)), int(dice_.Between(1, 120)));
      break;
    case 2:
      size = QSize(769, 397);
      break;
    case 3:
      size = QSize(int(dice_.Between(150, 1500)), int(dice_.Between(120, 1000)));
      break;
    default:
      size = QSize(3000, 2500);
      break;
  }
  log_.Action("main window: resize to " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
  // Asked of the window system, which (with its window manager) decides what the window gets.
  if (QWindow* window = WindowOf(MainForm)) window->resize(size);
}

void Driver::ChangeWindowState() {
  QWindow* window = MainForm->windowHandle();
  if (!window) return;
  static const std::pair<Qt::WindowState, const char*> states[] = {{Qt::WindowNoState, "normal"},
                                                                   {Qt::WindowMinimized, "minimised"},
                                                                   {Qt::WindowMaximized, "maximised"},
                                                                   {Qt::WindowFullScreen, "full screen"}};
  // Normal has weight 3 of 5.5, so a minimised or full-screen window tends to come back before
  // long.
  const auto& [state, name] = states[dice_.Weighted({3, 1, 1, 0.5})];
  log_.Action(std::string("main window: ") + name);
  window->setWindowStates(state);
}

void Driver::ActivateWindow() {
  const std::vector<QWidget*> forms = ShownForms();
  if (forms.empty()) return;
  QWidget* form = dice_.Pick(forms);
  log_.Action("activate " + Name(form));
  // KeyTarget compares the forms with LastTouched(), so later keys go here even if the window
  // manager turns down the request below.
  Touch(form);
  // As a click on its title bar does: through the window manager.
  if (QWindow* window = WindowOf(form)) {
    window->raise();
    window->requestActivate();
  }
}

void Driver::CloseBox() {
  QWidget* forms[] = {MainForm, OptionsForm, AboutBox};
  // The main window has 0.15 of 2.15, about 7 in 100, and the action itself 1.5 of 102.5, so this
  // closes it about once in 1000 window actions. A form without a window is passed over with no
  // log line.
  QWidget* form = forms[dice_.Weighted({0.15, 1, 1})];
  QWindow* window = WindowOf(form);
  if (!window) return;
  log_.Action("close box of " + Name(form));
  // The close request a window manager sends.
  window->close();
}

void Driver::SetClipboard() {
  // What another program may leave on the clipboard.
  QClipboard* clipboard = QGuiApplication::clipboard();
  switch (dice_.Weighted({4, 1, 0.5, 0.5})) {
    case 0: {
      const QString text = AnyText(dice_, 200);
      log_.Action("clipboard: " + Quoted(text));
      clipboard->setText(text);
      break;
    }
    case 1:
      log_.Action("clipboard: empty text");
      clipboard->setText(QString());
      break;
    case 2: {
      QString text;
      const int lines = int(dice_.Between(100, 3000));
      for (int i = 0; i < lines; ++i) text += AnyText(dice_, 60) + "\r\n";
      log_.Action("clipboard: " + std::to_string(lines) + " lines");
      clipboard->setText(text);
      break;
    }
    default: {
      QImage picture(int(dice_.Between(1, 64)), int(dice_.Between(1, 64)), QImage::Format_RGB32);
      // Raw gives 64 bits and the cast keeps the lower 32. fromRgb ignores the alpha byte, so each
      // value gives a solid colour.
      picture.fill(QColor::fromRgb(quint32(dice_.Raw())));
      log_.Action("clipboard: a picture, no text");
      clipboard->setImage(picture);
    }
  }
}

void Driver::MoveWindow() {
  const std::vector<QWidget*> forms = ShownForms();
  if (forms.empty()) return;
  QWidget* form = dice_.Pick(forms);
  const QPoint to(int(dice_.Between(-500, 2000)), int(dice_.Between(-500, 1500)));
  log_.Action("move " + Name(form) + " to " + Where(to));
  if (QWindow* window = WindowOf(form)) window->setPosition(to);
}

void Driver::Wheel() {
  const std::vector<QWidget*> forms = ShownForms();
  if (xdotool_.isEmpty() || forms.empty()) return;
  // Mostly the text pane, where Ctrl and the wheel zoom.
  QWidget* target = MainForm->RichEdit1->viewport();
  // The pane is kept 6 times in 10. Otherwise, or if the pane has no window, the target is any
  // widget of a shown form, which may be the pane again.
  if (dice_.Chance(0.4) || !WindowOf(target)) {
    const std::vector<QWidget*> shown = ShownWidgets(dice_.Pick(forms));
    target = dice_.Pick(shown);
  }
  // xdotool moves the real pointer, so the point has to be in screen coordinates, unlike the
  // points given to Click.
  const QPoint at = target->mapToGlobal(Anywhere(target, dice_));
  // The pointer cannot go where a moved window has left the screen.
  if (!QGuiApplication::primaryScreen() || !QGuiApplication::primaryScreen()->geometry().contains(at)) return;
  const bool up = dice_.Chance(0.5);
  const bool ctrl = dice_.Chance(0.4);
  const int turns = int(dice_.Between(1, 6));
  log_.Action(std::string("wheel ") + (ctrl ? "with Ctrl " : "") + (up ? "up " : "down ") + std::to_string(turns) +
              " on " + Name(target) + " at " + Where(at) + " (screen)");
  // One run of the tool does everything in order, and execute waits for it to end. With Ctrl, up
  // and 3 turns it gets: mousemove X Y keydown ctrl click --repeat 3 4 keyup ctrl. Buttons 4 and 5
  // are the wheel turned up and down in X.
  QStringList args = {"mousemove", QString::number(at.x()), QString::number(at.y())};
  if (ctrl)
    args << "keydown"
         << "ctrl";
  args << "click"
       << "--repeat" << QString::number(turns) << (up ? "4" : "5");
  // Without this the X server would go on holding Ctrl down for the input that follows.
  if (ctrl)
    args << "keyup"
         << "ctrl";
  // The events come back from the X server a moment later, as a user's do.
  QProcess::execute(xdotool_, args);
}

}  // namespace gw::monkey
