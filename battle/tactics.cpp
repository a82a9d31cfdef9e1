// SPDX-License-Identifier: GPL-3.0-or-later
// The battle command box and the computer's tactics.
#include "state/game.h"
#include "state/rng.h"

namespace perna {

void Game::OnBattleCommandChosen(int button) {
  // Buttons count from 1, enabled[] from 0. Clearing box.kind below makes a second click on the
  // same box stop at this check.
  if (s.box.kind != Box::BattleCommandBox || button < 1 || button > 3 ||
      !s.box.enabled[button - 1]) {
    return;
  }
  Accept(Input::Kind::Command, s.battleAsked, button);
  s.menuChoice = static_cast<int16_t>(button);
  host.StopTimer(Timer::ComputerCommand);
  s.box.kind = Box::None;
  host.CloseBox(Box::BattleCommandBox);
}

void Game::OnComputerCommandTimer() {
  host.StopTimer(Timer::ComputerCommand);
  if (s.box.kind != Box::BattleCommandBox) return;
  if (!AskMind(s.battleAsked, Decision::BattleCommand)) ComputerTactics();
  s.box.kind = Box::None;
  host.CloseBox(Box::BattleCommandBox);
}

void Game::ComputerTactics() {
  // The participant being asked: with one computer player it is that player;
  // when both are the computer each decides for itself.
  const int p = s.battleAsked;
  const int cp = s.currentPlayer;
  const PlayerState& P = s.players[p];
  auto use = [&](int item) {
    // A missing item changes neither field, so the caller can go on to its next choice.
    const int slot = FindCard(p, item);
    if (slot == -1) return false;
    s.computerCardSlot = static_cast<int16_t>(slot);
    s.menuChoice = CommandCard;
    return true;
  };
  auto anyMaterial = [&] {
    for (int id = Fire; id <= Metal; ++id) {
      if (use(id)) return true;
    }
    return false;
  };

  // Integer division: with maxHp 100 this needs hp below 4, and with maxHp under 25 the limit is
  // 0.
  if (P.hp < P.maxHp / 25 && anyMaterial()) return;

  int sumAttack = 0;
  for (const EnemySlot& e : s.enemySlots[cp]) {
    if (e.kind != kNoEnemy) sumAttack += e.attack;
  }

  if (P.hp < P.maxHp / 2) {
    // hp / 5 is truncated: hp 64 gives 12, so a summed enemy attack of 9 (10.8) passes and 11
    // (13.2) does not.
    if (sumAttack * 1.2 < static_cast<double>(P.hp / 5) && use(Acorn)) return;
    if (use(Apple)) return;
  }

  if (s.enemySlots[cp][3].kind > 3 && anyMaterial()) return;

  const int attackScore = P.attack + P.attack / 20;
  // Attack 50 scores 52; alchemy 80 scores 0.7 * 84 = 58.8, so 59, and alchemy is chosen. A tie
  // goes to alchemy too.
  const int alchemyScore = Nearest(0.7 * (P.alchemy + P.alchemy / 20));
  s.menuChoice = attackScore > alchemyScore ? CommandAttack : CommandAlchemy;
}

}  // namespace perna
