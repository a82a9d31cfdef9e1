// SPDX-License-Identifier: GPL-3.0-or-later
#include "mind/advice.h"

#include <algorithm>

#include "sim/sim.h"

namespace perna {
namespace {

// The decision kind a person's open wait is, if the look-ahead weighs it.
std::optional<Decision> KindOf(const Game& g, Wait w, NoAdvice* why) {
  // A null result leaves the caller's reason at NotAsked, except for a card to be used, which sets
  // its own.
  switch (w) {
    case Wait::TurnMenu:
      return Decision::TurnMenu;
    case Wait::BattleCommandBox:
      return Decision::BattleCommand;
    case Wait::Question:
      return Decision::Answer;
    case Wait::CardChoice:
      if (g.s.cardMode == CardDiscard) return Decision::Discard;
      if (why) *why = NoAdvice::CardToUse;
      return std::nullopt;
    case Wait::BattlePhase:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Advice> AdviseOn(const Game& g, NoAdvice* why, int rollouts) {
  // Set first so that every early return below has a reason; only KindOf changes it.
  if (why) *why = NoAdvice::NotAsked;
  const std::optional<PendingDecision> pending = g.Pending();
  if (!pending || g.s.players[pending->player].controller != Person) return std::nullopt;
  const std::optional<Decision> kind = KindOf(g, pending->kind, why);
  if (!kind) return std::nullopt;
  Advice a;
  a.point = PointOf(g, *kind);
  // PointOf works out the player from the state, but the pending decision says who is really being
  // asked, so that one counts.
  a.point.player = pending->player;
  const std::vector<Option> options = OptionsAt(g.s, a.point);
  if (options.empty()) return std::nullopt;
  // Shares a fixed budget among the options: 100 rollouts give 100 each for two options and 50
  // each for four, but never fewer than kMinRollouts. The inner limit of 2 keeps a lone option
  // from getting double.
  const int n =
      std::max(kMinRollouts, rollouts * 2 / std::max(2, static_cast<int>(options.size())));
  // Every option on the same continuation seeds, so they meet the same luck.
  const GameState& s = g.s;
  // Packs the decision's place into separate bits: player in bit 0, kind from bit 1, battle turn
  // in bits 4 to 19, turn number from bit 20. Asking again at the same place therefore gives the
  // same seeds.
  const uint64_t where = (static_cast<uint64_t>(s.turnNumber) << 20) |
                         (static_cast<uint64_t>(s.battleTurn & 0xFFFF) << 4) |
                         (static_cast<uint64_t>(*kind) << 1) |
                         static_cast<uint64_t>(a.point.player & 1);
  const uint64_t seed = GameSeed(0xAD71'CE00ULL, where);
  for (const Option& o : options) {
    double total = 0;
    for (int k = 0; k < n; ++k) {
      total += PlayForward(s, a.point, o, GameSeed(seed, static_cast<uint64_t>(k)));
    }
    a.options.push_back({o, total / n});
  }
  for (int i = 1; i < static_cast<int>(a.options.size()); ++i) {
    // The strict comparison keeps the earlier option on a tie.
    if (a.options[i].chance > a.options[a.best].chance) a.best = i;
  }
  return a;
}

}  // namespace perna
