// SPDX-License-Identifier: GPL-3.0-or-later
// The stronger computer's advice to a person: at the person's decision,
// every option the rules allow with its chance to win as the look-ahead
// estimates it. Worked out on copies of the game with generators of their
// own: the game's generator is never drawn and its record never touched.
#pragma once

#include <optional>
#include <vector>

#include "mind/lookahead.h"
#include "state/game.h"

namespace perna {

struct AdvisedOption {
  Option option;
  double chance = 0;  // the mean of its continuations' results, 0 to 1
};

struct Advice {
  DecisionPoint point;
  // Each option once (one copy of each kind of card), in the rules' order.
  std::vector<AdvisedOption> options;
  int best = 0;  // the option with the highest chance (the first of equals)
};

// Why a person who asks is given no advice.
enum class NoAdvice {
  NotAsked,   // no person is asked anything now
  CardToUse,  // choosing a card to use: the advice is the menu's (or the box's)
};

// The decision a person is asked now and its options, if the advice weighs
// it (every chance still 0), without playing anything.
std::optional<Advice> AdviceAsked(const Game& g, NoAdvice* why = nullptr);

// The advice at the decision a person is asked now, as つよい thinks
// (`how`): continuations per option of a two-option decision (fewer per
// option with more options, never fewer than its floor), each the
// decision's game turn played again from its start (Game::keepTurnStart
// must be on). The same game gives the same advice: its seeds come from
// where the decision stands.
std::optional<Advice> AdviseOn(const Game& g, NoAdvice* why = nullptr,
                               const Thinking& how = ThinkingOf(kStrongThinking));

}  // namespace perna
