// SPDX-License-Identifier: GPL-3.0-or-later
// The stronger computer ("つよい"): at a decision it tries each option the
// rules allow by playing the game forward many times on copies of the game
// (its game turn played again from its start up to the decision), with the
// game's own tactics for both players from there, and keeps the option that
// does best, when it beats the game's own choice by more than its noise.
#pragma once

#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "state/game.h"
#include "state/game_state.h"

namespace perna {

// Where a decision is asked, beyond the state itself.
struct DecisionPoint {
  Decision kind = Decision::TurnMenu;
  int player = 0;       // who decides
  int battleVisit = 0;  // BattleCommand: whose battle the phase is visiting
};

// One option of a decision. TurnMenu: MenuDice, or MenuCard with its slot;
// BattleCommand: CommandAttack, CommandAlchemy, or CommandCard with its slot;
// Discard: the slot thrown away (choice 0); Answer: 0 the first button, 1 the
// second.
struct Option {
  int choice = 0;
  int slot = -1;
  friend bool operator==(const Option&, const Option&) = default;
};

// How the stronger computer thinks: continuations per option of a decision
// with two options (a decision with more options has fewer per option, but
// never fewer than minRollouts), the game turns each plays before its
// position is scored, and the standard errors by which an option must beat
// the game's own choice (docs/computer.md).
struct Thinking {
  int rolloutsPerOption = 0;
  int minRollouts = 0;
  int turns = 0;
  double significance = 1.0;
};
// 1: the first way (96 and 48 continuations of 6 game turns); 2: twice the
// continuations, of 12 game turns; 3: four times those, and an option must
// win by two standard errors. The older ways are kept so that a record made
// with one replays the same game. New games think the newest way.
inline constexpr int kStrongThinking = 3;
Thinking ThinkingOf(int version);

// The decision of kind `kind` that game `g` is waiting for, and who makes it.
DecisionPoint PointOf(const Game& g, Decision kind);

// The options the rules allow at `d`: for the turn menu and battle commands,
// each kind of usable card once (its first copy); for a discard, each kind
// of card in the hand once.
std::vector<Option> OptionsAt(const GameState& s, const DecisionPoint& d);

// The input that gives option `o` at a person's decision `d`, if the rules
// allow it now: at the turn menu or the command box its button (a card's is
// then taken in the card choice that follows), at a card choice the card in
// o.slot, at a question the answer.
std::optional<Input> InputFor(const PendingDecision& d, const Option& o);

// What the game's own tactics choose at `d` (computed on a copy).
Option TacticsChoice(const GameState& s, const DecisionPoint& d);

// Plays the game forward on a copy from the start of its game turn `turn`:
// the turn again with its own draws and answers up to decision `d`, `first`
// as the decision, then the game's tactics for both players with a generator
// of its own seeded with `seed`. Returns d.player's result, ContinuationScore
// after the game ends or when game turn `stopAt` comes.
double PlayForward(const Game::TurnStart& turn, const DecisionPoint& d, Option first,
                   uint64_t seed, int stopAt);

// The same at a person's decision (the advice): `first` given as the
// person's own inputs.
double PlayForwardForPerson(const Game::TurnStart& turn, const DecisionPoint& d, Option first,
                            uint64_t seed, int stopAt);

// The turn start of a game that keeps one (Game::keepTurnStart); throws
// std::logic_error for one that does not.
const Game::TurnStart& TurnOf(const Game& g);

// What a position cut short is scored by. Each is one player's value less
// the other's, so the other player's features are the negation. "Early" is
// the share of the race still to run, from 1 at the start to 0 at the goal.
enum Feature {
  kToMove,        // 0.5 for the player who moves next
  kCellsByLeft,   // cell / √(cells left to run)
  kCellsByMap,    // cell / the goal's cell
  kHpShare,       // hit points / maximum
  kMaxHp,         // maximum hit points / 100
  kAttack,        // attack / 10
  kAlchemy,       // alchemy / 10
  kAgility,       // agility / 10
  kHeals,         // acorns and apples in hand
  kMoveSteps,     // steps of the move cards in hand / 3.5
  kMaterials,     // material cards in hand
  kLostTurns,     // turns it will lose (asleep, a detour, a battle carried over)
  kSwampTurns,    // turns left in the swamp
  kEarlyHpShare,  // the stats again, times "early": they tell more
  kEarlyMaxHp,    // with more of the race to run
  kEarlyAttack,
  kEarlyAlchemy,
  kEarlyAgility,
  kFeatureCount
};
std::array<double, kFeatureCount> PositionFeatures(const GameState& s, int p);

// p's score of a continuation that stopped at `s`: 1 a win, 0 a loss, 0.5 a
// tie; a game not over scores p's chance to win as the position's features
// tell it, strictly between 0 and 1.
double ContinuationScore(const GameState& s, int p);

// Each option with its mean result, the game's own choice first.
struct Scored {
  Option option;
  double score;
};

// The option to take at `d`: the tactics' choice unless another option beats
// it by more than chance over the same continuations.
// `s` is the game at the decision, `turn` its game turn's start (needed
// only where there is something to weigh; std::logic_error without it).
Option Think(const GameState& s, const Game::TurnStart* turn, const DecisionPoint& d,
             uint64_t seed, const Thinking& how, std::vector<Scored>* scores = nullptr);

// The seed of the stronger computer's continuations for `player` of the game
// seeded with `gameSeed`: a record of the game replays its thinking.
uint64_t StrongMindSeed(uint64_t gameSeed, int player);

class StrongMind;

// つよい for the players of `g` that `strong` names, thinking the way
// `thinking` says, seeded from the game's seed; the game keeps its turn
// start for them. Headless (perna-sim, a record played through): the minds
// think when their timers fire.
std::array<std::unique_ptr<StrongMind>, 2> AttachStrongMinds(Game& g, std::array<bool, 2> strong,
                                                             int thinking, uint64_t gameSeed);

class StrongMind final : public ComputerMind {
 public:
  // `seed` makes its continuations; the game's generator is never drawn.
  // With `thinkAhead` it starts thinking on a thread of its own as the
  // computer's timer starts (the window), else when the timer fires.
  explicit StrongMind(uint64_t seed, Thinking how = ThinkingOf(kStrongThinking),
                      bool thinkAhead = false);
  ~StrongMind() override;

  bool ChooseTurnMenu(Game& g) override;
  bool ChooseBattleCommand(Game& g) override;
  bool ChooseDiscard(Game& g) override;
  bool ChooseAnswer(Game& g) override;
  void Foresee(Game& g, Decision kind) override;

  // The decisions it thinks about (all by default; the others are the
  // tactics'), to measure what each is worth.
  void ThinkAbout(Decision kind, bool on) { thinks_[static_cast<int>(kind)] = on; }

  const std::vector<Scored>& lastScores() const { return lastScores_; }
  // The processor time (of the thread that thought) of each decision that
  // had more than one option, ms.
  const std::vector<double>& decisionMs() const { return decisionMs_; }

 private:
  // Takes the decision g is waiting for (the option written where the
  // engine reads it), or false to leave it to the tactics.
  bool Decide(Game& g, Decision kind);
  uint64_t SeedFor(const GameState& s, const DecisionPoint& d) const;

  uint64_t seed_;
  Thinking how_;
  bool thinkAhead_;
  bool thinks_[4] = {true, true, true, true};
  std::vector<Scored> lastScores_;
  std::vector<double> decisionMs_;
  struct Pending;
  std::unique_ptr<Pending> pending_;
};

}  // namespace perna
