// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program by the keyboard alone, on a real X server under openbox:
// from the title a new game is started, a turn is rolled, the game is saved
// into DATA1 and the program is quit. Every key is real X input sent with
// xdotool to wherever the window manager has put the focus; the test only
// watches the game to know when to type the next one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/program.h"
#include "mind/lookahead.h"
#include "tests/desktop/x_tools.h"
#include "view/advice_box.h"
#include "view/boxes.h"
#include "view/fonts.h"
#include "view/qt_host.h"
#include "view/window_scale.h"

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

  enum class Step { Title, FirstRoll, Playing, Saving, Quitting, Done };
  Step step = Step::Title;
  int rolledTurn = 0;
  QStringList typed;
  const auto type = [&typed](const QString& key) {
    typed << key;
    TypeKey(key);
  };

  // A key typed just as a new window takes the focus can be lost to the
  // window manager on a loaded machine; a person would press it again, and
  // so does the test, once nothing has come of it for three seconds.
  bool setupFocusOnOk = false;  // as the set-up screen had the keys
  QString lastWanted;
  QElapsedTimer sinceTyped;
  const auto want = [&](const QString& what, const QString& key) {
    if (what == lastWanted && sinceTyped.isValid() && sinceTyped.elapsed() < 3000) return;
    lastWanted = what;
    sinceTyped.start();
    type(key);
  };

  // The title, the set-up screen and the way out: typed when each has the
  // focus.
  QTimer screens;
  screens.setInterval(50);
  QObject::connect(&screens, &QTimer::timeout, [&] {
    QWidget* focus = QApplication::focusWidget();
    if (!p.main() && p.title().isVisible() && focus == p.title().newButton) {
      want("NEW", "Return");
    } else if (!p.main() && p.title().isVisible() && focus == p.title().modeButtons[0]) {
      want("1P", "Return");
    } else if (!p.main() && p.setup() && p.setup()->isActiveWindow()) {
      // The screen opens with the focus on OK, where Enter goes.
      if (lastWanted != "OK") setupFocusOnOk = focus == p.setup()->okButton;
      want("OK", "Return");  // the game starts
    } else if (step == Step::Quitting && p.saveScreen() && p.saveScreen()->isActiveWindow()) {
      want("BACK", "Escape");
    } else if (step == Step::Done && p.quitBox() && p.quitBox()->isActiveWindow()) {
      want("ゲームを終了しますか?", "Return");  // 終了
    } else if ((step == Step::Quitting || step == Step::Done) && !p.saveScreen() && p.main() &&
               focus && focus->parentWidget() == p.main()->host.turnMenu()) {
      // Back at the turn menu, which has the keys again.
      want("終了", "5");
      step = Step::Done;
    }
  });

  p.onMainScreenCreated = [&] {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [&](Wait w) {
      const GameState& s = p.state();
      if (!PersonAsked(s, w)) return;
      if (w == Wait::TurnMenu && step == Step::Title) step = Step::FirstRoll;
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
    ASSERT_TRUE(xtest::WaitForKeys(box, 10000)) << "the slot screen never had the keys";
    // The keys start on DATA1, marked.
    QWidget* data1 = p.saveScreen()->slotFrames[0];
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == data1; }, 3000))
        << "the slot screen opened without the focus on DATA1";
    // Each key again if nothing came of it (see `want`).
    const auto typeUntil = [&](const QString& key, const std::function<bool()>& done) {
      for (int tries = 0; tries < 3 && !done(); ++tries) {
        type(key);
        if (QTest::qWaitFor(done, 3000)) break;
      }
      return done();
    };
    ASSERT_TRUE(typeUntil("1", [&] { return p.saveScreen()->okButton->isEnabled(); }))
        << "\"1\" never chose DATA1";
    ASSERT_TRUE(typeUntil("Return", [&] { return p.store().Exists(0); }))
        << "DATA1 was never written";
    step = Step::Quitting;  // BACK, once this returns and the box can close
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
  EXPECT_TRUE(setupFocusOnOk) << "the set-up screen opened without the focus on OK";
  ASSERT_TRUE(p.store().Exists(0));
  EXPECT_FALSE(p.store().Exists(1));
  EXPECT_FALSE(p.store().Exists(2));
  // The game was saved at the person's second turn menu, after the roll.
  const SaveStore::Read saved = p.store().Load(0);
  ASSERT_TRUE(saved.game) << saved.error.toStdString();
  EXPECT_GT(saved.game->turnNumber, rolledTurn);
}

