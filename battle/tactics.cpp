// The battle command box and the computer's tactics. (Minimal.)
#include "state/game.h"

namespace perna {

void Game::CommandBox_Click(int) {}
void Game::CommandBox_tm_Com_Timer() { host.StopTimer(Timer::CommandCom); }
void Game::ComputerTactics() {}

}  // namespace perna
