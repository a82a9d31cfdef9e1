// Field events. (Minimal: the board-play work fills this in.)
#include "state/game.h"

namespace perna {

void Game::ChooseFieldEvent() {}
void Game::FieldEvent(int) {}

void Game::ShowEventPicture(int n) {
  host.HideEventPicture();
  if (n == -1) return;
  host.LoadEventPicture(n);
}

void Game::ShowFoundCardFor(int) {}
void Game::TakeItem(int) {}

}  // namespace perna
