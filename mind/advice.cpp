// SPDX-License-Identifier: GPL-3.0-or-later
#include "mind/advice.h"

#include <algorithm>

#include "sim/sim.h"

namespace perna {
namespace {

// The decision kind a person's open wait is, if the look-ahead weighs it.
std::optional<Decision> KindOf(const Game& g, Wait w, NoAdvice* why) {
  switch (w) {
    case Wait::TurnMenu:
      return Decision::TurnMenu;
    case Wait::BattleCommandBox:
      return Decision::BattleCommand;
    case Wait::Question:
      return Decision::Answer;
    case Wait::CardChoice:
      // A discard is weighed on its own; a card to use was already an option of the menu or
      // command box before it, so only the reason is set here.
      if (g.s.cardMode == CardDiscard) return Decision::Discard;
      if (why) *why = NoAdvice::CardToUse;
      return std::nullopt;
    case Wait::BattlePhase:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Advice> AdviceAsked(const Game& g, NoAdvice* why) {
  // Set first, so each later empty return already carries a reason; KindOf overwrites it only for
  // a card to use.
  if (why) *why = NoAdvice::NotAsked;
  const std::optional<PendingDecision> pending = g.Pending();
  if (!pending || g.s.players[pending->player].controller != Person) return std::nullopt;
  const std::optional<Decision> kind = KindOf(g, pending->kind, why);
  if (!kind) return std::nullopt;
  Advice a;
  a.point = PointOf(g, *kind);
  // The wait's own player replaces the one PointOf read from the state, since PersonsOption acts
  // only when the two match.
  a.point.player = pending->player;
  for (const Option& o : OptionsAt(g.s, a.point)) a.options.push_back({o, 0.0});
  if (a.options.empty()) return std::nullopt;
  return a;
}

std::optional<Advice> AdviseOn(const Game& g, NoAdvice* why, const Thinking& how) {
  std::optional<Advice> asked = AdviceAsked(g, why);
  if (!asked) return std::nullopt;
  Advice& a = *asked;
  // Shares one budget: two options get rolloutsPerOption each, four get half, down to minRollouts.
  // A lone option counts as two.
  const int n =
      std::max(how.minRollouts,
               how.rolloutsPerOption * 2 / std::max(2, static_cast<int>(a.options.size())));
  // Every option on the same continuation seeds, so they meet the same luck.
  const GameState& s = g.s;
  // Throws std::logic_error if no turn start was kept.
  const Game::TurnStart& turn = TurnOf(g);
  // Packs the place into separate bits: player at 0, kind from 1, battleTurn at 4 to 19,
  // turnNumber from 20. The mask keeps a negative battleTurn out of the turn's bits.
  const uint64_t where = (static_cast<uint64_t>(s.turnNumber) << 20) |
                         (static_cast<uint64_t>(s.battleTurn & 0xFFFF) << 4) |
                         (static_cast<uint64_t>(a.point.kind) << 1) |
                         static_cast<uint64_t>(a.point.player & 1);
  const uint64_t seed = GameSeed(0xAD71'CE00ULL, where);
  for (AdvisedOption& o : a.options) {
    double total = 0;
    for (int k = 0; k < n; ++k) {
      total += PlayForwardForPerson(turn, a.point, o.option,
                                    GameSeed(seed, static_cast<uint64_t>(k)),
                                    s.turnNumber + how.turns);
    }
    o.chance = total / n;
  }
  // The highest mean wins, without Think's significance bar: 0.4, 0.6, 0.6 gives best = 1.
  for (int i = 1; i < static_cast<int>(a.options.size()); ++i) {
    if (a.options[i].chance > a.options[a.best].chance) a.best = i;
  }
  return a;
}

}  // namespace perna
