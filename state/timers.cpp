#include "state/game.h"

namespace perna {

void Game::OnTimer(Timer t) {
  switch (t) {
    case Timer::Next:
      tm_Next_Timer();
      break;
    case Timer::Next2:
      tm_Next2_Timer();
      break;
    case Timer::Battle:
      tm_Battle_Timer();
      break;
    case Timer::ComCard:
      tm_Com_Card_Timer();
      break;
    case Timer::ComSelect:
      tm_Com_Select_Timer();
      break;
    case Timer::MenuCom:
      TurnMenu_tm_Com_Timer();
      break;
    case Timer::CommandCom:
      CommandBox_tm_Com_Timer();
      break;
    case Timer::Count:
      break;
  }
}

}  // namespace perna
