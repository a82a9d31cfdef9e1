// SPDX-License-Identifier: GPL-3.0-or-later
// A person's decision as a value: who is asked and every answer the rules
// allow at that moment, each as the game's record would write it. Whoever
// plays a person (the window, a record played back, a headless player)
// answers through Game::Decide, which takes only one of these.
#pragma once

#include <vector>

#include "state/codes.h"
#include "state/record.h"

namespace perna {

// The message speeds the settings box offers, 1 (slowest) to this.
inline constexpr int kMessageSpeedCount = 3;

struct PendingDecision {
  Wait kind = Wait::TurnMenu;
  // The person asked: the current player at the turn menu and a question,
  // the participant asked in the command box, the chooser of a card choice,
  // and for the computer's discard the person who may say "やめる" to it.
  int player = 0;
  // Every answer taken now, at turn s.turnNumber; never empty. The computer's
  // discard offers only "やめる" (with the computer as its player, as the
  // record has it), and the choice goes on without an answer.
  std::vector<Input> options;
};

}  // namespace perna
