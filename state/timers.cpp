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

// Not a coroutine: the steps it gives are, and nothing runs until they start
// (a handler that never waits runs in the call for a host that starts the
// step at once).
Task<> Game::OnTimer(Timer t, bool startedAtOnce) {
  void (Game::*handler)() = nullptr;
  switch (t) {
    case Timer::NextTurn:
      return OnNextTurnTimer();
    case Timer::NextBattleTurn:
      return OnNextBattleTurnTimer();
    case Timer::BattleAction:
      return OnBattleActionTimer();
    case Timer::ComputerCard:
      handler = &Game::OnComputerCardTimer;
      break;
    case Timer::ComputerAnswer:
      handler = &Game::OnComputerAnswerTimer;
      break;
    case Timer::ComputerMenu:
      handler = &Game::OnComputerMenuTimer;
      break;
    case Timer::ComputerCommand:
      handler = &Game::OnComputerCommandTimer;
      break;
    case Timer::Count:
      return {};
  }
  if (!startedAtOnce) return Later(*this, handler);
  (this->*handler)();
  return {};
}

}  // namespace perna
