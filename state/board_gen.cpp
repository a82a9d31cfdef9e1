// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/game.h"

namespace perna {

// Builds the starting state of a game: players and settings, then the track, then cleared play
// bookkeeping. MakeBoard reads the map scale that SetUpPlayers stores, so the players must be set
// up first. The track is drawn from the game's own generator, so the same generator state and
// scale give the same cells.
void Game::MakeBoard() {
  const int m = s.mapScale;
  const int n = 40 * m;
  for (int i = 0; i < n; ++i) {
    const int r = R(50) + 1;
    uint8_t cell = CellEmpty;
    if (r <= 18) {
      cell = CellItem;
    } else if (r <= 30) {
      // The cells at 10, 20 and 30 times the scale refuse an enemy and draw again for a milder
      // cell, which uses up one extra draw.
      if (i != 10 * m && i != 20 * m && i != 30 * m) {
        cell = CellEnemy;
      } else {
        const int r2 = R(10) + 1;
        cell = r2 == 1 ? CellItem : r2 == 2 ? CellStatUp : CellEmpty;
      }
    } else if (r == 39 || r == 40) {
      cell = CellStatUp;
    } else if (r == 41) {
      cell = CellStatDown;
    }
    s.board[i] = cell;
  }
  s.board[0] = CellStart;
  // These overwrite what the loop drew, so the draw count is unaffected. With scale 3 the bosses
  // stand at 58, 88 and 118, the goal at 119.
  s.board[20 * m - 2] = CellBoss1;
  s.board[30 * m - 2] = CellBoss2;
  s.board[40 * m - 2] = CellBoss3;
  s.board[40 * m - 1] = CellGoal;
}

void Game::SetUpPlayer(int player, int choice) {
  PlayerState& p = s.players[player];
  const bool a = choice == 1;
  p.character = a ? 0 : 1;
  p.controller = Person;
  p.hp = p.maxHp = a ? 150 : 200;
  p.attack = a ? 10 : 20;
  p.alchemy = a ? 20 : 10;
  p.agility = a ? 20 : 10;
  p.cardCount = 0;
  p.position = 0;
  p.condition = 0;
  p.conditionTurns = 0;
  if (!a) s.characterBPlayer = static_cast<int16_t>(player);
}

void Game::ResetPlayVariables() {
  // A game that was left (or a load) must not inherit the last game's battle
  // or choice bookkeeping. Guide flags and the last background stay.
  s.battlePending = {};
  s.battleCarriedOver = {};
  s.battleActive = 0;
  s.battleTurn = 0;
  s.battleCommand = {};
  s.battleCardSlot = {};
  s.choiceState = 0;
  s.messageSkip = 0;
  s.questionOpen = false;
  s.gameOver = false;
  s.box = {};
}

void Game::SetUpNewGame(const NewGameSetup& o) {
  SetUpPlayers(o);
  MakeBoard();
  ResetPlayVariables();
}

void Game::SetUpPlayers(const NewGameSetup& o) {
  SetUpPlayer(0, o.character0IsPlayer0 ? 1 : 2);
  SetUpPlayer(1, o.character0IsPlayer0 ? 2 : 1);
  // SetUpPlayer makes each player a person, so the computer's seats must be marked after both
  // calls.
  if (o.player0Computer) s.players[0].controller = Computer;
  if (o.player1Computer) s.players[1].controller = Computer;
  s.mapScale = static_cast<int16_t>(o.mapScale);
  s.tutorialOn = o.tutorial ? 1 : 0;
  s.messageSpeed = 1;
  s.soundOn = 1;
  s.turnNumber = 1;
  s.firstPlayer = 0;
  s.currentPlayer = 0;
}

}  // namespace perna
