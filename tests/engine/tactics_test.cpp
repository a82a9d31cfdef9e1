// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace perna::test {
namespace {

struct TacticsCase {
  const char* name;
  int asked;  // the participant whose command is chosen
  int owner;  // currentPlayer
  int hp, maxHp, attack, alchemy;
  std::vector<int> hand;
  std::vector<int> enemyAttacks;  // occupied slots of the owner's row, from slot 0
  int slot3Kind;                  // kind in slot 3 of the owner's row, -1 empty
  int choice;                     // menuChoice
  int cardSlot;                   // computerCardSlot when choice is 3
};

class Tactics : public GameFixture, public ::testing::WithParamInterface<TacticsCase> {};

TEST_P(Tactics, ChoosesByTheRules) {
  const TacticsCase& c = GetParam();
  s.players[0].controller = Computer;
  // What the others hold must not matter.
  const int other = 1 - c.asked;
  s.players[other].hp = 1;
  s.players[other].cardCount = 0;
  g.AddCard(other, Acorn);
  for (auto& row : s.enemySlots) {
    for (auto& e : row) e = {1, 30, 50, 20};
  }
  auto& row = s.enemySlots[c.owner];
  for (int i = 0; i < 4; ++i) {
    row[i].kind = -1;
    if (i < static_cast<int>(c.enemyAttacks.size())) {
      row[i] = {1, 30, static_cast<int16_t>(c.enemyAttacks[i]), 20};
    }
  }
  if (c.slot3Kind >= 0) row[3] = {static_cast<int16_t>(c.slot3Kind), 100, 0, 30};

  PlayerState& P = s.players[c.asked];
  P.hp = static_cast<int16_t>(c.hp);
  P.maxHp = static_cast<int16_t>(c.maxHp);
  P.attack = static_cast<int16_t>(c.attack);
  P.alchemy = static_cast<int16_t>(c.alchemy);
  P.cardCount = 0;
  for (int id : c.hand) g.AddCard(c.asked, id);
  s.battleAsked = static_cast<int16_t>(c.asked);
  s.currentPlayer = static_cast<int16_t>(c.owner);
  s.menuChoice = 0;
  s.computerCardSlot = -1;

  g.ComputerTactics();

  EXPECT_EQ(s.menuChoice, c.choice);
  if (c.choice == 3) {
    EXPECT_EQ(s.computerCardSlot, c.cardSlot);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Tactics,
    ::testing::Values(
        // 1: last stand, materials by id, not by hand order.
        TacticsCase{"LastStandWater", 1, 1, 3, 100, 20, 10, {Rock, Acorn, Water}, {5}, -1, 3, 2},
        TacticsCase{"LastStandWithoutMaterialHeals", 1, 1, 3, 100, 20, 10, {Apple}, {5}, -1, 3, 0},
        // 3: healing, compared in double precision.
        TacticsCase{
            "AcornAgainstWeakEnemies", 1, 1, 70, 150, 20, 10, {Apple, Acorn}, {4, 6}, -1, 3, 1},
        TacticsCase{
            "AppleAgainstStrongerOnes", 1, 1, 70, 150, 20, 10, {Apple, Acorn}, {12}, -1, 3, 0},
        TacticsCase{
            "AcornNotByRoundedProduct", 1, 1, 50, 150, 20, 10, {Apple, Acorn}, {8}, -1, 3, 1},
        TacticsCase{"NoAcornTakesApple", 1, 1, 70, 150, 20, 10, {Apple}, {10}, -1, 3, 0},
        TacticsCase{"NeitherCardGoesOn", 1, 1, 70, 150, 10, 20, {Fire}, {12}, -1, 2, 0},
        TacticsCase{"HalfHpIsNotBelowHalf", 1, 1, 75, 150, 20, 10, {Acorn}, {4}, -1, 1, 0},
        // 4: strong enemy in slot 3.
        TacticsCase{
            "StrongEnemyTakesMaterial", 1, 1, 200, 200, 20, 10, {Metal, Fire}, {5}, 4, 3, 1},
        TacticsCase{"OrdinarySlotThreeIgnored", 1, 1, 200, 200, 20, 10, {Fire}, {5}, 3, 1, 0},
        // 5: attack or alchemy.
        TacticsCase{"AttackScoreHigher", 1, 1, 200, 200, 20, 10, {}, {5}, -1, 1, 0},
        TacticsCase{"AlchemyRoundedUp", 0, 0, 150, 150, 10, 20, {}, {5}, -1, 2, 0},
        TacticsCase{"EqualScoresAlchemy", 0, 0, 150, 150, 10, 14, {}, {5}, -1, 2, 0},
        TacticsCase{"AlchemyHalfToEven", 0, 0, 150, 150, 11, 15, {}, {5}, -1, 1, 0},
        // The participant asked decides with its own hand, against the owner's row.
        TacticsCase{
            "PartnerAskedInOwnersBattle", 0, 1, 70, 150, 10, 20, {Apple, Acorn}, {10}, -1, 3, 1},
        TacticsCase{"OwnerAskedWhilePartnerLow", 1, 0, 200, 200, 20, 10, {Acorn}, {10}, -1, 1, 0}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The box of a computer closes itself one second after it opens.
TEST_F(GameFixture, ComputerCommandBoxAnswersAfterOneSecond) {
  s.players[1].position = 35;
  s.players[0].position = 1;
  s.currentPlayer = 1;
  s.enemySlots[1] = {EnemySlot{1, 30, 9, 24}, EnemySlot{-1, 0, 0, 0}, EnemySlot{-1, 0, 0, 0},
                     EnemySlot{-1, 0, 0, 0}};
  const long long start = host.now();
  Finish(g.BattleRound(1, 0, 0, 0, 0));
  EXPECT_EQ(s.battleCommand[1], 1);
  EXPECT_EQ(s.box.kind, Box::None);
  // The typed prompt, then one second of the box's own timer.
  EXPECT_GE(host.now() - start, 1000);
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCommand));
  EXPECT_TRUE(Logged("StartTimer computer battle command"));
}

}  // namespace
}  // namespace perna::test
