// SPDX-License-Identifier: GPL-3.0-or-later
#include "mind/lookahead.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sim/game_copy.h"
#include "sim/headless_host.h"
#include "sim/sim.h"
#include "state/rng.h"

namespace perna {
namespace {

// Writes option `o` of a decision of kind `kind` where the engine reads the
// computer's choice.
void Apply(GameState& s, Decision kind, const Option& o) {
  switch (kind) {
    case Decision::TurnMenu:
    case Decision::BattleCommand: {
      s.menuChoice = static_cast<int16_t>(o.choice);
      const int card = kind == Decision::TurnMenu ? int{MenuCard} : int{CommandCard};
      if (o.choice == card) s.computerCardSlot = static_cast<int16_t>(o.slot);
      break;
    }
    case Decision::Discard:
      s.computerCardSlot = static_cast<int16_t>(o.slot);
      break;
    case Decision::Answer:
      s.computerAnswer = static_cast<int16_t>(o.choice);
      break;
  }
}

// From the decision on: the game's tactics for both players, nobody asked
// anything, and the continuation's own generator.
void ContinueFromHere(ResumedGame& copy, uint64_t seed) {
  for (PlayerState& P : copy.s.players) P.controller = Computer;
  copy.rng.SwitchTo(std::make_unique<Mt19937Rng>(seed));
  copy.host.SetPolicy(nullptr);
}

// Plays the copy on to the end of the game or of game turn `stopAt`, once
// its decision has come (`decided`).
void PlayOn(ResumedGame& copy, int stopAt, const bool& decided) {
  // The same copy in every host, whatever pace the game is played at.
  copy.game.fastComputerTurns = false;
  copy.PlayTurn();
  while (!copy.s.gameOver && (!decided || copy.s.turnNumber < stopAt)) {
    if (!copy.host.FireNext()) throw DeadlockError("deadlock: a continuation stopped with no timer");
  }
  if (!decided) throw std::logic_error("a continuation never came to its decision");
}

// At the computer's decision: option `o`, then the continuation.
class FirstChoice final : public ComputerMind {
 public:
  FirstChoice(ResumedGame& copy, Decision kind, Option o, uint64_t seed)
      : copy_(copy), kind_(kind), option_(o), seed_(seed) {}
  bool ChooseTurnMenu(Game& g) override { return Take(g, Decision::TurnMenu); }
  bool ChooseBattleCommand(Game& g) override { return Take(g, Decision::BattleCommand); }
  bool ChooseDiscard(Game& g) override { return Take(g, Decision::Discard); }
  bool ChooseAnswer(Game& g) override { return Take(g, Decision::Answer); }
  bool taken = false;

 private:
  bool Take(Game& g, Decision kind) {
    if (taken) return false;
    if (kind != kind_ || !copy_.inputsGiven()) {
      throw std::logic_error("a continuation came to another decision than its own");
    }
    taken = true;
    Apply(g.s, kind, option_);
    ContinueFromHere(copy_, seed_);
    // The look-ahead gives a field event's continuation its own luck from
    // the event's start: the spring's one draw before its question comes
    // from the continuation's generator too.
    if (kind == Decision::Answer && g.fieldEvent == EventShiningSpring) (void)copy_.rng.Rnd();
    return true;
  }
  ResumedGame& copy_;
  Decision kind_;
  Option option_;
  uint64_t seed_;
};

// At a person's decision: option `o` given as the person's own inputs (a
// card after its menu button or command), then the continuation.
class PersonsOption final : public Policy {
 public:
  PersonsOption(ResumedGame& copy, const DecisionPoint& d, Option o, uint64_t seed)
      : copy_(copy), d_(d), option_(o), seed_(seed) {}
  bool taken = false;

  bool Act(Game& g, Wait what) override {
    if (taken) return false;
    const std::optional<PendingDecision> pending = g.PendingFor(what);
    if (!pending || pending->player != d_.player) return false;
    const std::optional<Input> in = InputFor(*pending, option_);
    if (!in) throw std::logic_error("a continuation came to another decision than its own");
    if (!g.Decide(*in)) throw std::logic_error("a continuation's answer was refused");
    // A card from the menu or the command box is taken in the card choice
    // that follows.
    const bool cardToFollow =
        what != Wait::CardChoice &&
        ((d_.kind == Decision::TurnMenu && option_.choice == MenuCard) ||
         (d_.kind == Decision::BattleCommand && option_.choice == CommandCard));
    if (!cardToFollow) {
      taken = true;
      ContinueFromHere(copy_, seed_);
    }
    return true;
  }

