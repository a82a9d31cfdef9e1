// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/game.h"

namespace perna {

namespace {
// A handler that never waits, as a step that runs when it is started (a
// host may start a tick's step later than it makes it).
Task<> Later(Game& g, void (Game::*handler)()) {
  (g.*handler)();
  co_return;
}
}  // namespace

// Not a coroutine: the steps it gives are, and nothing runs until they start.
Task<> Game::OnTimer(Timer t) {
  switch (t) {
    case Timer::NextTurn:
      return OnNextTurnTimer();
    case Timer::NextBattleTurn:
      return OnNextBattleTurnTimer();
    case Timer::BattleAction:
      return OnBattleActionTimer();
    case Timer::ComputerCard:
      return Later(*this, &Game::OnComputerCardTimer);
    case Timer::ComputerAnswer:
      return Later(*this, &Game::OnComputerAnswerTimer);
    case Timer::ComputerMenu:
      return Later(*this, &Game::OnComputerMenuTimer);
    case Timer::ComputerCommand:
      return Later(*this, &Game::OnComputerCommandTimer);
    case Timer::Count:
      break;
  }
  return {};
}

}  // namespace perna
