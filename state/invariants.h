// Rules that hold after every game turn and every battle action. A broken
// one means an engine fault; soak runs and tests stop on it.
#pragma once

#include <string>

#include "state/game_state.h"

namespace perna {

struct InvariantChecker {
  int lastTurn = 0;
  // Returns an empty string, or the first broken rule. `where` is "turn"
  // (between game turns) or "battle" (after a battle action).
  std::string Check(const GameState& s, const std::string& where);
};

}  // namespace perna
