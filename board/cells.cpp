// Cell effects. (Minimal: the board-play work fills this in.)
#include "state/game.h"

namespace perna {

void Game::ResolveCell() {
  const int cp = s.currentPlayer;
  s.battlePending[cp] = 0;
  const int v = s.board[s.players[cp].position];
  if (v == CellEnemy || (v >= CellBoss1 && v <= CellBoss3)) s.battlePending[cp] = 1;
}

void Game::Guide(int) {}
void Game::ItemCell() {}
void Game::StatusCell(bool) {}
void Game::FullHandDiscard(int) {}

}  // namespace perna
