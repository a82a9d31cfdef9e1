// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lookahead.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sim/headless_host.h"
#include "sim/sim.h"
#include "state/rng.h"

namespace perna {
namespace {

// Plays `option` once at the first turn menu of its player, then steps aside.
class FirstChoice final : public ComputerMind {
 public:
  explicit FirstChoice(MenuOption o) : option_(o) {}
  bool ChooseTurnMenu(Game& g) override {
    if (used_) return false;
    used_ = true;
    g.s.menuChoice = static_cast<int16_t>(option_.menuChoice);
    if (option_.menuChoice == MenuCard)
      g.s.computerCardSlot = static_cast<int16_t>(option_.cardSlot);
    return true;
  }

 private:
  MenuOption option_;
  bool used_ = false;
};

bool OnGoal(const GameState& s, int p) { return s.board[s.players[p].position] == CellGoal; }

double Result(const GameState& s, int p) {
  const bool mine = OnGoal(s, p);
  const bool theirs = OnGoal(s, 1 - p);
  if (mine || theirs) return mine && theirs ? 0.5 : (mine ? 1.0 : 0.0);
  // Cut short: the lead on the board, as a share of the map, kept inside
  // (0, 1) so that a finished game always counts for more.
  const double length = 40.0 * s.mapScale;
  const double lead = (s.players[p].position - s.players[1 - p].position) / length;
  return 0.5 + 0.45 * std::clamp(lead, -1.0, 1.0);
}

// Standard errors by which an option must beat the game's own choice.
constexpr double kSignificance = 2.0;

}  // namespace

std::vector<MenuOption> TurnMenuOptions(const GameState& s, int p) {
  std::vector<MenuOption> options{{MenuDice, -1}};
  const PlayerState& P = s.players[p];
  std::array<bool, kItemCount> seen{};
  for (int slot = 0; slot < P.cardCount; ++slot) {
    const int item = P.cards[slot];
    if (item < 0 || item >= kItemCount || seen[item] || !Game::Pickable(CardUseBoard, item)) {
      continue;
    }
    seen[item] = true;
    options.push_back({MenuCard, slot});
  }
  return options;
}

double PlayForward(const GameState& at, int p, MenuOption first, uint64_t seed, int maxTurns) {
  GameState s = at;
  // The game's tactics play both sides of a continuation.
  for (PlayerState& P : s.players) P.controller = Computer;
  s.box = {};
  HeadlessHost host(s);
  Mt19937Rng rng(seed);
  Game g(s, host, rng);
  host.Attach(&g);
  FirstChoice forced(first);
  g.minds[p] = &forced;
  // The turn starts again from the top: nothing before its menu draws or
  // changes the rules' state, and the copy has no host waits to resume.
  const int stopAt = s.turnNumber + maxTurns;
  g.NextTurn();
  while (!s.gameOver && s.turnNumber < stopAt) {
    if (!host.FireNext()) throw DeadlockError("deadlock: a continuation stopped with no timer");
  }
  return Result(s, p);
}

bool StrongMind::ChooseTurnMenu(Game& g) {
  const GameState& s = g.s;
  const int p = s.currentPlayer;
  const std::vector<MenuOption> options = TurnMenuOptions(s, p);
  if (options.size() < 2) return false;
  const auto start = std::chrono::steady_clock::now();
  // The same continuation seeds for every option, so options are compared on
  // the same luck.
  const uint64_t baseSeed = GameSeed(seed_, static_cast<uint64_t>(s.turnNumber) * 2 + p);
  // The game's own choice goes first and keeps a tie.
  g.ComputerMenuChoice();
  const MenuOption tactics{s.menuChoice, s.menuChoice == MenuCard ? int{s.computerCardSlot} : -1};
  std::vector<MenuOption> order{tactics};
  for (const MenuOption& o : options) {
    if (!(o == tactics)) order.push_back(o);
  }
  // Each option against the game's own choice, continuation by continuation:
  // leave the tactics only for an option that is better by more than chance.
  std::vector<double> base(static_cast<size_t>(rollouts_));
  MenuOption best = tactics;
  double bestGain = 0;
  lastScores_.clear();
  for (const MenuOption& o : order) {
    double sum = 0;
    double sumSq = 0;
    double total = 0;
    for (int k = 0; k < rollouts_; ++k) {
      const double r = PlayForward(s, p, o, GameSeed(baseSeed, static_cast<uint64_t>(k)));
      if (o == tactics) base[static_cast<size_t>(k)] = r;
      const double d = r - base[static_cast<size_t>(k)];
      sum += d;
      sumSq += d * d;
      total += r;
    }
    lastScores_.push_back({o, total / rollouts_});
    const double n = rollouts_;
    const double gain = sum / n;
    const double spread = std::sqrt(std::max(0.0, sumSq / n - gain * gain) / n);
    if (gain > kSignificance * spread && gain > bestGain) {
      bestGain = gain;
      best = o;
    }
  }
  g.s.menuChoice = static_cast<int16_t>(best.menuChoice);
  if (best.menuChoice == MenuCard) g.s.computerCardSlot = static_cast<int16_t>(best.cardSlot);
  decisionMs_.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  return true;
}

}  // namespace perna
