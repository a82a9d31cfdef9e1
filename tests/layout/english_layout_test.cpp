// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: every screen, box and question of the program at
// x1, x2 and x3, each shown text inside the room its widget draws it in
// (measured with the widget's own font) and none of it left in Japanese.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/program.h"
#include "cards/catalogue.h"
#include "net/session.h"
#include "screens/keys_help.h"
#include "screens/net_screen.h"
#include "screens/screens.h"
#include "sim/headless_host.h"
#include "state/game.h"
#include "text_fit.h"
#include "view/advice_box.h"
#include "view/boxes.h"
#include "view/caption_frame.h"
#include "view/fonts.h"
#include "view/history_window.h"
#include "view/qt_host.h"
#include "view/tr.h"
#include "view/window_scale.h"

namespace perna::test {
namespace {

// ------------------------------------------------------------- the check

// A checker that would let a clipped or untranslated text through is no
// check: each case is a widget that must be caught, or must pass.
struct CheckerCase {
  const char* what;
  // Builds the widget as a child of the window, which then owns and deletes it. The test does not
  // use the returned pointer.
  std::function<QWidget*(QWidget* window)> make;
  // True when TextCheck must report at least one problem, false when it must report none.
  bool caught;
};

// GoogleTest finds this by argument lookup and prints the case's words in a failure instead of the
// struct's raw bytes.
void PrintTo(const CheckerCase& c, std::ostream* os) { *os << c.what; }

class Checker : public ::testing::TestWithParam<CheckerCase> {};

// Each case gets a window of its own with one widget in it, and the same TextCheck that judges the
// real screens further down is run on it.
TEST_P(Checker, CatchesClippedAndUntranslatedTexts) {
  const CheckerCase& c = GetParam();
  QWidget window;
  window.setWindowTitle(QStringLiteral("A window"));
  window.setFixedSize(300, 200);
  window.setFont(view::LayoutFont(view::kPGothic, 9));
  // Made before show(): a child added to a window already visible would stay hidden until shown
  // itself.
  c.make(&window);
  window.show();
  TextCheck check;
  check.Window(&window, c.what);
  // A case that expects no problem would also pass if the checker had skipped the widget, so the
  // text must have been counted.
  EXPECT_GT(check.textsSeen, 0) << c.what << ": the text was not looked at";
  // Works both ways: a missed fault fails, and so does a false alarm, which prints the first
  // problem reported.
  EXPECT_EQ(!check.problems.empty(), c.caught)
      << c.what << ": " << (check.problems.empty() ? std::string() : check.problems.front());
}

// A widget of kind W showing `text` at `at`.
template <class W>
std::function<QWidget*(QWidget*)> Placed(const char* text, QRect at) {
  // The pointer is captured, not the characters, so the text must outlive the returned function.
  // The table below passes string literals, which do.
  return [text, at](QWidget* window) {
    auto* w = new W(QString::fromUtf8(text), window);
    w->setGeometry(at);
    return w;
  };
}

std::function<QWidget*(QWidget*)> Wrapped(const char* text, QRect at) {
  return [text, at](QWidget* window) {
    auto* l = new QLabel(QString::fromUtf8(text), window);
    // A QLabel does not wrap by default, so Placed cannot make these cases.
    l->setWordWrap(true);
    l->setGeometry(at);
    return l;
  };
}

std::function<QWidget*(QWidget*)> Framed(const char* caption, QRect at) {
  return [caption, at](QWidget* window) {
    auto* f = new view::CaptionFrame(QString::fromUtf8(caption), window);
    f->setGeometry(at);
    return f;
  };
}

std::function<QWidget*(QWidget*)> WithTip(const char* tip) {
  return [tip](QWidget* window) {
    auto* b = new QPushButton(QStringLiteral("Attack"), window);
    b->setGeometry(8, 8, 89, 25);
    // The button's own word is short and in English, which leaves the tool tip as the thing to be
    // caught.
    b->setToolTip(QString::fromUtf8(tip));
    return b;
  };
}

// Several cases share a box, so that only the text decides: "Sound" in 81 by 17 must pass, and
// "Sound and music" in the same 81 by 17 must be caught. The "(jpg)" label is the other way round:
// wide enough, but only 13 high, too little for its descenders.
const CheckerCase kCheckerCases[] = {
    {"a label that fits", Placed<QLabel>("Dice", {8, 8, 120, 17}), false},
    {"a label cut on the right", Placed<QLabel>("A deliberately long caption", {8, 8, 60, 17}),
     true},
    {"a label cut at the bottom", Placed<QLabel>("Two\nlines", {8, 8, 120, 17}), true},
    {"a word-wrapped label with room", Wrapped("One two three four five", {8, 8, 80, 60}), false},
    {"a word-wrapped label with too many lines",
     Wrapped("One two three four five six seven", {8, 8, 80, 17}), true},
    {"a button that fits", Placed<QPushButton>("Quit", {8, 8, 89, 25}), false},
    {"a button cut by its bevel", Placed<QPushButton>("Transmutation!", {8, 8, 70, 25}), true},
    {"a check box that fits", Placed<QCheckBox>("Sound", {8, 8, 81, 17}), false},
    {"a check box whose text runs past its box",
     Placed<QCheckBox>("Sound and music", {8, 8, 81, 17}), true},
    {"a radio button whose text runs past its box",
     Placed<QRadioButton>("Normal speed", {8, 8, 57, 17}), true},
    {"a caption that fits", Framed("Map length", {8, 8, 200, 41}), false},
    {"a caption cut by its frame", Framed("Map length: shorter is harder", {8, 8, 100, 41}), true},
    {"a descender cut at the bottom", Placed<QLabel>("(jpg)", {8, 8, 120, 13}), true},
    {"Japanese left in a label", Placed<QLabel>("サイコロ", {8, 8, 120, 17}), true},
    {"Japanese left in a tool tip", WithTip("敵単体に攻撃します"), true},
};

// GoogleTest allows only letters, digits and underscores in a test name and wants each name once.
// "a label that fits" becomes "alabelthatfits", so two cases must differ in more than spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(EachKindOfWidget, Checker, ::testing::ValuesIn(kCheckerCases),
                         [](const ::testing::TestParamInfo<CheckerCase>& param) {
                           std::string name;
                           for (const char* c = param.param.what; *c; ++c) {
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

// ------------------------------------------------------------- English

// The catalogue the build compiled, English chosen for the test and
// Japanese again after it.
class English {
 public:
  // Needs the QApplication to exist already, as the catalogues are looked for beside the program.
  // They are loaded before the language is switched, and one known word is then translated to
  // prove that the switch took effect.
  English() {
    std::string errors;
    text::LoadCataloguesFor(QCoreApplication::applicationDirPath().toStdString(), &errors);
    EXPECT_TRUE(errors.empty()) << errors;
    text::SetLanguage(Language::English);
    EXPECT_EQ(Tr("サイコロ"), QStringLiteral("Dice")) << "the English catalogue was not loaded";
  }
  // Language and scale belong to the whole process. Resetting them in the destructor gives the
  // next test Japanese at x1 even when an ASSERT has ended this one early.
  ~English() {
    text::SetLanguage(Language::Japanese);
    view::WindowScale::Instance().SetFactor(1);
  }
};

// Checks every visible window at x1, x2 and x3, and back to x1.
class Screens {
 public:

  // Looks at whatever top-level windows are visible at the moment of the call, so a box and the
  // window behind it are both checked. The caller only has to bring the screen up first.
  void Check(const std::string& what) {
    for (int n : {1, 2, 3}) {
      view::WindowScale::Instance().SetFactor(n);
      // Lets the events that the new scale has posted be handled before anything is measured.
      QCoreApplication::processEvents();
      TextCheck check;
      int windows = 0;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        ++windows;
        // A window without a title is reported by its class name, so that a problem can still be
        // traced to it.
        const QString title = w->windowTitle().isEmpty()
                                  ? QString::fromLatin1(w->metaObject()->className())
                                  : w->windowTitle();
        check.Window(w, what + " / " + title.toStdString());
      }
      // With no window showing there would be no problems either, and the check would pass without
      // having looked at anything.
      EXPECT_GT(windows, 0) << what;
      EXPECT_GT(check.textsSeen, 0) << what;
      for (const std::string& p : check.problems) ADD_FAILURE() << p;
      // A set, so the three scales count as one screen. Two checks given the same words would
      // count as one too, which matters where the number of screens is compared.
      checked_.insert(what);
    }
    // The clicks that follow are made at x1 again.
    view::WindowScale::Instance().SetFactor(1);
    QCoreApplication::processEvents();
  }
  const std::set<std::string>& checked() const { return checked_; }

 private:
  std::set<std::string> checked_;
};

// The ASSERT leaves only this helper: a hidden or disabled button is reported and not clicked, and
// the caller carries on.
void Click(QAbstractButton* b) {
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// The open box of type T, once it shows.
template <class T>
T* OpenBox(const QString& name = {}) {
  T* found = nullptr;
  // Runs the event loop while it looks, for up to five seconds. An empty name matches any box of
  // the type, and if several match, the last in the list is taken. After the time is up the result
  // is null, which callers must test.
  const bool shown = QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          auto* t = qobject_cast<T*>(w);
          if (t && t->isVisible() && (name.isEmpty() || t->objectName() == name)) found = t;
        }
        return found != nullptr;
      },
      5000);
  return shown ? found : nullptr;
}

// Once the last box has closed.
void NoBoxOpen() {
  // Called between boxes, so that the next one is not opened while the last is still modal.
  EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000))
      << "a box stayed open";
}

