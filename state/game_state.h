// SPDX-License-Identifier: GPL-3.0-or-later
// The whole state of a game: the global values and the main screen's play
// variables. Game values are int16_t (the save layout depends on it); compute
// in int and narrow explicitly.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "state/codes.h"
#include "state/geometry.h"

namespace perna {

// Ceilings of the values that grow. No real game comes near them; they keep
// every int16 field clear of wrapping, and a save past them is refused.
// Hit points, maximum hit points, attack, alchemy and agility stay within
// -kStatLimit..kStatLimit (a status-down cell can take a stat below 0).
inline constexpr int kStatLimit = 9999;
// The turn number stops growing here.
inline constexpr int kTurnCeiling = 30000;

constexpr int16_t ClampStat(int v) {
  return static_cast<int16_t>(std::clamp(v, -kStatLimit, kStatLimit));
}
// An int computed from int16 fields, narrowed back without wrapping.
constexpr int16_t Saturate16(int v) {
  return static_cast<int16_t>(
      std::clamp<int>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

struct PlayerState {
  int16_t character = 0;
  int16_t controller = 0;
  int16_t hp = 0;
  int16_t maxHp = 0;
  int16_t attack = 0;
  int16_t alchemy = 0;
  int16_t agility = 0;
  int16_t cardCount = 0;
  std::array<int16_t, kHandSize> cards{};
  int16_t position = 0;
  int16_t condition = 0;
  int16_t conditionTurns = 0;

  friend bool operator==(const PlayerState&, const PlayerState&) = default;
};

struct EnemySlot {
  int16_t kind = 0;  // kNoEnemy when empty
  int16_t hp = 0;
  int16_t attack = 0;
  int16_t agility = 0;

  friend bool operator==(const EnemySlot&, const EnemySlot&) = default;
};

struct ActorView {
  int16_t pose = 0;
  int16_t x = 0;
  int16_t y = 0;
  int16_t done = 0;

  friend bool operator==(const ActorView&, const ActorView&) = default;
};

// State of the modal box the engine has open (turn menu or command box).
struct BoxState {
  Box kind = Box::None;
  std::array<bool, 5> enabled{};  // its buttons, top to bottom (the command box has 3)

  friend bool operator==(const BoxState&, const BoxState&) = default;
};

struct GameState {
  // --- global values ---
  std::array<int16_t, 3> saveSlotUsed{};
  int16_t turnNumber = 0;
  int16_t firstPlayer = 0;
  int16_t currentPlayer = 0;
  std::array<PlayerState, 2> players{};
  int16_t characterBPlayer = 0;
  int16_t mapScale = 0;
  std::array<uint8_t, 200> board{};
  int16_t messageSpeed = 0;
  int16_t soundOn = 0;
  int16_t tutorialOn = 0;
  std::array<std::string, 2> characterNames;
  std::array<int16_t, 7> enemyHp{};
  std::array<int16_t, 7> enemyAttack{};
  std::array<int16_t, 7> enemyAgility{};
  std::array<uint8_t, geometry::kCellsPerScreen> screenCells{};
  int16_t menuChoice = 0;
  std::array<std::array<EnemySlot, 4>, 2> enemySlots{};
  std::array<ActorView, 2> playerView{};
  std::array<ActorView, 4> enemyView{};
  int16_t computerCardSlot = 0;

  // --- main screen play variables ---
  std::array<int16_t, 2> battlePending{};
  std::array<int16_t, 2> battleCarriedOver{};
  int16_t battleActive = 0;
  int16_t battleTurn = 0;
  std::array<int16_t, 2> battleCommand{};
  int16_t battlePosition = 0;
  int16_t battleTutorialShown = 0;
  int16_t stepsToMove = 0;
  int16_t cardMode = 0;
  int16_t chosenItem = 0;
  int16_t choiceState = 0;
  std::array<int16_t, 2> battleCardSlot{};
  int16_t computerAnswer = 0;
  int16_t messageSkip = 0;
  std::array<int16_t, 8> tutorialShown{};
  std::string currentBackground;

  // --- engine bookkeeping the rules imply but do not name ---
  int16_t chooser = 0;        // whose hand a card choice picks from
  BoxState box;               // the open modal box, if any
  bool questionOpen = false;  // answerButtons(0) shown: a question is open
  bool gameOver = false;      // "タイトルに戻る" is showing
  int16_t battleAsked = 0;    // the participant the command box is asking

  // The cells this game plays on, 40 per map scale; the board bytes beyond
  // hold a longer map's leftovers. Never past the board, whatever mapScale.
  int TrackLength() const {
    return std::clamp(40 * int{mapScale}, 1, static_cast<int>(board.size()));
  }
  // The board index a position reads: a position past the goal reads as the
  // goal's cell, one below 0 as the start's.
  int TrackIndex(int position) const { return std::clamp(position, 0, TrackLength() - 1); }
  // Every rule reads the board through this, so no position reads off it.
  uint8_t CellAt(int position) const { return board[TrackIndex(position)]; }

  friend bool operator==(const GameState&, const GameState&) = default;
};

// The board's four areas are 10 * mapScale
// cells each, the last running on to the goal. The area of `position`, 0..3:
// it chooses the ordinary enemies, and a fall sends a hero back to its start.
// Off the track (never in a real game) it is still one of the four.
constexpr int AreaOf(int position, int mapScale) {
  if (mapScale < 1 || position < 0) return 0;
  const int area = position / (10 * mapScale);
  return area < 3 ? area : 3;
}
constexpr int AreaStart(int area, int mapScale) { return 10 * mapScale * area; }

// Fixed tables that the title screen fills at start-up.
void InitFixedTables(GameState& s);

}  // namespace perna
