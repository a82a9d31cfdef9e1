// SPDX-License-Identifier: GPL-3.0-or-later
// A short digest of the game as a game turn ends: a record keeps one at every
// turn, so a lost, added or edited input shows as a difference in the game
// instead of quietly playing another one; two games kept in step compare it.
#pragma once

#include <cstdint>

#include "state/game_state.h"

namespace perna {

struct Input;

// The inputs a game has accepted, folded one after another from
// kInputChainStart: a changed input shows even where the game's state
// comes out the same (an attack and a spell that both beat the enemy).
inline constexpr uint32_t kInputChainStart = 2166136261u;
uint32_t ChainInput(uint32_t chain, const Input& in);

// FNV-1a (32 bits) over `inputs` (the chain of the inputs so far) and the values that decide how the game goes on, as
// little-endian bytes in a fixed order: the turn and whose it is, the
// settings the game carries (sound, message speed, guide), both players,
// the board's track, the battles marked or carried over with the enemies a
// carried-over battle keeps, the guide lines already spoken, and `draws`,
// the generator's draws so far. The same on every machine and build; what
// is only drawn on the screen is left out.
uint32_t TurnDigest(const GameState& s, uint64_t draws, uint32_t inputs);

}  // namespace perna
