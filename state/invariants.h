// SPDX-License-Identifier: GPL-3.0-or-later
// The one definition of a valid game: the rules every state the game reaches
// obeys. Soak runs and tests check them as the game runs; the save loader
// holds a restored game to them.
#pragma once

#include <string>

#include "state/game_state.h"

namespace perna {

// When a state is looked at. At a turn menu, and so in every save, the game
// goes on: no piece stands on the goal. After a game turn or a battle action
// a piece may just have reached it; the winner check comes next.
enum class Moment { InPlay, AnyTime };

// What a broken rule is about, in terms a player can be told.
enum class Fault {
  None,
  File,       // not a saved game at all: its size, or it cannot be read
  Settings,   // sound or message speed
  Players,    // characters, controllers, whose turn it is
  Turn,       // the turn number
  Position,   // a piece off the track, or on the goal of a game in play
  Board,      // the map length and its cells
  Stats,      // hit points, attack, alchemy, agility
  Cards,      // the hand
  Condition,  // asleep, walking round an obstacle, in the swamp
  Battle,     // the battle flags (never saved)
};

struct Broken {
  Fault fault = Fault::None;
  std::string rule;  // the first broken rule in words, empty when none
  explicit operator bool() const { return fault != Fault::None; }
};

// The rules that hold between game turns, at the turn menu and after every
// battle action. Returns the first broken rule, if any.
Broken CheckReachableState(const GameState& s, Moment when);

// The most turns a condition (CondNone .. CondSwamp) is given when it
// starts, by an event or an obstacle; they only count down from there.
constexpr int MostConditionTurns(int condition) {
  return condition == CondNone     ? 0
         : condition == CondAsleep ? 1
         : condition == CondSwamp  ? 3
                                   : 5;
}

struct InvariantChecker {
  int lastTurn = 0;
  // CheckReachableState and the rules of the moment. `where` is "turn"
  // (between game turns: no battle, and the turn number grew unless at its
  // ceiling), "menu" (the turn menu is open: the game is in play, and a
  // person's game saved now must load back the same) or "battle" (after a
  // battle action). Returns the broken rule, or an empty string.
  std::string Check(const GameState& s, const std::string& where);
};

}  // namespace perna
