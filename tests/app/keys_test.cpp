// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen by keys alone: each key goes through the handler a click on
// the same control would run, and nothing else reacts to it.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/program.h"
#include "screens/keys_help.h"
#include "screens/screens.h"
#include "state/game.h"
#include "tests/view/play_step.h"
#include "view/boxes.h"
#include "view/qt_host.h"
#include "view/window_scale.h"

using namespace perna;

// Drives the program's screens and boxes with synthetic key and mouse events and compares what
// they report, show or store. Most cases are pairs: a slot ending in _data fills a table, and
// QtTest runs the slot of the same name once per row, which reads its row with QFETCH. KeysTest
// works on boxes and screens built for the case, while MainWindowKeysTest drives a whole
// MainScreen over a GameState and either sets the state by hand or starts a step of the game and
// answers it by key. The declaration here lets Qt::Key be a column type, and main runs both
// classes in one process.
Q_DECLARE_METATYPE(Qt::Key)

namespace {

// The buttons a box reports, in order, for keys typed while it asks. The
// box is a child of a window, as in the game; `firstFocus` is where the
// keys start.
template <class Box>
QList<int> Pressed(const QList<Qt::Key>& keys, int disabled = 0, QString* firstFocus = nullptr) {
  QWidget window;
  window.resize(800, 502);
  // Declared after the window and so destroyed before it. In the other order the window, as
  // parent, would delete an object that lives on the stack.
  Box box(&window);
  // `disabled` counts from 1 as the keys do, so 2 turns off buttons[1]; 0 leaves the buttons as
  // they are.
  if (disabled) box.buttons[disabled - 1]->setEnabled(false);
  window.show();
  // The QVERIFY macros return without a value and so cannot be used here. A window that does not
  // show gives -1 instead, which is in no table and fails the caller's comparison.
  if (!QTest::qWaitForWindowExposed(&window)) return {-1};
  QList<int> pressed;
  QObject::connect(&box, &view::ButtonBox::clicked, [&pressed](int n) { pressed << n; });
  box.Open();
  // Read after Open, which settles where the focus starts, and before the first key can move it.
  if (firstFocus)
    *firstFocus = window.focusWidget() ? window.focusWidget()->objectName() : QString();
  // The focus widget is asked for again before each key, because an arrow key may have moved the
  // focus to another button. The window's own focusWidget is used, which does not depend on the
  // window being the active one.
  for (Qt::Key k : keys) QTest::keyClick(window.focusWidget(), k);
  box.Close();
  return pressed;
}

}  // namespace

