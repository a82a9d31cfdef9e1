// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/game.h"

namespace perna {

void Game::OnTimer(Timer t) {
  switch (t) {
    case Timer::NextTurn:
      OnNextTurnTimer();
      break;
    case Timer::NextBattleTurn:
      OnNextBattleTurnTimer();
      break;
    case Timer::BattleAction:
      OnBattleActionTimer();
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
