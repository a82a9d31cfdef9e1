// SPDX-License-Identifier: GPL-3.0-or-later
// Every fixed interval of the game, in milliseconds, in one place.
#pragma once

namespace perna::timing {

// One-shot timers.
inline constexpr int kNextTurn = 2000;        // gap between game turns
inline constexpr int kNextBattleTurn = 500;   // gap between battle turns
inline constexpr int kBattleAction = 500;     // gap between battle actions
inline constexpr int kComputerCard = 2000;    // the computer "thinking" over a card
inline constexpr int kComputerAnswer = 1000;  // ... over a question
inline constexpr int kComputerBox = 1000;     // ... on the turn menu and the command box

// Dice and walking.
inline constexpr int kDiceFrame = 100;
inline constexpr int kWalkFrame = 100;

// Message bar: per character (speed + 1) * 50, reading pause loop of 5 ms steps.
inline constexpr int kTypeUnit = 50;
inline constexpr int kReadStep = 5;
inline constexpr int kFastReadPause = 1500;

// Field events and obstacles.
inline constexpr int kJumpPause = 1000;  // bird and rabbit
inline constexpr int kSpringItemPause = 500;
inline constexpr int kAlchemyReady = 1000;
inline constexpr int kAlchemyStage1 = 200;
inline constexpr int kAlchemyStage2 = 400;
inline constexpr int kAlchemyStage3 = 500;

// Battle.
inline constexpr int kAttackWindup = 300;  // character 0 choosing attack
inline constexpr int kAttackApproach = 200;
inline constexpr int kEnemyPause = 200;
inline constexpr int kSlideStep = 10;
inline constexpr int kEffectPrelude = 500;
inline constexpr int kEffectFrame = 10;
inline constexpr int kRewardPause = 500;

// Fast computer turns: while the computer acts and no person is asked
// anything, its pauses, reading pauses and one-shot timers last a quarter of
// their time and its messages are typed at once. Game::PaceNow decides when.
enum class Pace { Normal, Fast };
inline constexpr int kFastDivisor = 4;
constexpr int Paced(int ms, Pace pace) { return pace == Pace::Fast ? ms / kFastDivisor : ms; }

}  // namespace perna::timing
