// SPDX-License-Identifier: GPL-3.0-or-later
// The stronger computer ("つよい"): at a decision it tries each option the
// rules allow by playing the game forward many times on a copy of the state,
// with the game's own tactics for both players, and keeps the option that
// wins most often, when it beats the game's own choice by more than chance.
#pragma once

#include <cstdint>
#include <vector>

#include "state/game.h"
#include "state/game_state.h"

namespace perna {

// A turn menu decision: the dice, or the card in `cardSlot`.
struct MenuOption {
  int menuChoice = MenuDice;
  int cardSlot = -1;
  friend bool operator==(const MenuOption&, const MenuOption&) = default;
};

// Continuations per option of a decision.
inline constexpr int kRolloutsPerOption = 64;
// Game turns a continuation plays at most before its position is scored.
inline constexpr int kRolloutTurns = 400;

// The options of player p at the turn menu: the dice first, then each kind
// of card the hand can use on the board (its first copy).
std::vector<MenuOption> TurnMenuOptions(const GameState& s, int p);

// Plays the game forward from `at` (player p's turn menu is open) with
// `first` as p's choice and the game's tactics everywhere else, on a copy of
// the state and with a generator of its own seeded with `seed`. Returns p's
// result: 1 a win, 0 a loss, 0.5 a tie; a continuation cut short after
// `maxTurns` game turns scores by the lead on the board, strictly between 0
// and 1.
double PlayForward(const GameState& at, int p, MenuOption first, uint64_t seed,
                   int maxTurns = kRolloutTurns);

class StrongMind final : public ComputerMind {
 public:
  // `seed` makes its continuations; the game's generator is never drawn.
  explicit StrongMind(uint64_t seed, int rollouts = kRolloutsPerOption)
      : seed_(seed), rollouts_(rollouts) {}

  bool ChooseTurnMenu(Game& g) override;

  // Each option of the last decision with its mean result, the game's own
  // choice first.
  struct Scored {
    MenuOption option;
    double score;
  };
  const std::vector<Scored>& lastScores() const { return lastScores_; }
  // The wall-clock time of each decision that had more than one option, ms.
  const std::vector<double>& decisionMs() const { return decisionMs_; }

 private:
  uint64_t seed_;
  int rollouts_;
  std::vector<Scored> lastScores_;
  std::vector<double> decisionMs_;
};

}  // namespace perna