// Two games in slots DATA1 and DATA3 and a broken file in DATA2.
void SaveGames(const QString& dir) {
  // The store counts slots from 0: 0, 1 and 2 are DATA1, DATA2 and DATA3.
  SaveStore store(dir);
  GameState s;
  InitFixedTables(s);
  HeadlessHost host(s);
  // A fixed seed, so that the same numbers are drawn at every run.
  Mt19937Rng rng(5);
  Game g(s, host, rng);
  g.SetUpPlayers({});
  g.MakeBoard();
  s.turnNumber = 42;
  s.players[0].position = 47;
  s.players[1].position = 118;
  s.players[1].maxHp = 235;
  QString err;
  ASSERT_TRUE(store.Save(0, CaptureSavedGame(s), &err)) << err.toStdString();
  // The same state is saved again with only the turn and the first player's place changed; the
  // second player is still at 118 with 235 maximum HP.
  s.turnNumber = 7;
  s.players[0].position = 5;
  ASSERT_TRUE(store.Save(2, CaptureSavedGame(s), &err)) << err.toStdString();
  QFile broken(store.PathOf(1));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a saved game\n");
}

// The screens around a game, from the title: the network's pages, the
// slots, the set-up; then a game's turn menu with every box it opens.
TEST(EnglishLayout, TheScreensAroundAGameAndTheBoxesOfItsTurnMenu) {
  // Comes before the program is made, so that its windows are built with English texts, and is
  // destroyed after it.
  English english;
  QTemporaryDir dir;
  const QString saves = dir.path() + "/";
  SaveGames(saves);
  Program p(PERNA_TEST_DAT_DIR, saves, 20261214);
  p.timeScale = 0;
  p.muted = true;
  Screens screens;
  p.Start();
  screens.Check("the title");
  // Switched by hand, so that both forms of the title are checked whatever the program chose for
  // itself.
  p.title().ShowContinue(true);
  screens.Check("the title with a game to continue");
  p.title().ShowContinue(false);
  Click(p.title().newButton);
  screens.Check("the title's new game");

  // The network: its three pages, with the longest things they say.
  Click(p.title().netButton);
  NetScreen* net = p.netScreen();
  ASSERT_NE(net, nullptr);
  screens.Check("the network's first page");
  // The failures are put together here and worded by Describe, so no peer has to refuse anything.
  net->SetStatus(net::Describe({net::Failure::Kind::Refused, net::Reason::TooManyTries, {}}));
  screens.Check("the network's first page with a refusal");
  Click(net->joinButton);
  screens.Check("joining");
  // The colon has nothing after it, which makes this an address to be turned down on the page
  // itself.
  net->addressEdit->setText(QStringLiteral("nowhere:"));
  Click(net->connectButton);
  screens.Check("joining with an address that cannot be read");
  net->SetStatus(net::Describe(
      {net::Failure::Kind::Connect, net::Reason::Broken, QStringLiteral("Connection refused")}));
  screens.Check("joining refused");
  // Given fixed values to show, the page needs no real game to be hosted.
  net->ShowHosting({QStringLiteral("192.168.100.200"), QStringLiteral("fe80::1234:5678:9abc:def0")},
                   24877, QStringLiteral("ABC234"));
  screens.Check("hosting");
  Click(net->backButton);
  Click(net->backButton);
  ASSERT_TRUE(p.title().isVisible());

  // The slots: two games and a broken file, one chosen, the broken one said.
  Click(p.title().loadButton);
  SlotScreen* load = p.loadScreen();
  ASSERT_NE(load, nullptr);
  screens.Check("the slots");
  load->SlotClicked(0);
  screens.Check("the slots, DATA1 chosen");
  // OpenBox gets to look only after SlotClicked has returned, so this relies on a box that does
  // not block its caller. The boxes of the turn menu below are found the same way.
  load->SlotClicked(1);
  if (auto* box = OpenBox<TextBox>()) {
    screens.Check("a broken slot");
    Click(box->okButton);
  } else {
    ADD_FAILURE() << "the broken slot was not said";
  }
  Click(load->backButton);

  // The set-up of either mode.
  Click(p.title().newButton);
  Click(p.title().modeButtons[1]);
  ASSERT_NE(p.setup(), nullptr);
  screens.Check("the set-up for two");
  Click(p.setup()->backButton);
  Click(p.title().newButton);
  // This mode comes last because its set-up stays open: its OK button starts the game further
  // down.
  Click(p.title().modeButtons[0]);
  ASSERT_NE(p.setup(), nullptr);
  screens.Check("the set-up");

  // A game's first turn menu of the person and every box it opens.
  bool done = false;
  // The main screen does not exist yet, so the hook is set now and the OK click below sets it off.
  // It refers to this test's locals, which last until the test ends.
  p.onMainScreenCreated = [&] {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [&](Wait w) {
      // Answered from the event loop, not from inside the hook, so the code that began the wait
      // can finish first. With the host as context the call is dropped if the host is destroyed.
      // The kind of wait is copied, since the hook has returned by then.
      QTimer::singleShot(0, &host, [&, w] {
        if (done || !p.main()) return;
        view::TurnMenu* menu = host.turnMenu();
        // Waits that come before the person's first menu get a plain answer, to keep the game
        // moving towards it: the first battle command, no card, the second answer.
        if (w == Wait::BattleCommandBox && host.battleCommandBox()) {
          Click(host.battleCommandBox()->buttons[0]);
          return;
        }
        if (w == Wait::CardChoice) {
          Click(host.mainWindow().cancelCardButton);
          return;
        }
        if (w == Wait::Question) {
          Click(host.mainWindow().answerButtons[1]);
          return;
        }
        if (w != Wait::TurnMenu || !menu ||
            p.state().players[p.state().currentPlayer].controller != Person) {
          return;
        }
        // Set before the first check: Check and OpenBox run the event loop, and a wait handled
        // meanwhile must not start this tour again.
        done = true;
        screens.Check("the turn menu");

        Click(menu->buttons[3]);  // settings
        if (SettingsScreen* settings = OpenBox<SettingsScreen>()) {
          screens.Check("the settings box");
          // The version box opens over the settings, so it is closed before the settings are.
          Click(settings->aboutButton);
          if (auto* about = OpenBox<TextBox>()) {
            screens.Check("the version box");
            Click(about->okButton);
          }
          Click(settings->okButton);
        } else {
          ADD_FAILURE() << "no settings box";
        }
        NoBoxOpen();

        Click(menu->buttons[2]);  // save
        if (SlotScreen* save = OpenBox<SlotScreen>()) {
          // DATA3 already holds a game, so the screen is seen with a used slot chosen. It is left
          // by its back button.
          save->SlotClicked(2);
          screens.Check("saving");
          Click(save->backButton);
        } else {
          ADD_FAILURE() << "no slot screen";
        }
        NoBoxOpen();

        host.AskAdvice(&host.mainWindow());
        if (auto* advice = OpenBox<view::AdviceBox>()) {
          screens.Check("the advice");
          advice->reject();
        } else {
          ADD_FAILURE() << "no advice";
        }
        NoBoxOpen();

        host.OpenHistory(&host.mainWindow());
        if (auto* history = OpenBox<view::MessageHistoryWindow>()) {
          screens.Check("the history");
          history->reject();
        } else {
          ADD_FAILURE() << "no history";
        }
        NoBoxOpen();

        QTest::keyClick(menu, Qt::Key_F1);
        if (auto* keys = OpenBox<KeysHelpWindow>()) {
          screens.Check("the keys");
          keys->reject();
        } else {
          ADD_FAILURE() << "no keys";
        }
        NoBoxOpen();

        // The box is read straight after the click, without OpenBox, so it must exist by the time
        // the click returns. Return presses its default button, and the wait at the end of the
        // test looks for the quitting that follows.
        Click(menu->buttons[4]);  // quit, asked first
        if (QMessageBox* quit = p.quitBox()) {
          screens.Check("quitting");
          QTest::keyClick(quit, Qt::Key_Return);
        } else {
          ADD_FAILURE() << "quitting was not asked";
        }
      });
    };
  };
  Click(p.setup()->okButton);
  // main() is tested first, as it is null until the game's screen has been made.
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
  EXPECT_TRUE(done) << "the person's turn menu never came";
  // Counts the different names given to Check: 14 before the game starts and 8 from its turn menu
  // on. A screen added to or taken from this test changes the number.
  EXPECT_EQ(screens.checked().size(), 22u) << "a screen was not reached";
}

