// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/game.h"

namespace perna {

// Hands a fired timer to its handler. The turn and battle handlers are awaited, so this task ends
// only after their waits; the computer's handlers are called directly and finish before it
// returns.
Task<> Game::OnTimer(Timer t) {
  switch (t) {
    case Timer::NextTurn:
      co_await OnNextTurnTimer();
      break;
    case Timer::NextBattleTurn:
      co_await OnNextBattleTurnTimer();
      break;
    case Timer::BattleAction:
      co_await OnBattleActionTimer();
      break;
    case Timer::ComputerCard:
      OnComputerCardTimer();
      break;
    case Timer::ComputerAnswer:
      OnComputerAnswerTimer();
      break;
    case Timer::ComputerMenu:
      OnComputerMenuTimer();
      break;
    case Timer::ComputerCommand:
      OnComputerCommandTimer();
      break;
    case Timer::Count:
      break;
  }
}

}  // namespace perna
