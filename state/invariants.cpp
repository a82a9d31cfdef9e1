// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/invariants.h"

#include "state/save_record.h"

namespace perna {
namespace {

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

std::string CheckPlayer(const GameState& s, int p) {
  const PlayerState& P = s.players[p];
  const int n = 40 * s.mapScale;
  const std::string who = "player " + std::to_string(p) + ": ";
  if (!In(P.character, 0, 1)) return who + "character " + std::to_string(P.character);
  if (!In(P.controller, Person, Computer))
    return who + "controller " + std::to_string(P.controller);
  if (!In(P.position, 0, n - 1))
    return who + "position " + std::to_string(P.position) + " off the track";
  if (!In(P.cardCount, 0, kHandSize)) return who + "card count " + std::to_string(P.cardCount);
  for (int c = 0; c < P.cardCount; ++c) {
    if (!In(P.cards[c], 0, kItemCount - 1)) return who + "item id " + std::to_string(P.cards[c]);
  }
  if (P.hp > P.maxHp)
    return who + "hp " + std::to_string(P.hp) + " above max " + std::to_string(P.maxHp);
  if (P.hp < 0) return who + "hp below 0";
  if (!In(P.condition, CondNone, CondSwamp))
    return who + "condition " + std::to_string(P.condition);
  if (P.condition == CondNone && P.conditionTurns != 0)
    return who + "turns left without a condition";
  if (P.condition != CondNone && !In(P.conditionTurns, 1, 5))
    return who + "condition turns " + std::to_string(P.conditionTurns);
  if (!In(s.battlePending[p], 0, 1) || !In(s.battleCarriedOver[p], 0, 1))
    return who + "battle flags out of range";
  return {};
}

// A person's game saved now loads back, byte for byte.
std::string CheckSaveRoundTrip(const GameState& s) {
  const SavedGame saved = CaptureSavedGame(s);
  const SaveRecord record = EncodeSaveRecord(saved);
  const LoadResult loaded = ParseSaveFile(record.data(), record.size());
  if (!loaded.game) return "its save does not load: " + loaded.error;
  if (EncodeSaveRecord(*loaded.game) != record) return "its save loads back different";
  return {};
}

}  // namespace

std::string CheckReachableState(const GameState& s) {
  if (!In(s.mapScale, 2, 4)) return "map scale out of range";
  const int n = 40 * s.mapScale;
  if (s.turnNumber < 1) return "turn number below 1";
  if (!In(s.currentPlayer, 0, 1) || !In(s.firstPlayer, 0, 1)) return "player index out of range";
  if (!In(s.characterBPlayer, 0, 1)) return "character B player out of range";
  for (int i = 0; i < n; ++i) {
    const int c = s.board[i];
    if (c > CellBoss3 && c != CellEmpty)
      return "board cell " + std::to_string(i) + " has code " + std::to_string(c);
  }
  if (s.board[0] != CellStart || s.board[n - 1] != CellGoal) return "start or goal cell lost";
  for (int p = 0; p < 2; ++p) {
    if (std::string broken = CheckPlayer(s, p); !broken.empty()) return broken;
  }
  if (s.players[0].character == s.players[1].character) return "both players play one character";
  if (s.players[s.characterBPlayer].character != 1) return "character B player does not play B";
  return {};
}

std::string InvariantChecker::Check(const GameState& s, const std::string& where) {
  if (std::string broken = CheckReachableState(s); !broken.empty()) return broken;
  if (where == "turn") {
    if (s.battleActive != 0) return "battle still active between turns";
    if (s.turnNumber <= lastTurn && s.turnNumber != kTurnCeiling) return "turn number did not grow";
    lastTurn = s.turnNumber;
  } else if (where == "menu") {
    const bool canSave = s.box.kind == Box::TurnMenu && s.box.enabled[MenuSave - 1];
    if (canSave && s.players[s.currentPlayer].controller == Person) return CheckSaveRoundTrip(s);
  } else {
    for (int i = 0; i < 4; ++i) {
      const EnemySlot& e = s.enemySlots[s.currentPlayer][i];
      if (!In(e.kind, kNoEnemy, 6)) return "enemy slot kind " + std::to_string(e.kind);
    }
    if (s.turnNumber < lastTurn) return "turn number went back";
  }
  return {};
}

}  // namespace perna