// ------------------------------------------------------------- a game

// The main window in moments of a game played by the engine: a question,
// the card choice, a battle's command box, a card used in battle, the end.
class EnglishGame : public ::testing::Test {
 protected:
  EnglishGame() {
    // The same state object is shared by the screen, its game and the tests, which set up a scene
    // by writing to it directly.
    InitFixedTables(s);
    screen = std::make_unique<view::MainScreen>(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
    host().SetTimeScale(0);
    host().SetMuted(true);
    screen->game.SetUpNewGame({.mapScale = 3});
    s.turnNumber = 7;
    host().ShowMainScreen();
  }
  view::QtHost& host() { return screen->host; }
  Game& game() { return screen->game; }
  view::MainWindow& form() { return host().mainWindow(); }


  // Plays `scene`; at its first wait of kind `at` checks every window and
  // gives `answer`; other waits get `later`.
  void CheckAt(const std::string& what, Wait at, const std::function<Task<>()>& scene,
               const std::function<void()>& answer, const std::function<void()>& later = {}) {
    // Only the first wait of the kind is checked. A repeat goes to `later` like the other waits,
    // and without a `later` it gets no answer, so such a scene must end after its one answer or
    // run into the time limit.
    bool checked = false;
    host().onWaitStarted = [&, at](Wait w) {
      QTimer::singleShot(0, &host(), [&, at, w] {
        if (w == at && !checked) {
          // Set before the check, which runs the event loop and could let another wait of the same
          // kind in.
          checked = true;
          screens.Check(what);
          answer();
        } else if (later) {
          later();
        }
      });
    };
    bool ended = false;
    host().Start(scene(), [&ended] { ended = true; });
    EXPECT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 60000)) << what << " did not end";
    EXPECT_TRUE(checked) << what << " never came";
    // The hook refers to this call's arguments and locals, so it is taken off before they go.
    host().onWaitStarted = nullptr;
  }

  // The order matters: members are destroyed in reverse, so the screen goes before the random
  // numbers and the state it was given, and the language is English from before the screen is made
  // until after it is gone.
  English english;
  GameState s;
  Mt19937Rng rng{5};
  std::unique_ptr<view::MainScreen> screen;
  Screens screens;
};

