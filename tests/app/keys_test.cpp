// SPDX-License-Identifier: GPL-3.0-or-later
// Every screen by keys alone: each key goes through the handler a click on
// the same control would run, and nothing else reacts to it.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/program.h"
#include "screens/screens.h"
#include "state/game.h"
#include "tests/view/play_step.h"
#include "view/boxes.h"
#include "view/qt_host.h"

using namespace perna;

Q_DECLARE_METATYPE(Qt::Key)

namespace {

// The buttons a box reports, in order, for keys typed while it asks. The
// box is a child of a window, as in the game; `firstFocus` is where the
// keys start.
template <class Box>
QList<int> Pressed(const QList<Qt::Key>& keys, int disabled = 0, QString* firstFocus = nullptr) {
  QWidget window;
  window.resize(800, 502);
  Box box(&window);
  if (disabled) box.buttons[disabled - 1]->setEnabled(false);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return {-1};
  QList<int> pressed;
  QObject::connect(&box, &view::ButtonBox::clicked, [&pressed](int n) { pressed << n; });
  box.Open();
  if (firstFocus)
    *firstFocus = window.focusWidget() ? window.focusWidget()->objectName() : QString();
  for (Qt::Key k : keys) QTest::keyClick(window.focusWidget(), k);
  box.Close();
  return pressed;
}

}  // namespace

class KeysTest : public QObject {
  Q_OBJECT

 private slots:
  void turnMenu_data() {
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
    QTest::newRow("down skips disabled")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Enter} << 2 << QList<int>{3};
    QTest::newRow("down up enter")
        << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return} << 0
        << QList<int>{2};
    QTest::newRow("up stays on the first")
        << QList<Qt::Key>{Qt::Key_Up, Qt::Key_Return} << 0 << QList<int>{1};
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
    QCOMPARE(Pressed<view::TurnMenu>(keys, disabled, &focus), pressed);
    // The focus shows where Enter goes: the first button it can press.
    QCOMPARE(focus, disabled == 1 ? QStringLiteral("button2") : QStringLiteral("button1"));
  }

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

  void title() {
    TitleScreen t;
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
    QCOMPARE(QApplication::focusWidget(), t.netButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), t.modeButtons[2]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // BACK
    QVERIFY(t.newButton->isVisible());
    QCOMPARE(QApplication::focusWidget(), t.newButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // 2P
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(newGame, 1);
  }

  void setup_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("enter") << Qt::Key_Return << "ok";
    QTest::newRow("keypad enter") << Qt::Key_Enter << "ok";
    QTest::newRow("escape") << Qt::Key_Escape << "back";
  }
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
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->parentWidget(),
             screen.character1Players[2]->parentWidget());
    while (QApplication::focusWidget()->parentWidget() ==
           screen.character1Players[2]->parentWidget())
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->parentWidget(),
             screen.mapLengthButtons[1]->parentWidget());
    screen.mapLengthButtons[1]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QVERIFY(screen.mapLengthButtons[0]->isChecked());
    QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(got, result);
    if (result == "ok") QCOMPARE(choice.mapScale, 2);
  }

  void slotScreen_data() {
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<int>("saved");  // the slot written, or -1
    QTest::addColumn<bool>("open");
    QTest::newRow("2 then enter") << QList<Qt::Key>{Qt::Key_2, Qt::Key_Return} << 1 << true;
    QTest::newRow("3 then keypad enter") << QList<Qt::Key>{Qt::Key_3, Qt::Key_Enter} << 2 << true;
    QTest::newRow("enter alone") << QList<Qt::Key>{Qt::Key_Return} << -1 << true;
    QTest::newRow("1 then escape") << QList<Qt::Key>{Qt::Key_1, Qt::Key_Escape} << -1 << false;
    QTest::newRow("4 is no slot") << QList<Qt::Key>{Qt::Key_4, Qt::Key_Return} << -1 << true;
  }
  void slotScreen() {
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(int, saved);
    QFETCH(bool, open);
    QTemporaryDir dir;
    SaveStore store(dir.path() + "/");
    GameState s;
    InitFixedTables(s);
    s.mapScale = 3;
    s.turnNumber = 1;
    SlotScreen screen(SlotScreen::Mode::Save, store, s);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    for (Qt::Key k : keys) QTest::keyClick(&screen, k);
    for (int n = 0; n < 3; ++n) QCOMPARE(store.Exists(n), n == saved);
    QCOMPARE(screen.isVisible(), open);
  }

  void settingsEscapeIsOk() {
    GameState s;
    s.soundOn = 1;
    s.messageSpeed = 1;
    SettingsScreen box(s);
    box.soundCheck->setChecked(false);
    box.speedButtons[2]->setChecked(true);
    QTimer::singleShot(0, &box, [&box] { QTest::keyClick(&box, Qt::Key_Escape); });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(s.soundOn, 0);
    QCOMPARE(s.messageSpeed, 2);
  }

  void f1ShowsTheKeys() {
    QTemporaryDir saves;
    Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 1);
    p.Start();
    QTest::keyClick(&p.title(), Qt::Key_F1);
    QVERIFY(p.keysHelp() && p.keysHelp()->isVisible());
    QTest::keyClick(p.keysHelp(), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return p.keysHelp() == nullptr; }, 5000));
  }
};

