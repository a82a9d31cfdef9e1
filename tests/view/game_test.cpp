// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games through MainWindow: the computer plays player 1, and player 0 is a
// person whose every answer is a mouse click on the real widgets.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <ctime>

#include "play_step.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

class WholeGame : public ViewFixture {
 protected:
  WholeGame() {
    s.mapScale = 2;
    s.tutorialOn = 1;
    game->MakeBoard();
    host->onWaitStarted = [this](Wait w) {
      QTimer::singleShot(0, host.get(), [this, w] { Answer(w); });
    };
  }

  int Pick(int n) { return static_cast<int>(choices.Rnd() * n); }

  void Click(QWidget* w, QPoint at = {}) {
    ASSERT_TRUE(w->isVisible() && w->isEnabled())
        << w->objectName().toStdString() << " visible " << w->isVisible() << " enabled "
        << w->isEnabled() << " window visible " << w->window()->isVisible();
    QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    ++clicks;
  }

  // A person's answer to the wait that has begun.
  void Answer(Wait w) {
    MainWindow& f = mainWindow();
    switch (w) {
      case Wait::TurnMenu: {
        TurnMenu* menu = host->turnMenu();
        if (!menu || s.players[s.currentPlayer].controller != Person) return;
        const bool card = menu->buttons[1]->isEnabled() && Pick(4) == 0;
        Click(menu->buttons[card ? 1 : 0]);
        break;
      }
      case Wait::BattleCommandBox: {
        BattleCommandBox* box = host->battleCommandBox();
        if (!box || !box->buttons[0]->isEnabled()) return;  // the computer's box
        std::vector<int> on;
        for (int i = 0; i < 3; ++i) {
          if (box->buttons[i]->isEnabled()) on.push_back(i);
        }
        Click(box->buttons[on[Pick(static_cast<int>(on.size()))]]);
        break;
      }
      case Wait::CardChoice: {
        const PlayerState& hand = s.players[s.chooser];
        if (hand.controller != Person) return;
        std::vector<int> usable;
        for (int i = 0; i < hand.cardCount; ++i) {
          if (Game::Pickable(s.cardMode, hand.cards[i])) usable.push_back(i);
        }
        if (usable.empty() || Pick(8) == 0) {
          Click(f.cancelCardButton);
        } else {
          // Left of where the next card covers this one.
          Click(f.handRow[usable[Pick(static_cast<int>(usable.size()))]], QPoint(25, 50));
        }
        break;
      }
      case Wait::Question:
        if (s.players[s.currentPlayer].controller != Person) return;
        Click(f.answerButtons[Pick(2)]);
        break;
      case Wait::BattlePhase:
        break;
    }
  }

  Mt19937Rng choices{11};
  int clicks = 0;
};

TEST_F(WholeGame, PlaysToTheGoalByClicks) {
  int returnedToTitle = 0;
  host->onReturnToTitle = [&] { ++returnedToTitle; };
  QEventLoop untilOver;
  host->onDispatched = [&] {
    if (s.gameOver || s.turnNumber > 600) untilOver.quit();
  };
  host->StartGame();
  EXPECT_TRUE(mainWindow().isVisible());
  if (!s.gameOver) untilOver.exec();

  ASSERT_TRUE(s.gameOver) << "turn " << s.turnNumber;
  const bool onGoal =
      s.board[s.players[0].position] == CellGoal || s.board[s.players[1].position] == CellGoal;
  EXPECT_TRUE(onGoal);
  EXPECT_GT(clicks, 10);
  EXPECT_TRUE(mainWindow().backToTitleButton->isVisible());
  EXPECT_FALSE(mainWindow().cancelCardButton->isVisible());
  EXPECT_EQ(host->turnMenu(), nullptr);

  QTest::mouseClick(mainWindow().backToTitleButton, Qt::LeftButton);
  EXPECT_FALSE(mainWindow().isVisible());
  EXPECT_EQ(returnedToTitle, 0) << "the title comes back from the event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(returnedToTitle, 1);
}

TEST_F(WholeGame, QuitFromTheTurnMenuEndsTheProgramCleanly) {
  // Under the application's own loop, as in the program.
  bool startReturned = false;
  host->onWaitStarted = [this](Wait w) {
    if (w != Wait::TurnMenu) return;
    QTimer::singleShot(0, host.get(), [this] { Click(host->turnMenu()->buttons[4]); });
  };
  QTimer::singleShot(0, host.get(), [&] {
    host->StartGame();
    startReturned = true;
  });
  const int rc = QCoreApplication::exec();
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(host->quitting());
  EXPECT_TRUE(startReturned) << "the first turn unwound out of GameStart";
  EXPECT_EQ(host->turnMenu(), nullptr);
  EXPECT_EQ(s.box.kind, Box::TurnMenu) << "the menu was never answered";
  // Nothing more reaches the engine.
  const int turn = s.turnNumber;
  host->StartTimer(Timer::NextTurn, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(s.turnNumber, turn);
}

TEST_F(WholeGame, WaitingForAPersonTakesNoProcessorTime) {
  // While the menu and then a card choice wait for a click, the process
  // sleeps in its event loop: no spinning, no polling.
  host->ShowMainScreen();
  s.players[0].cardCount = 1;
  s.players[0].cards[0] = Apple;
  std::vector<double> busy;  // processor seconds per wall second of waiting
  host->onWaitStarted = [&](Wait w) {
    if (w != Wait::TurnMenu && w != Wait::CardChoice) return;
    // Let the box and the prompt finish painting, then measure one quiet second.
    QTimer::singleShot(300, host.get(), [&, w] {
      const std::clock_t cpu = std::clock();
      const auto wall = std::chrono::steady_clock::now();
      QTimer::singleShot(1000, host.get(), [&, w, cpu, wall] {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        busy.push_back(static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC / seconds);
        Click(w == Wait::TurnMenu ? static_cast<QWidget*>(host->turnMenu()->buttons[1])
                                  : mainWindow().cancelCardButton);
      });
    });
  };
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  EXPECT_EQ(PlayStepFor(*host, game->OpenCardChoice(0, CardUseBoard)), ChoiceCancelled);
  ASSERT_EQ(busy.size(), 2u);
  for (double b : busy) EXPECT_LT(b, 0.1);
}

}  // namespace
}  // namespace perna::view::test
