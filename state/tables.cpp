// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/codes.h"
#include "state/game.h"
#include "state/game_state.h"
#include "state/text.h"

namespace perna {
namespace {

// Character A's and B's names: the game keeps the Japanese, each a msgid
// translated where shown, its length and cells counted as the program
// compiles.
constexpr text::Literal kCharacterNames[2] = {N_("ヴォルカス"), N_("ミトリアス")};

}  // namespace

void InitFixedTables(GameState& s) {
  s.characterNames = {kCharacterNames[0].msgid, kCharacterNames[1].msgid};
  s.enemyHp = {20, 30, 40, 50, 100, 300, 400};
  s.enemyAttack = {4, 8, 16, 20, 20, 30, 40};
  s.enemyAgility = {15, 25, 30, 35, 30, 35, 40};
}

const char* TimerName(Timer t) {
  switch (t) {
    case Timer::NextTurn:
      return "next turn";
    case Timer::NextBattleTurn:
      return "next battle turn";
    case Timer::BattleAction:
      return "battle action";
    case Timer::ComputerCard:
      return "computer card";
    case Timer::ComputerAnswer:
      return "computer answer";
    case Timer::ComputerMenu:
      return "computer turn menu";
    case Timer::ComputerCommand:
      return "computer battle command";
    case Timer::Count:
      break;
  }
  // Reached by Timer::Count and by a value outside the enum, so the result is never null.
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
    case Wait::BattleCommandBox:
      return "battle command box";
  }
  return "?";
}

// The names InitFixedTables gives every game (the state's copy is for the
// screens), their cells already counted.
Text Game::CharacterName(int character) const {
  const int c = character == 0 ? 0 : 1;
  return T(kCharacterNames[c]);
}

}  // namespace perna
