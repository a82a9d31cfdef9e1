// SPDX-License-Identifier: GPL-3.0-or-later
// A game copied at a decision, and resumed. Between two steps the engine
// holds no frame, so the game is its state, its generator, the host's clock
// and what the Game carries; a copy keeps these as the running step began,
// with every answer given since, and resuming plays that step again with
// the same answers. The copy then stands at the same decision with the same
// draws to come, and answered alike it plays exactly the original's game.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "sim/headless_host.h"
#include "state/game.h"
#include "state/rng.h"

namespace perna {

// A person's answer, and the game-clock time it was given at.
struct TimedInput {
  Input input;
  long long at = 0;
};

struct GameCopy {
  // The step the copy plays again: the game's start, or a timer's.
  std::optional<Timer> step;
  GameState state;
  Mt19937Rng rng{0};
  HeadlessHost::Clock clock;
  Game::Carried carried;
  // Since the step began, in order.
  std::vector<TimedInput> inputs;
  std::vector<MindCall> mindCalls;
};

// Keeps what a copy of a game needs, from the host's steps, the game's
// inputs and its minds' decisions. Made before the game starts; it chains
// the game's onInput and the host's onStepStarting, and stands between the
// game and its minds (set g.minds first).
class GameCopier {
 public:
  GameCopier(Game& g, HeadlessHost& h, const Mt19937Rng& rng);
  ~GameCopier();
  GameCopier(const GameCopier&) = delete;
  GameCopier& operator=(const GameCopier&) = delete;

  // The game as it stands now (at the decision being asked). Empty before
  // its first step.
  std::optional<GameCopy> Copy() const;

 private:
  class RecordingMind;
  Game& g_;
  HeadlessHost& h_;
  const Mt19937Rng& rng_;
  std::optional<GameCopy> start_;
  std::function<void(const Input&)> inputBefore_;
  std::function<void(std::optional<Timer>)> stepBefore_;
  std::array<std::unique_ptr<RecordingMind>, 2> minds_;
};

// A copy played again, on a state, host, generator and Game of its own.
// `people` is asked for the people once the copy's own answers are given,
// and `minds` decide for the computer once its minds' recorded decisions
// are taken. Both are asked before the decision the copy was made at too
// (a pause, a computer's discard), where the original's declined: one that
// acts before the decision plays another game. `c` outlives it.
class ResumedGame {
 public:
  ResumedGame(const GameCopy& c, Policy* people, std::array<ComputerMind*, 2> minds = {});
  ~ResumedGame();
  GameState s;
  HeadlessHost host{s};
  Mt19937Rng rng;
  Game game{s, host, rng};

  // Who answers for the people from the decision on (one made after the
  // game, to watch its host).
  void SetPeople(Policy* people);
  // The same for the computer's minds.
  void SetMinds(std::array<ComputerMind*, 2> minds);

  // The step the copy was made in, played again and on, then the game as
  // HeadlessHost::PlayOn plays it. Throws std::logic_error if the copy's
  // answers did not all fit the game played again.
  bool Play(int maxTurns);

 private:
  class Replayer;
  class ForcedMind;
  const GameCopy& copy_;
  std::unique_ptr<Replayer> replayer_;
  std::array<std::unique_ptr<ForcedMind>, 2> minds_;
};

}  // namespace perna
