// The battle phase. (Minimal: the battle work fills this in.)
#include "state/game.h"

namespace perna {

void Game::BattlePhase() {
  // Battles are not fought yet: pending battles simply lapse.
  s.battlePending = {};
}

void Game::BattleRound(int, int, int, int, int) {}
void Game::tm_Next2_Timer() { host.StopTimer(Timer::Next2); }
void Game::HomePosition(int, int16_t&, int16_t&) const {}

}  // namespace perna
