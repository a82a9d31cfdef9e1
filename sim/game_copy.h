// SPDX-License-Identifier: GPL-3.0-or-later
// A game copied at a decision, and resumed. A game that keeps its turn start
// (Game::keepTurnStart) holds, for its present game turn, the state and the
// generator as the turn began and every answer given since (Game::TurnStart);
// no timer runs as a turn begins, so nothing of the host is in it. Resuming
// plays that turn again on a headless host: the same draws, the people's
// inputs each at the first moment the game takes it (as a record is played
// back), the minds' decisions as they were taken. The copy then stands at
// the decision the original stands at, and answered alike it plays exactly
// the original's game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sim/headless_host.h"
#include "state/game.h"
#include "state/rng.h"

namespace perna {

// A generator that can be switched to another from the next draw on: a copy
// plays the turn on a clone of the original's, a continuation goes on with
// one of its own.
class SwitchableRng final : public Rng {
 public:
  explicit SwitchableRng(std::unique_ptr<Rng> first) : inner_(std::move(first)) {
    CountFrom(inner_->draws());
  }
  void SwitchTo(std::unique_ptr<Rng> next) { inner_ = std::move(next); }
  std::unique_ptr<Rng> Clone() const override {
    return std::make_unique<SwitchableRng>(inner_->Clone());
  }

 protected:
  double Draw() override { return inner_->Rnd(); }

 private:
  std::unique_ptr<Rng> inner_;
};

// Turn `t` played again on a state, host, generator and Game of its own.
// `people` is asked for the people once the turn's inputs are given, and
// `minds` decide for the computer once its minds' decisions are taken. Both
// are asked before the decision the copy was made at too (a pause, a
// computer's discard), where the original's declined: one that acts before
// the decision plays another game. `t` outlives it.
class ResumedGame {
 public:
  explicit ResumedGame(const Game::TurnStart& t, Policy* people = nullptr,
                       std::array<ComputerMind*, 2> minds = {});
  ~ResumedGame();
  GameState s;
  HeadlessHost host{s};
  SwitchableRng rng;
  Game game{s, host, rng};

  // Who answers for the people from the decision on (one made after the
  // game, to watch its host).
  void SetPeople(Policy* people);
  // The same for the computer's minds.
  void SetMinds(std::array<ComputerMind*, 2> minds);
  // Whether every input of the turn so far has been given.
  bool inputsGiven() const;

  // The turn played again and on, to the end of its step (where the
  // original's next step would begin).
  bool PlayTurn();
  // Then the game as HeadlessHost::PlayOn plays it. Throws std::logic_error
  // if the copy's answers did not all fit the turn played again.
  bool Play(int maxTurns);

 private:
  class Replayer;
  class ForcedMind;
  const Game::TurnStart& turn_;
  std::unique_ptr<Replayer> replayer_;
  std::array<std::unique_ptr<ForcedMind>, 2> minds_;
};

}  // namespace perna