// The screens are locals of a case, so nothing chosen in one row is left for the next. The window
// scale is the exception: it is one shared instance, and f1FollowsTheScale puts it back to 1.
class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void turnMenu_data() {
    // Each row lists the buttons reported, in order, so an empty list means that none of its keys
    // pressed anything.
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<int>("disabled");  // a button of the menu not enabled, or 0
    QTest::addColumn<QList<int>>("pressed");
    QTest::newRow("1 dice") << QList<Qt::Key>{Qt::Key_1} << 0 << QList<int>{1};
    QTest::newRow("2 card") << QList<Qt::Key>{Qt::Key_2} << 0 << QList<int>{2};
    QTest::newRow("3 save") << QList<Qt::Key>{Qt::Key_3} << 0 << QList<int>{3};
    QTest::newRow("4 settings") << QList<Qt::Key>{Qt::Key_4} << 0 << QList<int>{4};
    QTest::newRow("5 quit") << QList<Qt::Key>{Qt::Key_5} << 0 << QList<int>{5};
    QTest::newRow("disabled card") << QList<Qt::Key>{Qt::Key_2} << 2 << QList<int>{};
    QTest::newRow("6 is no button") << QList<Qt::Key>{Qt::Key_6, Qt::Key_0} << 0 << QList<int>{};
    QTest::newRow("down enter") << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Return} << 0
                                << QList<int>{2};
    // With button 2 off, one Down goes from 1 straight to 3. The keypad's Enter, a key of its own
    // in Qt, has to press like Return.
    QTest::newRow("down skips disabled")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Enter} << 2 << QList<int>{3};
    // The focus goes 1, 2, 3 and back to 2.
    QTest::newRow("down up enter")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << 0
        << QList<int>{2};
    QTest::newRow("up stays on the first")
        << QList<Qt::Key>{Qt::Key_Up, Qt::Key_Return} << 0 << QList<int>{1};
    // Four Downs reach button 5 and the other two must leave the focus there; if it wrapped round,
    // six would end on button 2.
    QTest::newRow("down stops at the last")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,  Qt::Key_Down,
                          Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
        << 0 << QList<int>{5};
    QTest::newRow("escape does nothing") << QList<Qt::Key>{Qt::Key_Escape} << 0 << QList<int>{};
  }
  void turnMenu() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, disabled);
    QFETCH(QList<int>, pressed);
    QString focus;
    // The comparison runs Pressed, which also fills in `focus`, so it has to come before the check
    // of the focus below.
    QCOMPARE(Pressed<view::TurnMenu>(keys, disabled, &focus), pressed);
    // The focus shows where Enter goes: the first button it can press.
    QCOMPARE(focus, disabled == 1 ? QStringLiteral("button2") : QStringLiteral("button1"));
  }

  // The box has three buttons, so 4 presses nothing. B, which opens the message history in the
  // main window, must not count as a button either.
  void commandBox_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QList<int>>("pressed");
    QTest::newRow("attack") << Qt::Key_1 << QList<int>{1};
    QTest::newRow("alchemy") << Qt::Key_2 << QList<int>{2};
    QTest::newRow("card") << Qt::Key_3 << QList<int>{3};
    QTest::newRow("4 is no button") << Qt::Key_4 << QList<int>{};
    QTest::newRow("B is not a button") << Qt::Key_B << QList<int>{};
  }
  void commandBox() {
    QFETCH(Qt::Key, key);
    QFETCH(QList<int>, pressed);
    QCOMPARE(Pressed<view::BattleCommandBox>({key}), pressed);
  }

  // One walk through the title screen, each step starting from the focus the last one left. It
  // goes into the mode buttons, back out with BACK, and in again to choose 2P.
  void title() {
    TitleScreen t;
    // -1 is no mode, so a callback that never ran cannot pass for mode 0, which is 1P.
    int newGame = -1;
    t.onNewGame = [&](int mode) { newGame = mode; };
    t.show();
    t.newButton->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&t));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), t.loadButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), t.newButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), t.modeButtons[0]);  // 1P once NEW is pressed
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Two Rights from 1P pass 2P and land on the net button, which therefore stands between
    // modeButtons[1] and modeButtons[2], though it is not in that array.
    QCOMPARE(QApplication::focusWidget(), t.netButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), t.modeButtons[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // BACK
    // BACK must bring the first buttons back and also put the focus on NEW, since the next Enter
    // relies on it.
    QVERIFY(t.newButton->isVisible());
    QCOMPARE(QApplication::focusWidget(), t.newButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // 2P
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The callback gets the index of the mode button: one Right from modeButtons[0] gives 1.
    // SetupScreen takes the same number for 2P in setupFocus.
    QCOMPARE(newGame, 1);
  }

  void setup_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("enter") << Qt::Key_Return << "ok";
    QTest::newRow("keypad enter") << Qt::Key_Enter << "ok";
    QTest::newRow("escape") << Qt::Key_Escape << "back";
  }
  // Enter and Escape are sent while a map length button has the focus, so they must act for the
  // whole screen and not only when OK or BACK is focused.
  void setup() {
    QFETCH(Qt::Key, key);
    QFETCH(QString, result);
    SetupScreen screen(0);
    QString got;
    SetupChoice choice;
    screen.onOk = [&](const SetupChoice& c) {
      got = "ok";
      choice = c;
    };
    screen.onBack = [&] { got = "back"; };
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Tab to the map group, then an arrow chooses within it.
    screen.character0Players[0]->setFocus();
    // A single Tab must leave player 0's group. The groups are told apart by the parent widget of
    // the focused button, so it does not matter here which choice in the group gets the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->parentWidget(),
             screen.character1Players[2]->parentWidget());
    // Tabs until the focus leaves the second group, so the case does not depend on how many stops
    // that group has.
    while (QApplication::focusWidget()->parentWidget() ==
           screen.character1Players[2]->parentWidget())
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->parentWidget(),
             screen.mapLengthButtons[1]->parentWidget());
    // Starts from the middle choice, so that Left has a neighbour to go to.
    screen.mapLengthButtons[1]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    // The arrow must check the button and not just focus it, because OK reports the checked
    // choice.
    QVERIFY(screen.mapLengthButtons[0]->isChecked());
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(got, result);
    // Only onOk fills `choice`, so there is nothing to compare after Escape. Left chose
    // mapLengthButtons[0], which is reported as map scale 2.
    if (result == "ok") QCOMPARE(choice.mapScale, 2);
  }

  void slotScreen_data() {
    QTest::addColumn<QList<Qt::Key>>("keys");
    // Slots count from 0 here and from 1 on the keys, so key 2 goes with slot 1. The digit only
    // chooses; Enter writes, and without a choice it writes nothing.
    QTest::addColumn<int>("saved");  // the slot written, or -1
    QTest::addColumn<bool>("open");
    QTest::newRow("2 then enter") << QList<Qt::Key>{Qt::Key_2, Qt::Key_Return} << 1 << true;
    QTest::newRow("3 then keypad enter") << QList<Qt::Key>{Qt::Key_3, Qt::Key_Enter} << 2 << true;
    QTest::newRow("enter alone") << QList<Qt::Key>{Qt::Key_Return} << -1 << true;
    // Escape closes the screen and drops the choice: slot 0 was chosen but must not be written.
    QTest::newRow("1 then escape") << QList<Qt::Key>{Qt::Key_1, Qt::Key_Escape} << -1 << false;
    QTest::newRow("4 is no slot") << QList<Qt::Key>{Qt::Key_4, Qt::Key_Return} << -1 << true;
  }
  void slotScreen() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, saved);
    QFETCH(bool, open);
    // A directory for each row, removed at the end, so a file saved by one row cannot make Exists
    // true in the next.
    QTemporaryDir dir;
    SaveStore store(dir.path() + "/");
    GameState s;
    InitFixedTables(s);
    s.mapScale = 3;
    s.turnNumber = 1;
    SlotScreen screen(SlotScreen::Mode::Save, store, s);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // The keys go to the screen itself and not to the focused widget, unlike in loadScreenKeys,
    // where the arrows and Tab make the focus matter.
    for (Qt::Key k : keys) QTest::keyClick(&screen, k);
    // All three slots are looked at, so a save into a wrong slot fails too. With `saved` at -1 no
    // n is equal to it, and every slot has to be empty.
    for (int n = 0; n < 3; ++n) QCOMPARE(store.Exists(n), n == saved);
    QCOMPARE(screen.isVisible(), open);
  }

  // The set-up screen opens with the keys on "OK"; Enter presses the focused
  // button, BACK included.
  void setupFocus_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("result");
    QTest::newRow("1P enter at once") << 0 << QList<Qt::Key>{Qt::Key_Return} << "ok";
    QTest::newRow("2P enter at once") << 1 << QList<Qt::Key>{Qt::Key_Enter} << "ok";
    // BACK comes right after OK in the tab order, so a single Tab gets there. Enter must then
    // press BACK and not confirm the set-up as it does from a choice button.
    QTest::newRow("tab to BACK, enter")
        << 0 << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Return} << "back";
    QTest::newRow("tab to BACK, space")
        << 0 << QList<Qt::Key>{Qt::Key_Tab, Qt::Key_Space} << "back";
  }
  void setupFocus() {
    QFETCH(int, mode);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, result);
    SetupScreen screen(mode);
    QString got;
    screen.onOk = [&](const SetupChoice&) { got = "ok"; };
    screen.onBack = [&] { got = "back"; };
    screen.show();
    // Waits for the window to be active, not just exposed: QApplication::focusWidget is null while
    // no window of the program has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(QApplication::focusWidget(), screen.okButton);
    for (Qt::Key k : keys) QTest::keyClick(QApplication::focusWidget(), k);
    QCOMPARE(got, result);
  }

  // Tab into a group of choices lands on the checked one, whichever it is.
  void setupTabLandsOnTheCheckedChoice_data() {
    QTest::addColumn<int>("mapLength");  // the map length checked beforehand
    QTest::newRow("short") << 0;
    QTest::newRow("normal") << 1;
    QTest::newRow("long") << 2;
  }
  void setupTabLandsOnTheCheckedChoice() {
    QFETCH(int, mapLength);
    SetupScreen screen(1);
    // Both choices are checked before the screen is shown, so the tab order has to follow the
    // checked buttons and not a fixed one of each group.
    screen.mapLengthButtons[mapLength]->setChecked(true);
    screen.character1Players[0]->setChecked(true);  // and player 1 chooses "1P"
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    // Forwards from the first group into the second, and on to the map.
    screen.character0Players[1]->setFocus(Qt::TabFocusReason);
    // Makes sure of the starting point, since the Tabs below are counted from it.
    QCOMPARE(QApplication::focusWidget(), screen.character0Players[1]);
    // Each group is a single tab stop: one Tab goes to the second group and one more to the map,
    // however many buttons a group has.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen.character1Players[0]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen.mapLengthButtons[mapLength]);
    // Backwards from the guide into the map.
    screen.guideCheck->setFocus(Qt::TabFocusReason);
    // Coming from the other side must also land on the checked choice and not on the last button
    // of the group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), screen.mapLengthButtons[mapLength]);
  }

  // The load screen by keys: the focus starts on DATA1; Enter chooses the
  // focused slot, presses the focused button, and on an empty slot chosen
  // says it is empty.
  void loadScreenKeys_data() {
    // A digit chooses its slot at once, so one Enter is enough after it. With the arrows the first
    // Enter chooses the focused slot and the second acts on it.
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QString>("result");  // "loaded N", "back", "empty N" or ""
    QTest::newRow("enter on empty DATA1 chooses it") << QList<Qt::Key>{Qt::Key_Return} << "";
    QTest::newRow("enter twice on empty DATA1")
        << QList<Qt::Key>{Qt::Key_Return, Qt::Key_Return} << "empty 1";
    QTest::newRow("1 then enter") << QList<Qt::Key>{Qt::Key_1, Qt::Key_Enter} << "empty 1";
    QTest::newRow("3 then enter") << QList<Qt::Key>{Qt::Key_3, Qt::Key_Return} << "empty 3";
    QTest::newRow("down enter enter loads DATA2")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Return, Qt::Key_Return} << "loaded 2";
    QTest::newRow("2 then enter loads") << QList<Qt::Key>{Qt::Key_2, Qt::Key_Return} << "loaded 2";
    // From DATA1 the Downs go to DATA2 and DATA3, and the third has to stay there, because Up must
    // lead back to DATA2. The two Enters then choose and load it.
    QTest::newRow("down down up enter")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down,   Qt::Key_Down,
                          Qt::Key_Up,   Qt::Key_Return, Qt::Key_Return}
        << "loaded 2";
    // With a slot chosen and BACK focused, Enter has to press BACK and not load the slot.
    QTest::newRow("2, tab to BACK, enter")
        << QList<Qt::Key>{Qt::Key_2, Qt::Key_Tab, Qt::Key_Return} << "back";
    // Choosing an empty slot says nothing by itself, and a later digit replaces the choice, so
    // only slot 2 counts at Enter.
    QTest::newRow("empty 1, then 2, enter")
        << QList<Qt::Key>{Qt::Key_1, Qt::Key_2, Qt::Key_Return} << "loaded 2";
  }
  void loadScreenKeys() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, result);
    QTemporaryDir dir;
    SaveStore store(dir.path() + "/");
    GameState s;
    InitFixedTables(s);
    Mt19937Rng rng(5);
    // This game is not played. It is there to fill the state by a real set-up, so that the saved
    // game is one the load screen can read.
    view::MainScreen game(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
    game.game.SetUpNewGame({.mapScale = 3});
    // A mark to know the game by: onLoad gives "loaded 2" only when the turn number comes back as
    // 7.
    s.turnNumber = 7;
    QString error;
    // Slot 1 is DATA2. DATA1 and DATA3 stay empty for the rows that expect "empty".
    QVERIFY(store.Save(1, CaptureSavedGame(s), &error));
    SlotScreen screen(SlotScreen::Mode::Load, store, s);
    QString got;
    screen.onLoad = [&](const SavedGame& g) {
      got = QStringLiteral("loaded %1").arg(g.turnNumber == 7 ? 2 : -1);
    };
    screen.onBack = [&] { got = "back"; };
    // Takes the place of a message box, which would wait for an answer. The text is matched
    // against the one for each slot, so a message that names the wrong slot fails.
    screen.showError = [&](const QString& text) {
      for (int n = 1; n <= 3; ++n) {
        if (text == QStringLiteral("DATA%1 にはデータがありません").arg(n))
          got = QStringLiteral("empty %1").arg(n);
      }
      // Any other message is kept as it stands, so that the failed comparison shows what the
      // screen said.
      if (got.isEmpty()) got = text;
    };
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(QApplication::focusWidget(), screen.slotFrames[0]);
    for (Qt::Key k : keys) QTest::keyClick(QApplication::focusWidget(), k);
    QCOMPARE(got, result);
  }

  // Both settings start at 1 and are changed on the screen, so the new values in the state show
  // that Escape stored them and did not discard them.
  void settingsEscapeIsOk() {
    GameState s;
    s.soundOn = 1;
    s.messageSpeed = 1;
    SettingsScreen box(s);
    box.soundCheck->setChecked(false);
    box.speedButtons[2]->setChecked(true);
    // exec does not return until the dialog closes. The key is therefore queued first, and the
    // zero timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(s.soundOn, 0);
    QCOMPARE(s.messageSpeed, 2);
  }

  // Every key README's key tables name is in F1's table too.
  void f1ListsEveryKeyOfTheReadme() {
    QFile readme(QStringLiteral(PERNA_README));
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    QString f1;
    // The space keeps the keys of two rows apart; without it "F1" followed by "0" would read as
    // F10.
    for (const KeyRow& row : KeyTable()) f1 += QString::fromUtf8(row.keys) + QLatin1Char(' ');
    // The longer names come before the single digit, so "F11" is taken whole and not as two
    // digits. "Ctrl+C" gives two finds, "Ctrl+" and "C". The word boundaries stop a capital inside
    // a word from counting as a key.
    const QRegularExpression key(QStringLiteral(
        "F\\d+|Alt\\+F4|Ctrl\\+|Esc|Enter|Space|Tab|\\b[A-Z]\\b|[←↑→↓]|\\d|right-click"));
    bool inTable = false;
    int rows = 0;
    QStringList missing;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
      // Only the tables with one of these two headers are read. The header switches reading on,
      // and the first line that does not start with a bar switches it off.
      if (line.startsWith(QStringLiteral("| where | key |")) ||
          line.startsWith(QStringLiteral("| key | what |"))) {
        inTable = true;
        continue;
      }
      if (!line.startsWith(QLatin1Char('|'))) {
        inTable = false;
        continue;
      }
      if (!inTable || line.startsWith(QStringLiteral("|---"))) continue;
      // The bars at both ends give an empty cell each, so three columns make five cells and two
      // columns make four. That is what the test for more than 4 tells apart.
      const QStringList cells = line.split(QLatin1Char('|'));
      // "| where | key | does |" has the keys second, "| key | what |" first.
      const QString keys = cells.size() > 4 ? cells[2] : cells[1];
      ++rows;
      for (auto m = key.globalMatch(keys); m.hasNext();) {
        QString k = m.next().captured();
        // The README is in English and F1's table names this one in Japanese.
        if (k == QStringLiteral("right-click")) k = QStringLiteral("右クリック");
        if (!f1.contains(k))
          missing << k + QStringLiteral(" (") + keys.trimmed() + QLatin1Char(')');
      }
    }
    // Without this the case would pass with nothing checked if the headers in the README changed
    // and no table was found.
    QVERIFY(rows > 20);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
  }

  // F1's window follows the window scale: its text at twice the size at x2.
  void f1FollowsTheScale() {
    QTemporaryDir saves;
    Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 1);
    p.Start();
    QList<int> widths;
    QList<qreal> sizes;
    // The scale is set before F1 opens the window, and each round waits until the window is gone,
    // so the second round measures a new window and not the first one again.
    for (int scale : {1, 2}) {
      view::WindowScale::Instance().SetFactor(scale);
      QTest::keyClick(&p.title(), Qt::Key_F1);
      QVERIFY(p.keysHelp() && QTest::qWaitForWindowExposed(p.keysHelp()));
      auto* table = p.keysHelp()->findChild<QTableWidget*>();
      QVERIFY(table);
      // QFontInfo gives the size of the font really used, in pixels, whether the font was set in
      // points or in pixels.
      sizes << QFontInfo(table->font()).pixelSize();
      widths << p.keysHelp()->width();
      QTest::keyClick(p.keysHelp(), Qt::Key_Escape);
      QVERIFY(QTest::qWaitFor([&] { return p.keysHelp() == nullptr; }, 5000));
    }
    // The scale belongs to the whole process, and the cases after this one expect the normal size.
    view::WindowScale::Instance().SetFactor(1);
    // One pixel is allowed for rounding: 13 at x1 needs at least 25 at x2. The width is held less
    // strictly, to more than one and a half times.
    QVERIFY2(sizes[1] >= 2 * sizes[0] - 1,
             qPrintable(QStringLiteral("%1 %2").arg(sizes[0]).arg(sizes[1])));
    QVERIFY(widths[1] > widths[0] * 3 / 2);
  }

  void f1ShowsTheKeys() {
    QTemporaryDir saves;
    Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 1);
    p.Start();
    QTest::keyClick(&p.title(), Qt::Key_F1);
    QVERIFY(p.keysHelp() && p.keysHelp()->isVisible());
    QTest::keyClick(p.keysHelp(), Qt::Key_Escape);
    // The window goes away through the event loop, so the case waits for the pointer to become
    // null and does not test it at once.
    QVERIFY(QTest::qWaitFor([&] { return p.keysHelp() == nullptr; }, 5000));
  }
};