// The main window's keys, on a game whose state each case sets.
class MainWindowKeysTest : public QObject {
  Q_OBJECT

  struct OpenGame {
    GameState s;
    Mt19937Rng rng{3};
    std::unique_ptr<view::MainScreen> screen;
    OpenGame() {
      InitFixedTables(s);
      screen = std::make_unique<view::MainScreen>(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
      screen->host.SetTimeScale(0);
      screen->host.SetMuted(true);
      screen->game.SetUpNewGame({.mapScale = 2});
      screen->host.ShowMainScreen();
    }
    view::MainWindow& form() { return screen->host.mainWindow(); }
  };

 private slots:
  void cardChoice_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("choice");  // choiceState afterwards
    QTest::addColumn<int>("item");    // chosenItem, when one was picked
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
    s.players[0].cardCount = 0;
    for (int id : {Rock, Acorn, Fire, Water, Metal, Apple, Move1, GoldCoin, SilverCoin, Move6})
      g.screen->game.AddCard(0, id);
    g.screen->game.ShowHand(0);
    s.chooser = 0;
    s.cardMode = CardUseBoard;
    s.choiceState = ChoiceWaiting;
    s.chosenItem = -1;
    g.screen->host.SetButtonVisible(Button::CancelCard, true);
    QTest::keyClick(&g.form(), key);
    QCOMPARE(int(s.choiceState), choice);
    QCOMPARE(int(s.chosenItem), item);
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
    const QImage& bar = g.form().messageBar->image;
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
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!lastCharacterShown()) return;
      pressed = true;
      if (input == "space") QTest::keyClick(&g.form(), Qt::Key_Space);
      if (input == "enter") QTest::keyClick(&g.form(), Qt::Key_Return);
      if (input == "click") QTest::mouseClick(g.form().messageBar, Qt::LeftButton);
    });
    watch.start(20);
    QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage("あいう")));
    watch.stop();
    QVERIFY(pressed);
    QCOMPARE(int(g.s.messageSkip), 1);
  }

  void enterAtTheEndReturnsToTitle() {
    OpenGame g;
    bool title = false;
    g.screen->host.onReturnToTitle = [&] { title = true; };
    QTest::keyClick(&g.form(), Qt::Key_Return);
    QTest::qWait(0);
    QVERIFY(!title);  // no game end yet: Enter only hurries a message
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
    QVERIFY(view::test::PlayStep(g.screen->host, g.screen->game.ShowMessage("一つ目", 1)));
    QVERIFY(view::test::PlayStep(g.screen->host,
                                 g.screen->game.ShowMessage("ミト「二つ目」\\ヴォル「改行」", 1)));
    if (byRightClick) {
      QTest::mouseClick(g.form().messageBar, Qt::RightButton);
    } else {
      QTest::keyClick(&g.form(), Qt::Key_B);
    }
    view::MessageHistoryWindow* w = g.screen->host.historyWindow();
    QVERIFY(w && w->isVisible());
    QStringList rows;
    for (int i = 0; i < w->list->count(); ++i) rows << w->list->item(i)->text();
    QTest::keyClick(w->list, closeKey);
    QVERIFY(QTest::qWaitFor([&] { return g.screen->host.historyWindow() == nullptr; }, 5000));
    QCOMPARE(rows, (QStringList{QStringLiteral("一つ目"),
                                QStringLiteral("ミト「二つ目」\nヴォル「改行」")}));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int status = 0;
  {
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
