// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game: 298 bytes, little-endian int16 values and the board bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "state/game_state.h"
#include "state/invariants.h"

namespace perna {

inline constexpr size_t kSaveRecordSize = 298;
using SaveRecord = std::array<uint8_t, kSaveRecordSize>;

// Byte offsets of the record.
namespace save_offset {
inline constexpr size_t kTurn = 0;
inline constexpr size_t kFirstPlayer = 2;
inline constexpr size_t kCurrentPlayer = 4;
inline constexpr size_t kPlayer0 = 6;
inline constexpr size_t kPlayer1 = 48;
inline constexpr size_t kCharacterBPlayer = 90;
inline constexpr size_t kMapScale = 92;
inline constexpr size_t kBoard = 94;
inline constexpr size_t kMessageSpeed = 294;
inline constexpr size_t kSoundOn = 296;
}  // namespace save_offset

// The saved subset of a game state.
struct SavedGame {
  int16_t turnNumber = 0;
  int16_t firstPlayer = 0;
  int16_t currentPlayer = 0;
  std::array<PlayerState, 2> players{};
  int16_t characterBPlayer = 0;
  int16_t mapScale = 0;
  std::array<uint8_t, 200> board{};
  int16_t messageSpeed = 0;
  int16_t soundOn = 0;
};

SavedGame CaptureSavedGame(const GameState& s);
void RestoreSavedGame(const SavedGame& g, GameState& s);

SaveRecord EncodeSaveRecord(const SavedGame& g);
SavedGame DecodeSaveRecord(const SaveRecord& r);

// Checks that a record holds a game the game itself could have saved: its
// settings in range, player 0 a person, and the restored state obeying
// CheckReachableState at a turn menu (Moment::InPlay). Returns the first
// broken rule, if any.
Broken CheckSavedGame(const SavedGame& g);
// The same, as an empty string when valid, else what is wrong.
std::string ValidateSavedGame(const SavedGame& g);

// Decodes and validates raw file bytes (any length).
struct LoadResult {
  std::optional<SavedGame> game;
  std::string error;          // set when game is empty
  Fault fault = Fault::None;  // what the error is about
};
LoadResult ParseSaveFile(const uint8_t* data, size_t size);

}  // namespace perna
