// SPDX-License-Identifier: GPL-3.0-or-later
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

// The hand holds at most this many cards.
inline constexpr int kHandSize = 10;

// EnemySlot::kind of a slot without an enemy.
inline constexpr int16_t kNoEnemy = -1;

// Hero poses, the pictures heroA_NN / heroB_NN. Both heroes face left.
enum Pose : int {
  PoseNone = -1,  // the piece is not drawn
  PoseStanding = 0,
  PoseWalk1 = 1,
  PoseWalk2 = 2,
  PoseBattleStance = 3,
  PoseReady = 4,
  PoseAttackStart = 5,
  PoseApproach = 6,
  PoseStrike = 7,
  PoseAlchemy1 = 8,  // the glow growing over three frames
  PoseAlchemy2 = 9,
  PoseAlchemy3 = 10,
  PoseHurt = 11,
  PoseResting = 12,  // asleep, or absorbed in a cat
};

// The two frames of an enemy picture.
enum EnemyFrame : int { EnemyAtRest = 0, EnemyHit = 1 };

// Speech bubbles beside a hero.
enum Bubble : int {
  BubbleRestore = -1,  // put back what the last bubble covered
  BubbleNone = 0,
  BubbleUrge = 1,  // at the start of a person's turn
  BubbleJoy = 2,
  BubbleDisappointment = 3,
  BubbleSettingOff = 4,
  BubbleAttackCry = 5,
  BubbleEffort = 6,
  BubblePain = 7,
  BubbleSleepOrDelight = 8,  // A asleep ("Zzz"), B delighted (a heart)
};

// Field events; each has the event picture of the same number.
enum FieldEventId : int {
  EventHotSpring = 1,
  EventMushroom = 2,
  EventCat = 3,
  EventFlower = 4,
  EventSwamp = 5,
  EventWhiteMonkey = 6,
  EventBigBird = 7,
  EventRabbit = 8,
  EventShiningSpring = 9,
  EventFireWall = 10,  // the three obstacles
  EventChasm = 11,
  EventIcicle = 12,
  EventSquirrel = 13,
};
inline constexpr int kFieldEventCount = 13;
// The event picture of the big bird carrying the hero off.
inline constexpr int kBigBirdFlyingPicture = 71;
// ShowEventPicture: hide the event picture.
inline constexpr int kNoEventPicture = -1;

// Buttons of the turn menu, numbered from 1 as the engine receives them.
enum TurnMenuButton : int {
  MenuDice = 1,
  MenuCard = 2,
  MenuSave = 3,
  MenuSettings = 4,
  MenuQuit = 5
};

// Battle commands, the buttons of the battle command box (from 1).
enum BattleCommand : int { CommandAttack = 1, CommandAlchemy = 2, CommandCard = 3 };

// DrawActor: every actor, with the bubble given to both heroes.
inline constexpr int kEveryActor = -1;

// AddStat indexes.
enum Stat : int { StatHp = 0, StatMaxHp = 1, StatAttack = 2, StatAlchemy = 3, StatAgility = 4 };

// Card choice modes (cardMode).
enum CardMode : int16_t { CardUseBoard = 0, CardUseBattle = 1, CardDiscard = 2 };

// choiceState values.
enum ChoiceState : int16_t { ChoiceDone = 0, ChoiceWaiting = 1, ChoiceCancelled = 2 };

// The game's one-shot timers, by what they start when they fire.
enum class Timer : int {
  NextTurn,         // the next game turn
  NextBattleTurn,   // the next battle turn
  BattleAction,     // the next action of a battle turn
  ComputerCard,     // the computer picks a card
  ComputerAnswer,   // the computer answers a question
  ComputerMenu,     // the computer chooses on the turn menu
  ComputerCommand,  // the computer chooses on the battle command box
  Count
};
inline constexpr int kTimerCount = static_cast<int>(Timer::Count);
const char* TimerName(Timer t);

// What a wait is waiting for; tells a headless player which answers exist.
enum class Wait {
  CardChoice,        // choiceState leaves 1 (card pick, discard)
  Question,          // choiceState leaves 1 (two-button question)
  BattlePhase,       // battleActive leaves 1
  TurnMenu,          // the turn menu is open
  BattleCommandBox,  // the battle command box is open
};
const char* WaitName(Wait w);

// Modal boxes the engine opens.
enum class Box { None, TurnMenu, BattleCommandBox };

// Buttons of the main window that the engine shows, hides or disables.
enum class Button { CancelCard, Answer0, Answer1, BackToTitle };

}  // namespace perna
