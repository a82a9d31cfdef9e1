#include "state/codes.h"
#include "state/game_state.h"

namespace perna {

void InitFixedTables(GameState& s) {
  s.characterNames = {"ヴォルカス", "ミトリアス"};
  s.enemyHp = {20, 30, 40, 50, 100, 300, 400};
  s.enemyAttack = {4, 8, 16, 20, 20, 30, 40};
  s.enemyAgility = {15, 25, 30, 35, 30, 35, 40};
}

const char* TimerName(Timer t) {
  switch (t) {
    case Timer::Next:
      return "tm_Next";
    case Timer::Next2:
      return "tm_Next2";
    case Timer::Battle:
      return "tm_Battle";
    case Timer::ComCard:
      return "tm_Com_Card";
    case Timer::ComSelect:
      return "tm_Com_Select";
    case Timer::MenuCom:
      return "tm_Com (turn menu)";
    case Timer::CommandCom:
      return "tm_Com (command box)";
    case Timer::Count:
      break;
  }
  return "?";
}

const char* WaitName(Wait w) {
  switch (w) {
    case Wait::CardChoice:
      return "card choice";
    case Wait::Question:
      return "two-button question";
    case Wait::BattlePhase:
      return "battle phase";
    case Wait::TurnMenu:
      return "turn menu";
    case Wait::CommandBox:
      return "battle command box";
  }
  return "?";
}

}  // namespace perna
