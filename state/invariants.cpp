#include "state/invariants.h"

namespace perna {

std::string InvariantChecker::Check(const GameState& s, const std::string& where) {
  auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  const int n = 40 * s.mapScale;
  if (!in(s.mapScale, 2, 4)) return "map scale out of range";
  if (!in(s.currentPlayer, 0, 1) || !in(s.firstPlayer, 0, 1)) return "player index out of range";
  for (int i = 0; i < n; ++i) {
    const int c = s.board[i];
    if (c > CellBoss3 && c != CellEmpty)
      return "board cell " + std::to_string(i) + " has code " + std::to_string(c);
  }
  if (s.board[0] != CellStart || s.board[n - 1] != CellGoal) return "start or goal cell lost";
  for (int p = 0; p < 2; ++p) {
    const PlayerState& P = s.players[p];
    const std::string who = "player " + std::to_string(p) + ": ";
    if (!in(P.position, 0, n - 1))
      return who + "position " + std::to_string(P.position) + " off the track";
    if (!in(P.cardCount, 0, kHandSize)) return who + "card count " + std::to_string(P.cardCount);
    for (int c = 0; c < P.cardCount; ++c) {
      if (!in(P.cards[c], 0, kItemCount - 1)) return who + "item id " + std::to_string(P.cards[c]);
    }
    if (P.hp > P.maxHp)
      return who + "hp " + std::to_string(P.hp) + " above max " + std::to_string(P.maxHp);
    if (P.hp < 0) return who + "hp below 0";
    if (!in(P.condition, 0, 5)) return who + "condition " + std::to_string(P.condition);
    if (P.condition == 0 && P.conditionTurns != 0) return who + "turns left without a condition";
    if (P.condition != 0 && !in(P.conditionTurns, 1, 5))
      return who + "condition turns " + std::to_string(P.conditionTurns);
    if (!in(s.battlePending[p], 0, 1) || !in(s.battleCarriedOver[p], 0, 1))
      return who + "battle flags out of range";
  }
  if (where == "turn") {
    if (s.battleActive != 0) return "battle still active between turns";
    if (s.turnNumber <= lastTurn) return "turn number did not grow";
    lastTurn = s.turnNumber;
  } else {
    for (int i = 0; i < 4; ++i) {
      const EnemySlot& e = s.enemySlots[s.currentPlayer][i];
      if (!in(e.kind, -1, 6)) return "enemy slot kind " + std::to_string(e.kind);
    }
    if (s.turnNumber < lastTurn) return "turn number went back";
  }
  return {};
}

}  // namespace perna
