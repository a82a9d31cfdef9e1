// Shared codes of the game: cells, conditions, items, enemies, timers.
#pragma once

#include <cstdint>

namespace perna {

// Board cell codes.
enum Cell : uint8_t {
  CellStart = 0,
  CellGoal = 1,
  CellItem = 2,
  CellEnemy = 3,
  CellStatUp = 4,
  CellStatDown = 5,
  CellBoss1 = 6,
  CellBoss2 = 7,
  CellBoss3 = 8,
  CellEmpty = 255,
};

// Player conditions (PlayerState::condition).
enum Condition : int16_t {
  CondNone = 0,
  CondAsleep = 1,  // character 0 asleep / character 1 absorbed in a cat
  CondDetourFire = 2,
  CondDetourCrack = 3,
  CondDetourIce = 4,
  CondSwamp = 5,
};

enum Controller : int16_t { Person = 0, Computer = 1 };

// Item ids.
enum ItemId : int16_t {
  Acorn = 0,
  Apple = 1,
  Fire = 2,
  Water = 3,
  Rock = 4,
  Metal = 5,
  Move1 = 6,
  Move2 = 7,
  Move3 = 8,
  Move4 = 9,
  Move5 = 10,
  Move6 = 11,
  GoldCoin = 12,
  SilverCoin = 13,
};
inline constexpr int kItemCount = 14;

// AddStat indexes.
enum Stat : int { StatHp = 0, StatMaxHp = 1, StatAttack = 2, StatAlchemy = 3, StatAgility = 4 };

// Card choice modes (cardMode).
enum CardMode : int16_t { CardUseBoard = 0, CardUseBattle = 1, CardDiscard = 2 };

// choiceState values.
enum ChoiceState : int16_t { ChoiceDone = 0, ChoiceWaiting = 1, ChoiceCancelled = 2 };

// The game's one-shot timers. The two box timers belong to the turn menu and
// the battle command box.
enum class Timer : int {
  Next,        // tm_Next
  Next2,       // tm_Next2
  Battle,      // tm_Battle
  ComCard,     // tm_Com_Card
  ComSelect,   // tm_Com_Select
  MenuCom,     // tm_Com of the turn menu
  CommandCom,  // tm_Com of the battle command box
  Count
};
inline constexpr int kTimerCount = static_cast<int>(Timer::Count);
const char* TimerName(Timer t);

// What a wait is waiting for; tells a headless player which answers exist.
enum class Wait {
  CardChoice,   // choiceState leaves 1 (card pick, discard)
  Question,     // choiceState leaves 1 (two-button question)
  BattlePhase,  // battleActive leaves 1
  TurnMenu,     // the turn menu is open
  CommandBox,   // the battle command box is open
};
const char* WaitName(Wait w);

// Modal boxes the engine opens.
enum class Box { None, TurnMenu, CommandBox };

// Buttons of the main screen that the engine shows, hides or disables.
enum class Button { CardCancel, Select0, Select1, End };

}  // namespace perna
