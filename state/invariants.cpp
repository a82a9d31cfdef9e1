// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/invariants.h"

#include "state/save_record.h"

namespace perna {
namespace {

// Both ends are in range: In(4, 2, 4) holds and In(5, 2, 4) does not. The int16_t fields widen to
// int on the way in, so nothing is cut off before the comparison.
bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

std::string Str(int v) { return std::to_string(v); }

Broken Fails(Fault f, std::string rule) { return {f, std::move(rule)}; }

// The cells as MakeBoard lays them; a won battle against a strong enemy
// empties its cell, and nothing else ever writes the board. Bytes past the
// track are a longer map's leftovers and no part of this game.
Broken CheckBoard(const GameState& s) {
  const int m = s.mapScale;
  // The caller has already held mapScale to 2..4, so n is 80 to 160 and the raw index below stays
  // inside the 200 board bytes. Run this check only after that one.
  const int n = 40 * m;
  for (int i = 0; i < n; ++i) {
    const int c = s.board[i];
    const std::string cell = "board cell " + Str(i);
    if (i == 0 || i == n - 1) {
      if (c != (i == 0 ? CellStart : CellGoal))
        return Fails(Fault::Board, "start or goal cell lost");
      continue;
    }
    // The cell before the last of the second, third and fourth areas. With m = 2 these are cells
    // 38, 58 and 78, the last one right before the goal at 79.
    const int boss = i == 20 * m - 2   ? CellBoss1
                     : i == 30 * m - 2 ? CellBoss2
                     : i == 40 * m - 2 ? CellBoss3
                                       : -1;
    if (boss != -1) {
      if (c != boss && c != CellEmpty)
        return Fails(Fault::Board, cell + ", a strong enemy's, has code " + Str(c));
      continue;
    }
    // The start, the goal and the strong enemies' own cells have all been dealt with above, so one
    // of their codes here is out of place.
    if (c == CellStart || c == CellGoal || (c >= CellBoss1 && c <= CellBoss3))
      return Fails(Fault::Board, cell + " has code " + Str(c) + " off its place");
    if (c > CellBoss3 && c != CellEmpty) return Fails(Fault::Board, cell + " has code " + Str(c));
    // An area's first cell is never an enemy's.
    if (c == CellEnemy && (i == 10 * m || i == 20 * m || i == 30 * m))
      return Fails(Fault::Board, cell + " opens an area with an enemy");
  }
  return {};
}

Broken CheckPlayer(const GameState& s, int p, Moment when) {
  const PlayerState& P = s.players[p];
  const int n = 40 * s.mapScale;
  const std::string who = "player " + Str(p) + ": ";
  if (!In(P.character, 0, 1)) return Fails(Fault::Players, who + "character " + Str(P.character));
  if (!In(P.controller, Person, Computer))
    return Fails(Fault::Players, who + "controller " + Str(P.controller));
  if (!In(P.position, 0, n - 1))
    return Fails(Fault::Position, who + "position " + Str(P.position) + " off the track");
  // WinnerCheck ends the game as soon as a piece stands on the goal.
  if (when == Moment::InPlay && P.position == n - 1)
    return Fails(Fault::Position, who + "on the goal of a game in play");
  if (!In(P.maxHp, -kStatLimit, kStatLimit))
    return Fails(Fault::Stats, who + "max hp " + Str(P.maxHp));
  if (P.hp > P.maxHp)
    return Fails(Fault::Stats, who + "hp " + Str(P.hp) + " above max " + Str(P.maxHp));
  // Status-down cells can take the maximum below 0, and the hit points with
  // it; they stay below 0 after the maximum rises again, until a fall or an
  // apple. So the floor is the stats' own.
  if (P.hp < -kStatLimit) return Fails(Fault::Stats, who + "hp " + Str(P.hp));
  for (const int16_t stat : {P.attack, P.alchemy, P.agility}) {
    if (!In(stat, -kStatLimit, kStatLimit)) return Fails(Fault::Stats, who + "stat " + Str(stat));
  }
  if (!In(P.cardCount, 0, kHandSize))
    return Fails(Fault::Cards, who + "card count " + Str(P.cardCount));
  // Slots past the count keep cards once held: item ids too.
  for (const int16_t card : P.cards) {
    if (!In(card, 0, kItemCount - 1)) return Fails(Fault::Cards, who + "item id " + Str(card));
  }
  if (!In(P.condition, CondNone, CondSwamp))
    return Fails(Fault::Condition, who + "condition " + Str(P.condition));
  const int most = MostConditionTurns(P.condition);
  if (most == 0 && P.conditionTurns != 0)
    return Fails(Fault::Condition, who + "turns left without a condition");
  if (most != 0 && !In(P.conditionTurns, 1, most))
    return Fails(Fault::Condition, who + "condition " + Str(P.condition) + " with " +
                                       Str(P.conditionTurns) + " turns left");
  if (!In(s.battlePending[p], 0, 1) || !In(s.battleCarriedOver[p], 0, 1))
    return Fails(Fault::Battle, who + "battle flags out of range");
  return {};
}

// A person's game saved now loads back, byte for byte.
std::string CheckSaveRoundTrip(const GameState& s) {
  const SavedGame saved = CaptureSavedGame(s);
  const SaveRecord record = EncodeSaveRecord(saved);
  const LoadResult loaded = ParseSaveFile(record.data(), record.size());
  if (!loaded.game) return "its save does not load: " + loaded.error;
  // The encoded records are compared, not the two GameStates: fields that are never saved, such as
  // the battle flags, may differ after a load.
  if (EncodeSaveRecord(*loaded.game) != record) return "its save loads back different";
  return {};
}

}  // namespace

// The order matters: map scale comes before the board and player checks that size themselves by
// it, and player indices come before anything uses them as a subscript.
Broken CheckReachableState(const GameState& s, Moment when) {
  if (!In(s.mapScale, 2, 4)) return Fails(Fault::Board, "map scale out of range");
  if (s.turnNumber < 1) return Fails(Fault::Turn, "turn number below 1");
  if (s.turnNumber > kTurnCeiling)
    return Fails(Fault::Turn, "turn number " + Str(s.turnNumber) + " past its ceiling");
  if (!In(s.currentPlayer, 0, 1) || !In(s.firstPlayer, 0, 1))
    return Fails(Fault::Players, "player index out of range");
  if (!In(s.characterBPlayer, 0, 1))
    return Fails(Fault::Players, "character B player out of range");
  if (Broken b = CheckBoard(s)) return b;
  for (int p = 0; p < 2; ++p) {
    if (Broken b = CheckPlayer(s, p, when)) return b;
  }
  if (s.players[0].character == s.players[1].character)
    return Fails(Fault::Players, "both players play one character");
  // CheckPlayer has limited both characters to 0 or 1 and the test above made them differ, so this
  // ties characterBPlayer to the one player of B.
  if (s.players[s.characterBPlayer].character != 1)
    return Fails(Fault::Players, "character B player does not play B");
  return {};
}

// One checker follows one game: lastTurn carries over between calls, so a new game starting again
// at a low turn number needs a fresh checker.
std::string InvariantChecker::Check(const GameState& s, const std::string& where) {
  const Moment when = where == "menu" ? Moment::InPlay : Moment::AnyTime;
  // Runs first because the code below uses currentPlayer as an index.
  if (Broken b = CheckReachableState(s, when)) return b.rule;
  if (where == "turn") {
    if (s.battleActive != 0) return "battle still active between turns";
    // lastTurn starts at 0 and a valid turn number is at least 1, so the first call passes. At
    // 30000 the number stops growing, so a repeat is allowed there.
    if (s.turnNumber <= lastTurn && s.turnNumber != kTurnCeiling) return "turn number did not grow";
    lastTurn = s.turnNumber;
  } else if (where == "menu") {
    // Button ids count from 1 and `enabled` from 0. The kind is tested too, because the command
    // box uses the same array for its own buttons.
    const bool canSave = s.box.kind == Box::TurnMenu && s.box.enabled[MenuSave - 1];
    if (canSave && s.players[s.currentPlayer].controller == Person) return CheckSaveRoundTrip(s);
  } else {
    // Any `where` other than "turn" and "menu" lands here. Only the current player's four slots
    // are examined.
    for (int i = 0; i < 4; ++i) {
      const EnemySlot& e = s.enemySlots[s.currentPlayer][i];
      if (!In(e.kind, kNoEnemy, 6)) return "enemy slot kind " + std::to_string(e.kind);
    }
    // Equality is fine, as battle actions happen within a turn: after a "turn" check at 5, a 5
    // passes here and a 4 fails.
    if (s.turnNumber < lastTurn) return "turn number went back";
  }
  return {};
}

}  // namespace perna
