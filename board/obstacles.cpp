// Obstacles. (Minimal: the board-play work fills this in.)
#include "state/game.h"

namespace perna {

void Game::Obstacle(int) {}

}  // namespace perna
