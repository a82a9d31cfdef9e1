// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/digest.h"

#include <algorithm>

#include "state/record.h"

namespace perna {
namespace {

// Folds values byte by byte into a 32-bit hash, used for both the input chain and the turn digest.
// ChainInput resumes from the previous chain value, while TurnDigest starts afresh and takes the
// chain in first. Changing the order, width or choice of hashed values changes the results, so
// digests already recorded would no longer match.
class Fnv1a {
 public:
  explicit Fnv1a(uint32_t start = kInputChainStart) : h_(start) {}
  void Byte(uint8_t b) {
    h_ ^= b;
    h_ *= 16777619u;
  }
  void Int(int64_t v, int bytes) {
    const auto u = static_cast<uint64_t>(v);
    // Shifting takes the low byte first whatever the machine's byte order: 300 in two bytes gives
    // 44, then 1.
    for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(u >> (8 * i)));
  }
  void I16(int16_t v) { Int(v, 2); }
  uint32_t value() const { return h_; }

 private:
  uint32_t h_;
};

}  // namespace

uint32_t ChainInput(uint32_t chain, const Input& in) {
  Fnv1a h(chain);
  for (int v : {static_cast<int>(in.kind), in.turn, in.player, in.value, in.mode}) h.Int(v, 2);
  return h.value();
}

uint32_t TurnDigest(const GameState& s, uint64_t draws, uint32_t inputs) {
  Fnv1a h;
  h.Int(inputs, 4);
  for (int16_t v : {s.turnNumber, s.currentPlayer, s.firstPlayer, s.characterBPlayer, s.mapScale,
                    s.soundOn, s.messageSpeed, s.tutorialOn}) {
    h.I16(v);
  }
  for (int p = 0; p < 2; ++p) {
    const PlayerState& P = s.players[p];
    for (int16_t v : {P.character, P.controller, P.hp, P.maxHp, P.attack, P.alchemy, P.agility,
                      P.cardCount, P.position, P.condition, P.conditionTurns}) {
      h.I16(v);
    }
    // Slots past the hand keep stale ids that no rule reads.
    for (int c = 0; c < std::clamp<int>(P.cardCount, 0, kHandSize); ++c) h.I16(P.cards[c]);
    h.I16(s.battlePending[p]);
    h.I16(s.battleCarriedOver[p]);
    // The flag is hashed just before, so a digest with enemy values cannot be confused with one
    // that skips them.
    if (s.battleCarriedOver[p] != 0) {
      for (const EnemySlot& e : s.enemySlots[p]) {
        for (int16_t v : {e.kind, e.hp, e.attack, e.agility}) h.I16(v);
      }
    }
  }
  // Scale 3 gives 120 cells; the clamp keeps an odd scale from reading outside the board.
  const int cells = std::clamp(40 * s.mapScale, 0, static_cast<int>(s.board.size()));
  for (int i = 0; i < cells; ++i) h.Byte(s.board[i]);
  for (int16_t v : s.tutorialShown) h.I16(v);
  h.I16(s.battleTutorialShown);
  h.I16(s.computerCardSlot);
  h.Int(static_cast<int64_t>(draws), 8);
  return h.value();
}

}  // namespace perna
