// The turn menu: dice, card, save, settings, quit.
#include "state/game.h"
#include "state/timing.h"

namespace perna {

void Game::OpenTurnMenu(bool cardEnabled, bool saveEnabled) {
  s.box.kind = Box::TurnMenu;
  s.box.enabled = {true, cardEnabled, saveEnabled, true, true};
  if (s.players[s.currentPlayer].controller == Computer) {
    s.box.enabled = {};
    host.StartTimer(Timer::MenuCom, timing::kBoxCom);
  }
  host.RunBox(Box::TurnMenu);
}

void Game::TurnMenu_Click(int button) {
  if (s.box.kind != Box::TurnMenu || button < 1 || button > 5 || !s.box.enabled[button - 1]) {
    return;
  }
  switch (button) {
    case 1:
    case 2:
      s.menuChoice = static_cast<int16_t>(button);
      host.StopTimer(Timer::MenuCom);
      s.box.kind = Box::None;
      host.CloseBox(Box::TurnMenu);
      break;
    case 3:
      host.OpenSaveScreen();
      break;
    case 4:
      host.OpenSettings();
      break;
    case 5:
      host.Quit();
      break;
  }
}

void Game::ComputerMenuChoice() {
  const int p = s.currentPlayer;
  const PlayerState& P = s.players[p];
  if (P.hp < P.maxHp / 2) {
    int slot = FindCard(p, Acorn);
    if (slot == -1) slot = FindCard(p, Apple);
    if (slot != -1) {
      s.comCardSlot = static_cast<int16_t>(slot);
      s.menuChoice = 2;
    } else {
      s.menuChoice = 1;
    }
    return;
  }
  if (P.condition == CondSwamp) {
    const int ahead = P.position + 1 < 200 ? int{s.board[P.position + 1]} : int{CellEmpty};
    if (ahead != CellItem && ahead != CellStatUp) {
      for (int id = Move2; id <= Move6; ++id) {
        const int slot = FindCard(p, id);
        if (slot != -1) {
          s.comCardSlot = static_cast<int16_t>(slot);
          s.menuChoice = 2;
          return;
        }
      }
    }
  }
  s.menuChoice = 1;
}

void Game::TurnMenu_tm_Com_Timer() {
  host.StopTimer(Timer::MenuCom);
  if (s.box.kind != Box::TurnMenu) return;
  ComputerMenuChoice();
  s.box.kind = Box::None;
  host.CloseBox(Box::TurnMenu);
}

}  // namespace perna
