// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program by the keyboard alone, on a real X server under openbox:
// from the title a new game is started, a turn is rolled, the game is saved
// into DATA1 and the program is quit. Every key is real X input sent with
// xdotool to wherever the window manager has put the focus; the test only
// watches the game to know when to type the next one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/program.h"
#include "tests/desktop/x_tools.h"
#include "view/boxes.h"
#include "view/fonts.h"
#include "view/qt_host.h"

namespace perna {
namespace {

using xtest::TypeKey;

// A box, answer button or card the person could act on now.
bool PersonAsked(const GameState& s, Wait w) {
  switch (w) {
    case Wait::TurnMenu:
    case Wait::BattleCommandBox:
      return s.players[s.currentPlayer].controller == Person;
    case Wait::CardChoice:
      return s.players[s.chooser].controller == Person;
    case Wait::Question:
      return true;  // only a person is asked a question
    case Wait::BattlePhase:
      return false;
  }
  return false;
}

TEST(KeysOnly, StartRollSaveAndQuitInARealXServer) {
  QTemporaryDir saves;
  Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 20261213);
  p.timeScale = 0;
  p.muted = true;

  enum class Step { Title, Players, Setup, FirstRoll, Playing, Saving, Quitting, Done };
  Step step = Step::Title;
  int rolledTurn = 0;
  QStringList typed;
  const auto type = [&typed](const QString& key) {
    typed << key;
    TypeKey(key);
  };

  // The title, the set-up screen and the turn menu after saving: typed once
  // each has the focus.
  QTimer screens;
  screens.setInterval(50);
  QObject::connect(&screens, &QTimer::timeout, [&] {
    QWidget* focus = QApplication::focusWidget();
    if (step == Step::Title && focus == p.title().newButton) {
      step = Step::Players;
      type("Return");  // NEW
    } else if (step == Step::Players && focus == p.title().modeButtons[0]) {
      step = Step::Setup;
      type("Return");  // 1P
    } else if (step == Step::Setup && p.setup() && p.setup()->isActiveWindow()) {
      step = Step::FirstRoll;
      screens.stop();
      type("Return");  // OK: the game starts
    } else if (step == Step::Quitting && !p.saveScreen() && p.main() && focus &&
               focus->parentWidget() == p.main()->host.turnMenu()) {
      // Back at the turn menu, which has the keys again.
      step = Step::Done;
      screens.stop();
      type("5");  // 終了
    }
  });

  p.onMainScreenCreated = [&] {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [&](Wait w) {
      const GameState& s = p.state();
      if (!PersonAsked(s, w)) return;
      // Typed from the loop, once the box or the buttons are up.
      QTimer::singleShot(20, &host, [&, w] {
        if (w == Wait::TurnMenu && step == Step::FirstRoll) {
          step = Step::Playing;
          rolledTurn = p.state().turnNumber;
          type("1");  // サイコロ
        } else if (w == Wait::TurnMenu && step == Step::Playing) {
          step = Step::Saving;
          type("3");  // セーブ
        } else {
          type("1");  // the first card, the left answer, attack
        }
      });
    };
  };
  p.onModalShown = [&](QWidget* box) {
    if (box != p.saveScreen() || step != Step::Saving) return;
    ASSERT_TRUE(QTest::qWaitForWindowActive(box, 10000)) << "the slot screen never had the keys";
    type("1");       // DATA1
    type("Return");  // OK
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.store().Exists(0); }, 10000))
        << "DATA1 was never written";
    type("Escape");  // BACK: the box closes once this returns
    step = Step::Quitting;
    screens.start();
  };
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    ADD_FAILURE() << "stuck before step " << int(step) << " after typing "
                  << typed.join(' ').toStdString();
    QCoreApplication::exit(1);
  });
  limit.start(120000);
  screens.start();
  p.Start();
  const int status = QApplication::exec();

  EXPECT_EQ(status, 0) << typed.join(' ').toStdString();
  EXPECT_EQ(step, Step::Done);
  EXPECT_GE(rolledTurn, 1);
  ASSERT_TRUE(p.store().Exists(0));
  EXPECT_FALSE(p.store().Exists(1));
  EXPECT_FALSE(p.store().Exists(2));
  // The game was saved at the person's second turn menu, after the roll.
  const SaveStore::Read saved = p.store().Load(0);
  ASSERT_TRUE(saved.game) << saved.error.toStdString();
  EXPECT_GT(saved.game->turnNumber, rolledTurn);
}

}  // namespace
}  // namespace perna

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  perna::view::InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
