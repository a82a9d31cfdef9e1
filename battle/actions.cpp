// Battle actions. (Minimal: the battle work fills this in.)
#include "state/game.h"

namespace perna {

void Game::tm_Battle_Timer() { host.StopTimer(Timer::Battle); }
int Game::NextActor() const { return -1; }
void Game::EnemyAttack(int) {}
void Game::PlayerAttack(int) {}
void Game::PlayerAlchemy(int, int) {}
void Game::PlayerCard(int) {}
void Game::DefeatPlayer(int, bool&) {}
void Game::EndOfActionChecks() {}
void Game::Victory() {}

}  // namespace perna