// The main window's keys, on a game whose state each case sets.
class MainWindowKeysTest : public QObject {
  Q_OBJECT

  struct OpenGame {
    // The state and the random numbers stand before the screen, which works on them, so they are
    // made first and destroyed last. The seed is fixed, so each run draws the same.
    GameState s;
    Mt19937Rng rng{3};
    std::unique_ptr<view::MainScreen> screen;
    OpenGame() {
      InitFixedTables(s);
      screen = std::make_unique<view::MainScreen>(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
      // At scale 0 the game's pauses do not hold a case up. readingPauseEndsOnRequest sets the
      // scale to 1, because it needs a real pause.
      screen->host.SetTimeScale(0);
      screen->host.SetMuted(true);
      screen->game.SetUpNewGame({.mapScale = 2});
      screen->host.ShowMainScreen();
    }
    view::MainWindow& form() { return screen->host.mainWindow(); }
  };
  // Player 0's hand: ten cards, usable ones and not, in a known order.
  static void DealMixedHand(OpenGame& g) {
    // Emptied first so that the cards land from slot 0 on, in the order listed. Key 1 is then the
    // rock, key 2 the acorn, key 6 the apple, and key 0 the tenth card, Move6.
    g.s.players[0].cardCount = 0;
    for (int id : {Rock, Acorn, Fire, Water, Metal, Apple, Move1, GoldCoin, SilverCoin, Move6})
      g.screen->game.AddCard(0, id);
  }