TEST_F(EnglishGame, AQuestionAndTheCardChoice) {
  // The squirrel asks for an acorn.
  s.players[0].position = 44;
  s.players[1].position = 47;
  s.board[44] = CellEmpty;
  // The hand is emptied first, so that the acorn is the only card in it.
  s.players[0].cardCount = 0;
  game().AddCard(0, Acorn);
  CheckAt(
      "a question", Wait::Question,
      [&] {
        game().DrawBackground(0);
        game().ShowStatus(0);
        // The event is run by its number, without a throw or a landing to bring it about.
        return game().FieldEvent(13);
      },
      [&] { Click(form().answerButtons[1]); });

  // An item found with a full hand of every card: which goes?
  PlayerState& a = s.players[0];
  a.position = 66;
  s.board[66] = CellItem;
  a.cardCount = 10;
  // Written straight into the hand and not through AddCard, so the count above must agree with the
  // list: ten and ten.
  a.cards = {Acorn, Apple, Fire, Water, Rock, Metal, Move2, Move5, GoldCoin, SilverCoin};
  CheckAt(
      "the card to throw away", Wait::CardChoice,
      [&] {
        game().DrawBackground(0);
        game().ShowStatus(0);
        return game().ResolveCell();
      },
      [&] { Click(form().cancelCardButton); });
}

