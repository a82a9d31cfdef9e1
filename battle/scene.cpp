// The battle scene's view records. (Minimal.)
#include "state/game.h"

namespace perna {

void Game::DrawActor(int, int, int) {}
void Game::SlideActor(int, int, int) {}
void Game::ShowBattleEffect(int, int) {}

}  // namespace perna