 private:
  ResumedGame& copy_;
  DecisionPoint d_;
  Option option_;
  uint64_t seed_;
};

// The chance to win of a position cut short, logistic in its features and
// fitted to games of ふつう against ふつう (tools/fit_evaluation.cpp,
// docs/computer.md), a row a map: short, normal, long. The two lead columns
// pull apart: early in the race a lead in cells means little, since the
// leader meets the harder enemies first.
constexpr std::array<std::array<double, kFeatureCount>, 3> kEvaluation{{
    {0.0489, 0.2316, -2.6327, 0.3651, 0.3498, 0.1038, 0.2298, 0.0090, 0.0211, 0.0015, 0.0486,
     -0.0629, -0.0127, -0.2665, -0.4129, 0.1755, 0.3378, 0.1050},
    {0.0612, 0.3808, -5.1863, 0.8349, 0.6530, 0.0543, 0.2640, -0.0133, 0.0649, -0.0033, 0.0866,
     -0.0955, -0.0181, -0.6033, -0.7429, 0.2663, 0.5362, 0.1272},
    {0.1098, 0.5952, -6.5623, 1.2791, 0.6844, -0.0356, 0.2103, -0.0436, 0.0692, 0.0159, 0.0753,
     -0.1683, -0.0566, -1.0660, -1.1403, 0.3401, 0.4207, 0.2137},
}};

bool OnGoal(const GameState& s, int p) { return s.CellAt(s.players[p].position) == CellGoal; }

int ItemAt(const GameState& s, int p, int slot) {
  const PlayerState& P = s.players[p];
  return slot >= 0 && slot < P.cardCount ? int{P.cards[slot]} : -1;
}

// Two options that do the same thing (two copies of one card).
bool Same(const GameState& s, const DecisionPoint& d, const Option& a, const Option& b) {
  if (a.choice != b.choice) return false;
  const bool card = d.kind == Decision::Discard ||
                    (d.kind == Decision::TurnMenu && a.choice == MenuCard) ||
                    (d.kind == Decision::BattleCommand && a.choice == CommandCard);
  return !card || ItemAt(s, d.player, a.slot) == ItemAt(s, d.player, b.slot);
}

// Each kind of card in p's hand that `mode` allows, by its first slot.
std::vector<int> CardKinds(const GameState& s, int p, int mode) {
  std::vector<int> slots;
  std::array<bool, kItemCount> seen{};
  const PlayerState& P = s.players[p];
  for (int slot = 0; slot < P.cardCount; ++slot) {
    const int item = P.cards[slot];
    if (item < 0 || item >= kItemCount || seen[item] || !Game::Pickable(mode, item)) continue;
    seen[item] = true;
    slots.push_back(slot);
  }
  return slots;
}

// The processor time of the calling thread, ms: what a decision costs on one
// core, whatever else the machine is doing.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

std::array<double, kFeatureCount> PositionFeatures(const GameState& s, int p) {
  const double goal = 40.0 * s.mapScale - 1;
  const double left = std::max(8.0, goal - 0.5 * (s.players[0].position + s.players[1].position));
  const double early = left / goal;
  // One player's side of each feature.
  const auto side = [&s, goal, left, early](int q) {
    const PlayerState& P = s.players[q];
    std::array<double, kFeatureCount> f{};
    f[kToMove] = s.currentPlayer == q ? 0.5 : 0.0;
    f[kCellsByLeft] = P.position / std::sqrt(left);
    f[kCellsByMap] = P.position / goal;
    f[kHpShare] = P.maxHp > 0 ? static_cast<double>(P.hp) / P.maxHp : 0.0;
    f[kMaxHp] = P.maxHp / 100.0;
    f[kAttack] = P.attack / 10.0;
    f[kAlchemy] = P.alchemy / 10.0;
    f[kAgility] = P.agility / 10.0;
    for (int slot = 0; slot < P.cardCount; ++slot) {
      const int item = P.cards[slot];
      if (item == Acorn || item == Apple) f[kHeals] += 1;
      if (item >= Move1 && item <= Move6) f[kMoveSteps] += (item - Move1 + 1) / 3.5;
      if (item >= Fire && item <= Metal) f[kMaterials] += 1;
    }
    if (P.condition >= CondAsleep && P.condition <= CondDetourIce) {
      f[kLostTurns] += P.conditionTurns;
    }
    if (s.battleCarriedOver[q] == 1) f[kLostTurns] += 1;
    if (P.condition == CondSwamp) f[kSwampTurns] = P.conditionTurns;
    for (int i = 0; i < 5; ++i) f[kEarlyHpShare + i] = early * f[kHpShare + i];
    return f;
  };
  std::array<double, kFeatureCount> mine = side(p);
  const std::array<double, kFeatureCount> theirs = side(1 - p);
  for (int i = 0; i < kFeatureCount; ++i) mine[i] -= theirs[i];
  return mine;
}

double ContinuationScore(const GameState& s, int p) {
  const bool mine = OnGoal(s, p);
  const bool theirs = OnGoal(s, 1 - p);
  if (mine || theirs) return mine && theirs ? 0.5 : (mine ? 1.0 : 0.0);
  const std::array<double, kFeatureCount>& w = kEvaluation[std::clamp(s.mapScale - 2, 0, 2)];
  const std::array<double, kFeatureCount> f = PositionFeatures(s, p);
  double z = 0;
  for (int i = 0; i < kFeatureCount; ++i) z += w[i] * f[i];
  // Kept inside (0.02, 0.98) so that a finished game always counts for more.
  return 0.02 + 0.96 / (1.0 + std::exp(-z));
}

DecisionPoint PointOf(const Game& g, Decision kind) {
  DecisionPoint d;
  d.kind = kind;
  switch (kind) {
    case Decision::TurnMenu:
    case Decision::Answer:
      d.player = g.s.currentPlayer;
      break;
    case Decision::BattleCommand:
      d.player = g.s.battleAsked;
      break;
    case Decision::Discard:
      d.player = g.s.chooser;
      break;
  }
  d.battleVisit = g.battleVisit;
  return d;
}

std::vector<Option> OptionsAt(const GameState& s, const DecisionPoint& d) {
  std::vector<Option> options;
  const int p = d.player;
  switch (d.kind) {
    case Decision::TurnMenu:
      options.push_back({MenuDice, -1});
      for (int slot : CardKinds(s, p, CardUseBoard)) options.push_back({MenuCard, slot});
      break;
    case Decision::BattleCommand:
      options.push_back({CommandAttack, -1});
      options.push_back({CommandAlchemy, -1});
      for (int slot : CardKinds(s, p, CardUseBattle)) options.push_back({CommandCard, slot});
      break;
    case Decision::Discard:
      for (int slot : CardKinds(s, p, CardDiscard)) options.push_back({0, slot});
      break;
    case Decision::Answer:
      options.push_back({0, -1});
      options.push_back({1, -1});
      break;
  }
  return options;
}

std::optional<Input> InputFor(const PendingDecision& d, const Option& o) {
  const auto find = [&d](Input::Kind kind, int value) -> std::optional<Input> {
    for (const Input& in : d.options) {
      if (in.kind == kind && in.value == value) return in;
    }
    return std::nullopt;
  };
  switch (d.kind) {
    case Wait::TurnMenu:
      return find(Input::Kind::Menu, o.choice);
    case Wait::BattleCommandBox:
      return find(Input::Kind::Command, o.choice);
    case Wait::Question:
      return find(Input::Kind::Answer, o.choice);
    case Wait::CardChoice:
      return find(Input::Kind::Card, o.slot);
    case Wait::BattlePhase:
      break;
  }
  return std::nullopt;
}

Option TacticsChoice(const GameState& at, const DecisionPoint& d) {
  switch (d.kind) {
    case Decision::TurnMenu:
    case Decision::BattleCommand: {
      // The tactics only read the state and set the choice: run them on a copy.
      GameState s = at;
      HeadlessHost host(s);
      Mt19937Rng rng(0);
      Game g(s, host, rng);
      if (d.kind == Decision::TurnMenu) {
        g.ComputerMenuChoice();
        return {s.menuChoice, s.menuChoice == MenuCard ? int{s.computerCardSlot} : -1};
      }
      g.ComputerTactics();
      return {s.menuChoice, s.menuChoice == CommandCard ? int{s.computerCardSlot} : -1};
    }
    case Decision::Discard:
      return {0, at.computerCardSlot};
    case Decision::Answer:
      return {at.computerAnswer == 0 ? 0 : 1, -1};
  }
  return {};
}

double PlayForward(const Game::TurnStart& turn, const DecisionPoint& d, Option first,
                   uint64_t seed, int stopAt) {
  ResumedGame copy(turn);
  FirstChoice forced(copy, d.kind, first, seed);
  std::array<ComputerMind*, 2> minds{};
  minds[static_cast<size_t>(d.player)] = &forced;
  copy.SetMinds(minds);
  PlayOn(copy, stopAt, forced.taken);
  return ContinuationScore(copy.s, d.player);
}

double PlayForwardForPerson(const Game::TurnStart& turn, const DecisionPoint& d, Option first,
                            uint64_t seed, int stopAt) {
  ResumedGame copy(turn);
  PersonsOption answer(copy, d, first, seed);
  copy.SetPeople(&answer);
  PlayOn(copy, stopAt, answer.taken);
  return ContinuationScore(copy.s, d.player);
}

Thinking ThinkingOf(int version) {
  if (version == 1) return {96, 48, 6, 1.0};
  if (version == 2) return {192, 96, 12, 1.0};
  return {768, 384, 12, 2.0};
}

Option Think(const GameState& s, const Game::TurnStart* turn, const DecisionPoint& d,
             uint64_t seed, const Thinking& how, std::vector<Scored>* scores) {
  const Option tactics = TacticsChoice(s, d);
  // The game's own choice goes first and keeps a tie.
  std::vector<Option> order{tactics};
  for (const Option& o : OptionsAt(s, d)) {
    bool known = false;
    for (const Option& k : order) known = known || Same(s, d, k, o);
    if (!known) order.push_back(o);
  }
  if (scores) scores->clear();
  if (order.size() < 2) return tactics;
  if (!turn) {
    throw std::logic_error("the stronger computer thinks on copies of the turn: set keepTurnStart");
  }
  // The same budget whatever the number of options, within limits.
  const int n =
      std::max(how.minRollouts, how.rolloutsPerOption * 2 / static_cast<int>(order.size()));
  // The same continuation seeds for every option, so options are compared on
  // the same luck; each option against the game's own choice, continuation
  // by continuation: leave the tactics only for an option better by more
  // than chance.
  std::vector<double> base(static_cast<size_t>(n));
  Option best = tactics;
  double bestGain = 0;
  for (const Option& o : order) {
    double sum = 0;
    double sumSq = 0;
    double total = 0;
    for (int k = 0; k < n; ++k) {
      const double r = PlayForward(*turn, d, o, GameSeed(seed, static_cast<uint64_t>(k)),
                                   s.turnNumber + how.turns);
      if (o == tactics) base[static_cast<size_t>(k)] = r;
      const double diff = r - base[static_cast<size_t>(k)];
      sum += diff;
      sumSq += diff * diff;
      total += r;
    }
    if (scores) scores->push_back({o, total / n});
    const double gain = sum / n;
    const double spread = std::sqrt(std::max(0.0, sumSq / n - gain * gain) / n);
    // The bar keeps the tactics where options hardly differ: gains that
    // pass it by chance are no gains (docs/computer.md).
    if (gain > how.significance * spread && gain > bestGain) {
      bestGain = gain;
      best = o;
    }
  }
  return best;
}

const Game::TurnStart& TurnOf(const Game& g) {
  if (!g.turnStart()) {
    throw std::logic_error("the stronger computer thinks on copies of the turn: set keepTurnStart");
  }
  return *g.turnStart();
}

std::array<std::unique_ptr<StrongMind>, 2> AttachStrongMinds(Game& g, std::array<bool, 2> strong,
                                                             int thinking, uint64_t gameSeed) {
  std::array<std::unique_ptr<StrongMind>, 2> minds;
  for (int p = 0; p < 2; ++p) {
    if (!strong[p]) continue;
    minds[p] = std::make_unique<StrongMind>(StrongMindSeed(gameSeed, p), ThinkingOf(thinking));
    g.minds[p] = minds[p].get();
    g.keepTurnStart = true;
  }
  return minds;
}

uint64_t StrongMindSeed(uint64_t gameSeed, int player) {
  return GameSeed(gameSeed ^ 0x57A0'57A0ULL, static_cast<uint64_t>(player));
}

// A decision being thought about on a thread of its own.
struct StrongMind::Pending {
  DecisionPoint point;
  GameState state;
  std::optional<Game::TurnStart> turn;
  uint64_t seed = 0;
  std::future<Option> result;
  std::vector<Scored> scores;
  double ms = 0;
};

StrongMind::StrongMind(uint64_t seed, Thinking how, bool thinkAhead)
    : seed_(seed), how_(how), thinkAhead_(thinkAhead) {}

StrongMind::~StrongMind() {
  if (pending_ && pending_->result.valid()) pending_->result.wait();
}

uint64_t StrongMind::SeedFor(const GameState& s, const DecisionPoint& d) const {
  // From the decision's place in the game alone, so a game resumed from a
  // save or a record thinks the same.
  const uint64_t where =
      (static_cast<uint64_t>(s.battleTurn) << 8) | (static_cast<uint64_t>(d.kind) << 3) |
      (static_cast<uint64_t>(d.battleVisit & 1) << 2) |
      (static_cast<uint64_t>(s.battleActive & 1) << 1) | static_cast<uint64_t>(d.player & 1);
  return GameSeed(GameSeed(seed_, static_cast<uint64_t>(s.turnNumber)), where);
}

void StrongMind::Foresee(Game& g, Decision kind) {
  if (!thinks_[static_cast<int>(kind)]) return;
  if (pending_ && pending_->result.valid()) pending_->result.wait();
  // The decision is taken on the state as its timer starts, thought about
  // now (on a thread) or when the timer fires, so both ways decide alike.
  auto p = std::make_unique<Pending>();
  p->point = PointOf(g, kind);
  p->state = g.s;
  p->turn = g.turnStart();
  p->seed = SeedFor(g.s, p->point);
  if (thinkAhead_) {
    Pending* raw = p.get();
    const Thinking how = how_;
    p->result = std::async(std::launch::async, [raw, how] {
      const double start = ThreadCpuMs();
      const Option o =
          Think(raw->state, raw->turn ? &*raw->turn : nullptr, raw->point, raw->seed, how,
                &raw->scores);
      raw->ms = ThreadCpuMs() - start;
      return o;
    });
  }
  pending_ = std::move(p);
}

bool StrongMind::Decide(Game& g, Decision kind) {
  if (!thinks_[static_cast<int>(kind)]) return false;
  Option out;
  const DecisionPoint d = PointOf(g, kind);
  std::unique_ptr<Pending> p = std::move(pending_);
  // The state of the decision whose timer started last, if this is it.
  if (p && p->point.kind == kind && p->point.player == d.player &&
      p->state.turnNumber == g.s.turnNumber && p->state.battleTurn == g.s.battleTurn) {
    if (p->result.valid()) {
      out = p->result.get();
    } else {
      const double start = ThreadCpuMs();
      out = Think(p->state, p->turn ? &*p->turn : nullptr, p->point, p->seed, how_,
                  &p->scores);
      p->ms = ThreadCpuMs() - start;
    }
    lastScores_ = p->scores;
    if (lastScores_.size() > 1) decisionMs_.push_back(p->ms);
  } else {
    if (p && p->result.valid()) p->result.wait();
    const double start = ThreadCpuMs();
    const std::optional<Game::TurnStart>& turn = g.turnStart();
    out = Think(g.s, turn ? &*turn : nullptr, d, SeedFor(g.s, d), how_, &lastScores_);
    if (lastScores_.size() > 1) decisionMs_.push_back(ThreadCpuMs() - start);
  }
  Apply(g.s, kind, out);
  return true;
}

bool StrongMind::ChooseTurnMenu(Game& g) { return Decide(g, Decision::TurnMenu); }
bool StrongMind::ChooseBattleCommand(Game& g) { return Decide(g, Decision::BattleCommand); }
bool StrongMind::ChooseDiscard(Game& g) { return Decide(g, Decision::Discard); }
bool StrongMind::ChooseAnswer(Game& g) { return Decide(g, Decision::Answer); }

}  // namespace perna