TEST_F(EnglishGame, ABattleAndTheEnd) {
  s.players[0].position = 95;
  s.players[1].position = 91;
  s.board[95] = CellEnemy;
  // The battle is set up by hand: the first player stands on an enemy's cell, has a battle
  // pending, and it is his turn.
  s.battlePending = {1, 0};
  s.currentPlayer = 0;
  s.firstPlayer = 0;
  s.players[0].cardCount = 0;
  game().AddCard(0, Fire);
  game().AddCard(0, Apple);
  game().AddCard(0, SilverCoin);
  bool cardChecked = false;
  CheckAt(
      "a battle's command box", Wait::BattleCommandBox,
      [&] {
        game().DrawBackground(0);
        game().ShowStatus(0);
        return game().BattlePhase();
      },
      // Cards first: the choice of a card in battle.
      [&] { Click(host().battleCommandBox()->buttons[2]); },
      [&] {
        // The command box's third button has led to the cards. They are checked once and
        // cancelled; after that the first command is given whenever its button is enabled, until
        // the battle is over.
        if (!cardChecked && form().cancelCardButton->isVisible()) {
          cardChecked = true;
          screens.Check("a card in battle");
          Click(form().cancelCardButton);
        } else if (view::BattleCommandBox* box = host().battleCommandBox();
                   box && box->buttons[0]->isEnabled()) {
          Click(box->buttons[0]);
        }
      });
  EXPECT_TRUE(cardChecked) << "the card choice in battle never came";

  // The person has reached the goal; the turn passes and the game ends.
  s.players[0].position = static_cast<int16_t>(s.TrackLength() - 1);
  s.board[s.TrackLength() - 1] = CellGoal;
  // Clears what the battle scene set, so that passing the turn starts from a player with no battle
  // pending.
  s.battlePending = {0, 0};
  s.currentPlayer = 0;
  bool ended = false;
  // CheckAt has taken its hook off, so nothing answers a wait here: the end of the game must come
  // without a question.
  host().Start(game().PassTurn(), [&ended] { ended = true; });
  ASSERT_TRUE(QTest::qWaitFor([&ended] { return ended; }, 60000));
  ASSERT_TRUE(form().backToTitleButton->isVisible());
  screens.Check("the end");
}