// H at the person's turn menu, typed for real: つよいの助言 opens over the
// window, Esc and H close it, and the menu still waits. Then Alt+F4 asks
// 「ゲームを終了しますか?」 and Enter quits. With PERNA_DESKTOP_SHOTS set, the
// screen is saved at x1 and x2 (advice.png, advice_x2.png) for the docs.
TEST(KeysOnly, AdviceAndClosingTheWindowByRealKeys) {
  QTemporaryDir saves;
  Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 20261214);
  p.timeScale = 0;
  p.muted = true;
  QPointer<QWidget> advice;
  p.onModalShown = [&](QWidget* w) {
    if (qobject_cast<view::AdviceBox*>(w)) advice = w;
  };
  bool checked = false;
  const auto shoot = [&](const QString& name) {
    const QString dir = qEnvironmentVariable("PERNA_DESKTOP_SHOTS");
    if (dir.isEmpty() || !advice) return;
    QCoreApplication::processEvents();
    QTest::qWait(300);  // the window manager's frame drawn
    const QRect area = p.main()->host.mainWindow().frameGeometry().united(advice->frameGeometry());
    QGuiApplication::primaryScreen()->grabWindow(0).copy(area).save(dir + "/" + name);
  };
  const auto atMenu = [&](view::TurnMenu* menu) {
    view::QtHost& host = p.main()->host;
    Game& game = p.main()->game;
    const uint64_t draws = game.rng.draws();
    for (int scale = 1; scale <= 2; ++scale) {
      view::WindowScale::Instance().SetFactor(scale);
      QTest::qWait(200);
      for (const char* closeKey : {"Escape", "h"}) {
        for (int tries = 0; tries < 3 && !advice; ++tries) {
          TypeKey("h");
          if (QTest::qWaitFor([&] { return !advice.isNull() && advice->isVisible(); }, 3000)) break;
        }
        ASSERT_FALSE(advice.isNull()) << "H opened no advice at x" << scale;
        EXPECT_TRUE(xtest::WaitForKeys(advice, 5000));
        if (QString(closeKey) == "h") shoot(scale == 1 ? "advice.png" : "advice_x2.png");
        for (int tries = 0; tries < 3 && advice; ++tries) {
          TypeKey(closeKey);
          if (QTest::qWaitFor([&] { return advice.isNull(); }, 3000)) break;
        }
        EXPECT_TRUE(advice.isNull()) << closeKey << " left the advice open";
      }
    }
    view::WindowScale::Instance().SetFactor(1);
    EXPECT_EQ(game.rng.draws(), draws);
    EXPECT_EQ(host.turnMenu(), menu);
    checked = true;
    // The window manager's close (Alt+F4 on the main window) asks first;
    // Enter answers 終了.
    xtest::Xdotool({"windowactivate", "--sync", QString::number(host.mainWindow().winId())});
    for (int tries = 0; tries < 3 && !p.quitBox(); ++tries) {
      TypeKey("alt+F4");
      if (QTest::qWaitFor([&] { return p.quitBox() && p.quitBox()->isVisible(); }, 3000)) break;
    }
    ASSERT_TRUE(p.quitBox()) << "Alt+F4 did not ask";
    // qWaitForWindowActive can answer before openbox has given the box the
    // focus, and a Return typed then goes to the main window: wait for the
    // box itself to be active, and type again if the box is still there.
    const QPointer<QMessageBox> box = p.quitBox();
    for (int tries = 0; tries < 3 && box; ++tries) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !box || box->isActiveWindow(); }, 5000))
          << "the quit box never had the focus";
      if (!box) break;
      TypeKey("Return");
      if (QTest::qWaitFor([&] { return box.isNull(); }, 3000)) break;
    }
    EXPECT_TRUE(box.isNull()) << "Return left the quit box open";
  };
  p.onMainScreenCreated = [&] {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [&](Wait w) {
      const GameState& s = p.state();
      if (!PersonAsked(s, w)) return;
      QTimer::singleShot(20, &host, [&, w] {
        if (!p.main()) return;
        view::QtHost& h = p.main()->host;
        const GameState& st = p.state();
        if (w == Wait::TurnMenu && h.turnMenu()) {
          // A menu with a card to weigh against the dice, or the tenth.
          DecisionPoint d;
          d.player = st.currentPlayer;
          if (OptionsAt(st, d).size() >= 2 || st.turnNumber >= 20) {
            atMenu(h.turnMenu());
          } else {
            h.turnMenu()->buttons[0]->click();
          }
        } else if (w == Wait::BattleCommandBox && h.battleCommandBox()) {
          h.battleCommandBox()->buttons[0]->click();
        } else if (w == Wait::CardChoice) {
          h.mainWindow().cancelCardButton->click();
        } else if (w == Wait::Question) {
          h.mainWindow().answerButtons[1]->click();
        }
      });
    };
  };
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the advice was never checked";
    QCoreApplication::exit(1);
  });
  limit.start(120000);
  p.Start();
  p.title().newButton->click();
  p.title().modeButtons[0]->click();
  ASSERT_NE(p.setup(), nullptr);
  p.setup()->guideCheck->setChecked(false);
  p.setup()->okButton->click();
  const int status = QApplication::exec();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace perna