 private slots:
  void cardChoice_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("choice");  // choiceState afterwards
    QTest::addColumn<int>("item");    // chosenItem, when one was picked
    // A card that cannot be used on the board leaves the choice waiting and chosenItem at the -1
    // set beforehand. The gold coin under key 8 does the same.
    QTest::newRow("1 a rock cannot be used") << Qt::Key_1 << int(ChoiceWaiting) << -1;
    QTest::newRow("2 the acorn") << Qt::Key_2 << int(ChoiceDone) << int(Acorn);
    QTest::newRow("6 the apple") << Qt::Key_6 << int(ChoiceDone) << int(Apple);
    QTest::newRow("8 a gold coin") << Qt::Key_8 << int(ChoiceWaiting) << -1;
    QTest::newRow("0 the tenth card") << Qt::Key_0 << int(ChoiceDone) << int(Move6);
    QTest::newRow("escape") << Qt::Key_Escape << int(ChoiceCancelled) << -1;
    QTest::newRow("space picks nothing") << Qt::Key_Space << int(ChoiceWaiting) << -1;
    QTest::newRow("enter picks nothing") << Qt::Key_Return << int(ChoiceWaiting) << -1;
  }
  void cardChoice() {
    QFETCH(Qt::Key, key);
    QFETCH(int, choice);
    QFETCH(int, item);
    OpenGame g;
    GameState& s = g.s;
    DealMixedHand(g);
    g.screen->game.ShowHand(0);
    // The choice is set up by hand and no step of the game waits in it, so there is no marked card
    // and Enter picks nothing. cardChoiceByArrows has the case with the mark.
    s.chooser = 0;
    s.cardMode = CardUseBoard;
    s.choiceState = ChoiceWaiting;
    s.chosenItem = -1;
    // OpenCardChoice does not run here, so the case itself shows the cancel button that Escape
    // goes with.
    g.screen->host.SetButtonVisible(Button::CancelCard, true);
    QTest::keyClick(&g.form(), key);
    QCOMPARE(int(s.choiceState), choice);
    QCOMPARE(int(s.chosenItem), item);
  }