// The program's own word in the message bar: set in lines, as a message.
TEST_F(EnglishGame, ANoticeIsSetInLines) {
  host().ShowNotice(Tr("接続が切れました。再接続を待っています…").toStdString());
  const auto& runs = form().messageBar->textRuns();
  // An ASSERT, because front() of an empty list below would be undefined.
  ASSERT_FALSE(runs.empty());
  EXPECT_LE(runs.size(), 2u) << "a line a run, not a run a letter";
  EXPECT_EQ(runs.front().text, QStringLiteral("The connection was lost. Waiting to reconnect…"));
  screens.Check("a notice");
}

// The history names the brothers in colour in English too, each name a
// word of its own.
TEST(EnglishHistory, NamesTheBrothersAsWholeWords) {
  English english;
  // Builds the markup a coloured name must have. The colour is asked of the window itself, so
  // changing a brother's colour does not break the test.
  const auto name = [](int character, const char* n) {
    return QStringLiteral("<span style=\"color:%1; font-weight:bold\">%2</span>")
        .arg(view::MessageHistoryWindow::NameColour(character).name(), QString::fromUtf8(n));
  };
  struct Case {
    const char* message;
    QString html;
  };
  // "Volcano" and "Mitosis" begin with the short names and must stay plain, while "Volkas" must be
  // coloured whole and not as "Vol" with a tail. The Japanese names have no spaces around them and
  // must be found all the same.
  std::vector<Case> cases = {
      {"Vol: Go, Mito!", name(0, "Vol") + ": Go, " + name(1, "Mito") + "!"},
      {"A Volcano, Mitosis", "A Volcano, Mitosis"},
      {"ヴォルカスとミト", name(0, "ヴォルカス") + "と" + name(1, "ミト")},
      {"Volkas and Mitrias", name(0, "Volkas") + " and " + name(1, "Mitrias")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(view::MessageHistoryWindow::RowHtml(QString::fromUtf8(c.message)), c.html)
        << c.message;
  }
}

// Escape answers a question's "no" as the catalogue words it.
TEST(EnglishAnswers, TheNoAnswerIsKnownInEnglish) {
  English english;
  const struct {
    const char* ja;
    bool no;
  } cases[] = {{"使わない", true}, {"使う", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(view::IsNoAnswer(Tr(c.ja)), c.no) << c.ja;
  }
  // Were the word missing from the catalogue and handed back as it was, the cases above would only
  // have tried the Japanese answer.
  EXPECT_NE(Tr("使わない"), QString::fromUtf8("使わない")) << "the catalogue has it";
}

}  // namespace
}  // namespace perna::test
