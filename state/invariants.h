// SPDX-License-Identifier: GPL-3.0-or-later
// The one definition of a valid game: the rules every state the game reaches
// obeys. Soak runs and tests check them as the game runs; the save loader
// holds a restored game to them.
#pragma once

#include <string>

#include "state/game_state.h"

namespace perna {

// The rules that hold between game turns, at the turn menu and after every
// battle action. Returns an empty string, or the first broken rule.
std::string CheckReachableState(const GameState& s);

struct InvariantChecker {
  int lastTurn = 0;
  // CheckReachableState and the rules of the moment. `where` is "turn"
  // (between game turns: no battle, and the turn number grew unless at its
  // ceiling), "menu" (the turn menu is open; a person's game saved now must
  // load back the same) or "battle" (after a battle action).
  std::string Check(const GameState& s, const std::string& where);
};

}  // namespace perna