  // A card choice the game waits in: ←/→ move the mark between the cards it
  // can use, Enter uses the marked one, Escape cancels.
  void cardChoiceByArrows_data() {
    QTest::addColumn<QList<Qt::Key>>("keys");
    // Slots count from 0. In the hand of this case only slots 1, 5 and 9 can be used, so the mark
    // moves between those three.
    QTest::addColumn<int>("marked");  // the card marked before the last key, or -1
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("item");
    QTest::newRow("enter: the first usable")
        << QList<Qt::Key>{Qt::Key_Return} << 1 << int(ChoiceDone) << int(Acorn);
    QTest::newRow("right skips the materials")
        << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Return} << 5 << int(ChoiceDone) << int(Apple);
    QTest::newRow("left stops at the first")
        << QList<Qt::Key>{Qt::Key_Left, Qt::Key_Enter} << 1 << int(ChoiceDone) << int(Acorn);
    // Two Rights go from slot 1 by way of 5 to 9, and the other three must stay there.
    QTest::newRow("right stops at the last")
        << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right,
                          Qt::Key_Right, Qt::Key_Right, Qt::Key_Return}
        << 9 << int(ChoiceDone) << int(Move6);
    // The mark goes 1, 5, 9 and back to 5.
    QTest::newRow("right right left")
        << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Return} << 5
        << int(ChoiceDone) << int(Apple);
    QTest::newRow("escape cancels")
        << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Escape} << 5 << int(ChoiceCancelled) << -1;
  }
  void cardChoiceByArrows() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, marked);
    QFETCH(int, choice);
    QFETCH(int, item);
    OpenGame g;
    GameState& s = g.s;
    DealMixedHand(g);
    // Slot 6 held Move1, which would be one more stop for the mark. It is changed before ShowHand,
    // so the row is drawn from the final hand.
    s.players[0].cards[6] = Rock;  // a second unusable card between the apple and the end
    g.screen->game.ShowHand(0);
    s.chosenItem = -1;
    // Empty until the step gives its result. The -9 used below for no result is the value of no
    // row.
    std::optional<int> result;
    bool ended = false;
    g.screen->host.Start(
        view::test::KeepResult(g.screen->game.OpenCardChoice(0, CardUseBoard), result),
        [&] { ended = true; });
    // The step must still be waiting for the player; otherwise the keys would be sent to a choice
    // already over.
    QVERIFY(!ended);
    for (int i = 0; i < keys.size(); ++i) {
      // Looked at just before the last key, because that key ends the choice and the mark goes
      // with it. Every slot is compared, so a second mark left behind fails as well.
      if (i == keys.size() - 1) {
        for (int n = 0; n < kHandSize; ++n) QCOMPARE(g.form().handRow[n]->marked(), n == marked);
      }
      QTest::keyClick(&g.form(), keys[i]);
    }
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 5000));
    QCOMPARE(result.value_or(-9), choice);
    QCOMPARE(int(s.chosenItem), item);
    for (int n = 0; n < kHandSize; ++n) QVERIFY(!g.form().handRow[n]->marked());
  }

  // A question the game waits in: ←/→ and Enter, Escape for a second answer
  // that declines.
  void questionByArrows_data() {
    QTest::addColumn<QString>("second");
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<int>("choice");
    const QString no = QStringLiteral("使わない");
    QTest::newRow("enter: the first") << no << QList<Qt::Key>{Qt::Key_Return} << int(ChoiceDone);
    // The right answer gives ChoiceCancelled and the left one ChoiceDone, by position.
    QTest::newRow("right enter") << no << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Return}
                                 << int(ChoiceCancelled);
    // With two answers the second Right has nowhere to go; if it wrapped round, Enter would give
    // ChoiceDone.
    QTest::newRow("right right enter")
        << no << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Enter}
        << int(ChoiceCancelled);
    QTest::newRow("right left enter")
        << no << QList<Qt::Key>{Qt::Key_Right, Qt::Key_Left, Qt::Key_Return} << int(ChoiceDone);
    QTest::newRow("escape: 使わない")
        << no << QList<Qt::Key>{Qt::Key_Escape} << int(ChoiceCancelled);
    QTest::newRow("escape: やめておく")
        << QStringLiteral("やめておく") << QList<Qt::Key>{Qt::Key_Escape} << int(ChoiceCancelled);
    // Escape has to leave the question open here. The Enter after it then takes the first answer,
    // which shows that the question was still waiting.
    QTest::newRow("escape is no answer to 'use'")
        << QStringLiteral("使う") << QList<Qt::Key>{Qt::Key_Escape, Qt::Key_Return}
        << int(ChoiceDone);
  }
  void questionByArrows() {
    QFETCH(QString, second);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, choice);
    OpenGame g;
    std::optional<int> result;
    bool ended = false;
    const std::string secondText = second.toStdString();
    g.screen->host.Start(
        view::test::KeepResult(g.screen->game.AskQuestion(Text("手を入れる"), Text(secondText), 0),
                               result),
        [&] { ended = true; });
    QVERIFY(!ended);
    for (Qt::Key k : keys) QTest::keyClick(&g.form(), k);
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 5000));
    QCOMPARE(result.value_or(-9), choice);
  }

  // A key that hurried a message, pressed again within 300 ms (by the host's
  // clock), does not press the menu that the message led to; later it does.
  void hurryKeyDoesNotPressTheNextMenu_data() {
    QTest::addColumn<QString>("hurry");  // "space", "enter", "click" or "" for none
    QTest::addColumn<Qt::Key>("key");
    // 299 and 300 are the two sides of the limit: at 299 the key is still held off, at 300 it
    // presses. The hurry and the menu key need not be the same key.
    QTest::addColumn<int>("after");  // ms from the hurry to the key on the menu
    QTest::addColumn<bool>("pressed");
    QTest::newRow("no hurry") << "" << Qt::Key_Return << 0 << true;
    QTest::newRow("space, enter at 100") << "space" << Qt::Key_Return << 100 << false;
    QTest::newRow("enter, enter at 299") << "enter" << Qt::Key_Return << 299 << false;
    QTest::newRow("enter, space at 150") << "enter" << Qt::Key_Space << 150 << false;
    QTest::newRow("click, keypad enter at 0") << "click" << Qt::Key_Enter << 0 << false;
    QTest::newRow("space, enter at 300") << "space" << Qt::Key_Return << 300 << true;
    QTest::newRow("click, space at 450") << "click" << Qt::Key_Space << 450 << true;
  }
  void hurryKeyDoesNotPressTheNextMenu() {
    QFETCH(QString, hurry);
    QFETCH(Qt::Key, key);
    QFETCH(int, after);
    QFETCH(bool, pressed);
    OpenGame g;
    g.form().show();
    QVERIFY(QTest::qWaitForWindowActive(&g.form()));
    qint64 clock = 10000;
    // The host reads its time from this variable, so the gap is exact and nothing really waits. It
    // is set before the hurry key, which has to be timed by the same clock.
    g.screen->host.now = [&clock] { return clock; };
    // No message is running at this point. The key or click counts as a hurry all the same.
    if (hurry == "space") QTest::keyClick(&g.form(), Qt::Key_Space);
    if (hurry == "enter") QTest::keyClick(&g.form(), Qt::Key_Return);
    if (hurry == "click") QTest::mouseClick(g.form().messageBar, Qt::LeftButton);
    bool ended = false;
    g.screen->host.Start(g.screen->game.OpenTurnMenu(true, true), [&] { ended = true; });
    view::TurnMenu* menu = g.screen->host.turnMenu();
    QVERIFY(menu && menu->isVisible());
    clock += after;
    QTest::keyClick(g.form().focusWidget(), key);
    // Lets queued events run, so that a menu press that ends the step a little later is not
    // missed.
    QTest::qWait(0);
    QCOMPARE(ended, pressed);
    if (pressed) return;
    // The same key once the guard is over presses the menu as usual.
    clock += view::QtHost::kHurryGuardMs;
    QTest::keyClick(g.form().focusWidget(), key);
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 5000));
    QCOMPARE(int(g.s.menuChoice), 1);
  }

  // A held key's repeats never press a menu.
  void heldKeyDoesNotPressTheMenu() {
    OpenGame g;
    bool ended = false;
    g.screen->host.Start(g.screen->game.OpenTurnMenu(true, true), [&] { ended = true; });
    QVERIFY(g.screen->host.turnMenu());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
      // The last argument marks the event as a repeat, which keyClick cannot do. The releases are
      // marked too, since a button clicks on the release.
      QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(g.form().focusWidget(), &repeat);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(g.form().focusWidget(), &release);
    }
    QTest::qWait(0);
    QVERIFY(!ended);
    // A real press on the same widget does end the menu, so the silence before came from the
    // repeat mark and not from a wrong focus.
    QTest::keyClick(g.form().focusWidget(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 5000));
  }

  // The right-click on the message bar opens the history also while a box
  // covers the window; elsewhere the cover still takes the click.
  void historyOverAnOpenBox_data() {
    QTest::addColumn<bool>("battle");
    QTest::addColumn<bool>("onTheBar");
    QTest::newRow("turn menu, on the bar") << false << true;
    QTest::newRow("command box, on the bar") << true << true;
    QTest::newRow("turn menu, on the board") << false << false;
  }
  void historyOverAnOpenBox() {
    QFETCH(bool, battle);
    QFETCH(bool, onTheBar);
    BoxState box;  // outlives the game, whose host waits on it to the end
    OpenGame g;
    g.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.form()));
    // Puts one line in the history before the box opens.
    QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage(Text("一つ目"), 1)));
    box.kind = battle ? Box::BattleCommandBox : Box::TurnMenu;
    box.enabled = {true, true, true, true, true};
    g.screen->host.Start(view::test::AwaitBox(g.screen->host, box, g.screen->game.Pieces()));
    // The two boxes are of different types, so one side is cast to the common base to give the
    // conditional a single type.
    view::ButtonBox* open = battle
                                ? static_cast<view::ButtonBox*>(g.screen->host.battleCommandBox())
                                : g.screen->host.turnMenu();
    QVERIFY(open && open->shield() && open->shield()->isVisible());
    QWidget* target = onTheBar ? g.form().messageBar : g.form().boardView;
    // Where the bar (or the board) is, the cover lies on top.
    const QPoint at = target->mapTo(&g.form(), target->rect().center());
    // Shows that a click at this point would reach the cover. The event below is sent straight to
    // the cover, which would prove little if something else lay on top there.
    QCOMPARE(g.form().childAt(at), open->shield());
    QTest::mouseClick(open->shield(), Qt::RightButton, {}, open->shield()->mapFrom(&g.form(), at));
    view::MessageHistoryWindow* w = g.screen->host.historyWindow();
    QCOMPARE(w != nullptr, onTheBar);
    if (w) {
      QTest::keyClick(w->list, Qt::Key_Escape);
      QVERIFY(QTest::qWaitFor([&] { return g.screen->host.historyWindow() == nullptr; }, 5000));
    }
  }

  // The history groups its rows by turn (a rule with the number above each
  // turn's first row) and opens on the newest row.
  void historyGroupsByTurnAndShowsTheNewest() {
    OpenGame g;
    g.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&g.form()));
    const int turns[] = {1, 1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4};
    int n = 0;
    for (int turn : turns) {
      // Set before the message is shown, so that its row is entered under this turn.
      g.s.turnNumber = static_cast<int16_t>(turn);
      // The backslash breaks the line, so each row is two lines high and the list grows longer
      // than its window.
      const std::string text = "ミト「その" + std::to_string(++n) + "」\\ヴォル「うん」";
      QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage(Text(text), 1)));
    }
    QTest::keyClick(&g.form(), Qt::Key_B);
    view::MessageHistoryWindow* w = g.screen->host.historyWindow();
    QVERIFY(w && QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->list->count(), n);
    QList<int> rules;
    for (int i = 0; i < w->list->count(); ++i)
      rules << w->list->item(i)->data(view::MessageHistoryWindow::kTurnRole).toInt();
    QList<int> expected;
    // The role holds the turn number on the first row of a turn and 0 on the others: rows 0 to 4,
    // in turns 1, 1, 1, 2, 2, give 1, 0, 0, 2, 0. Rows 3 and 4 are therefore a pair with and
    // without a rule, which the height check uses.
    for (int i = 0; i < n; ++i) expected << (i == 0 || turns[i] != turns[i - 1] ? turns[i] : 0);
    QCOMPARE(rules, expected);
    // A row with a rule is taller than the same text without one.
    QVERIFY(w->list->visualItemRect(w->list->item(3)).height() >
            w->list->visualItemRect(w->list->item(4)).height());
    // The newest row in view, its bottom inside the list.
    QScrollBar* bar = w->list->verticalScrollBar();
    // The list has to be long enough to scroll; otherwise the check of the bar's end would hold
    // with both values at 0.
    QVERIFY(bar->maximum() > 0);
    QVERIFY(QTest::qWaitFor([&] { return bar->value() == bar->maximum(); }, 2000));
    const QRect last = w->list->visualItemRect(w->list->item(n - 1));
    QVERIFY(w->list->viewport()->rect().contains(last.bottomLeft()));
    QTest::keyClick(w->list, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return g.screen->host.historyWindow() == nullptr; }, 5000));
  }

  void historyRowNamesInColour_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("html");
    // Colour 0 goes with ヴォルカス and colour 1 with ミトリアス, in the short form of the name as well as
    // the full one.
    const QString a = view::MessageHistoryWindow::NameColour(0).name();
    const QString b = view::MessageHistoryWindow::NameColour(1).name();
    const auto name = [](const QString& colour, const QString& text) {
      return QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>")
          .arg(colour, text);
    };
    QTest::newRow("speakers") << QStringLiteral("ミト「はい」\nヴォル「おう」")
                              << name(b, QStringLiteral("ミト")) + QStringLiteral("「はい」<br>") +
                                     name(a, QStringLiteral("ヴォル")) + QStringLiteral("「おう」");
    QTest::newRow("a whole name") << QStringLiteral("ヴォルカスがゴールしました")
                                  << name(a, QStringLiteral("ヴォルカス")) +
                                         QStringLiteral("がゴールしました");
    // The full name must be coloured as a whole, not only the ミト or ヴォル it begins with.
    QTest::newRow("both full names")
        << QStringLiteral("ミトリアスとヴォルカス")
        << name(b, QStringLiteral("ミトリアス")) + QStringLiteral("と") +
               name(a, QStringLiteral("ヴォルカス"));
    // The row is shown as HTML, so the characters of the message that mean markup have to be
    // escaped.
    QTest::newRow("markup is text") << QStringLiteral("<b>&") << QStringLiteral("&lt;b&gt;&amp;");
  }
  void historyRowNamesInColour() {
    QFETCH(QString, message);
    QFETCH(QString, html);
    QCOMPARE(view::MessageHistoryWindow::RowHtml(message), html);
    // If the two colours were the same, the rows above could not tell one speaker from the other.
    QVERIFY(view::MessageHistoryWindow::NameColour(0) != view::MessageHistoryWindow::NameColour(1));
  }

  void noAnswers_data() {
    QTest::addColumn<QString>("caption");
    // The split matches questionByArrows, where Escape answers for 使わない and やめておく but not for 使う.
    QTest::addColumn<bool>("declines");
    QTest::newRow("使わない") << QStringLiteral("使わない") << true;
    QTest::newRow("やめておく") << QStringLiteral("やめておく") << true;
    QTest::newRow("使う") << QStringLiteral("使う") << false;
    QTest::newRow("しいの実をあげる") << QStringLiteral("しいの実をあげる") << false;
    QTest::newRow("手を入れる") << QStringLiteral("手を入れる") << false;
  }
  void noAnswers() {
    QFETCH(QString, caption);
    QFETCH(bool, declines);
    QCOMPARE(view::IsNoAnswer(caption), declines);
  }

  void question_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("choice");
    QTest::newRow("1 the left") << Qt::Key_1 << int(ChoiceDone);
    QTest::newRow("2 the right") << Qt::Key_2 << int(ChoiceCancelled);
    QTest::newRow("3 nothing") << Qt::Key_3 << int(ChoiceWaiting);
    QTest::newRow("space nothing") << Qt::Key_Space << int(ChoiceWaiting);
    QTest::newRow("escape nothing") << Qt::Key_Escape << int(ChoiceWaiting);
  }
  void question() {
    QFETCH(Qt::Key, key);
    QFETCH(int, choice);
    OpenGame g;
    // The state and the two buttons are set by hand and no AskQuestion runs, so only the digits
    // answer; Space and Escape must leave the choice waiting.
    g.s.choiceState = ChoiceWaiting;
    g.s.questionOpen = true;
    g.screen->host.SetButtonVisible(Button::Answer0, true);
    g.screen->host.SetButtonVisible(Button::Answer1, true);
    QTest::keyClick(&g.form(), key);
    QCOMPARE(int(g.s.choiceState), choice);
  }

  // Once a message is typed, Space, Enter or a click on the message bar ends
  // its reading pause, as the game's own skip does.
  void readingPauseEndsOnRequest_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("space") << "space";
    QTest::newRow("enter") << "enter";
    QTest::newRow("click on the message bar") << "click";
  }
  void readingPauseEndsOnRequest() {
    QFETCH(QString, input);
    OpenGame g;
    g.s.messageSpeed = 2;  // slow: a long reading pause
    g.screen->host.SetTimeScale(1);
    // A reference, so every look reads the pixels as they are now.
    const QImage& bar = g.form().messageBar->image;
    // The message has three characters, and the third is drawn from x = 32 on, after two of 16
    // pixels. Any pixel there that is not black means that it has begun to show; the mask leaves
    // out the alpha.
    const auto lastCharacterShown = [&bar] {
      for (int y = 0; y < 18; ++y) {
        for (int x = 32; x < 48; ++x) {
          if ((bar.pixel(x, y) & 0xFFFFFF) != 0) return true;
        }
      }
      return false;
    };
    // Pressed again and again once the whole line shows: the first press may
    // still come during the last character's typing pause.
    bool pressed = false;
    // PlayStep does not return until the message is over, so the input has to come from a timer
    // that fires while it waits.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!lastCharacterShown()) return;
      pressed = true;
      if (input == "space") QTest::keyClick(&g.form(), Qt::Key_Space);
      if (input == "enter") QTest::keyClick(&g.form(), Qt::Key_Return);
      if (input == "click") QTest::mouseClick(g.form().messageBar, Qt::LeftButton);
    });
    watch.start(20);
    QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage(Text("あいう"))));
    watch.stop();
    // Guards against a message that ended on its own before the timer ever pressed anything.
    QVERIFY(pressed);
    QCOMPARE(int(g.s.messageSkip), 1);
  }

  void enterAtTheEndReturnsToTitle() {
    OpenGame g;
    bool title = false;
    g.screen->host.onReturnToTitle = [&] { title = true; };
    QTest::keyClick(&g.form(), Qt::Key_Return);
    // Gives a return to the title that was only queued the chance to show up before the check that
    // none came.
    QTest::qWait(0);
    QVERIFY(!title);  // no game end yet: Enter only hurries a message
    // The end of the game is set by hand, both the flag and the button that Enter then stands for.
    g.s.gameOver = true;
    g.screen->host.SetButtonVisible(Button::BackToTitle, true);
    QTest::keyClick(&g.form(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return title; }, 5000));
  }

  void historyOpensAndCloses_data() {
    QTest::addColumn<bool>("byRightClick");
    QTest::addColumn<Qt::Key>("closeKey");
    QTest::newRow("B, Esc") << false << Qt::Key_Escape;
    QTest::newRow("B, B") << false << Qt::Key_B;
    QTest::newRow("right-click, Esc") << true << Qt::Key_Escape;
  }
  void historyOpensAndCloses() {
    QFETCH(bool, byRightClick);
    QFETCH(Qt::Key, closeKey);
    OpenGame g;
    QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage(Text("一つ目"), 1)));
    QVERIFY(view::test::PlayStep(
        g.screen->host, g.screen->game.ShowMessage(Text("ミト「二つ目」\\ヴォル「改行」"), 1)));
    if (byRightClick) {
      QTest::mouseClick(g.form().messageBar, Qt::RightButton);
    } else {
      QTest::keyClick(&g.form(), Qt::Key_B);
    }
    view::MessageHistoryWindow* w = g.screen->host.historyWindow();
    QVERIFY(w && w->isVisible());
    // The texts are copied out before the window is closed, since it and its list are gone
    // afterwards. The backslash in the second message comes back as a line break.
    QStringList rows;
    for (int i = 0; i < w->list->count(); ++i) rows << w->list->item(i)->text();
    QTest::keyClick(w->list, closeKey);
    QVERIFY(QTest::qWaitFor([&] { return g.screen->host.historyWindow() == nullptr; }, 5000));
    QCOMPARE(rows, (QStringList{QStringLiteral("一つ目"),
                                QStringLiteral("ミト「二つ目」\nヴォル「改行」")}));
  }
};

int main(int argc, char** argv) {
  // Has to come before the QApplication, which picks its platform when it is made. With
  // "offscreen" the tests need no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // qExec gives the number of failed cases, and joining them with OR keeps any failure: 0 and 2
  // give 2, 1 and 1 give 1. The result tells whether something failed, not how much.
  int status = 0;
  {
    // The inner block destroys the first test object before the second class starts.
    KeysTest t;
    status |= QTest::qExec(&t, argc, argv);
  }
  {
    MainWindowKeysTest t;
    status |= QTest::qExec(&t, argc, argv);
  }
  return status;
}

#include "keys_test.moc"
