// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "fixture.h"

namespace perna::test {
namespace {

// Checks board layout and player set-up against scripted random draws. Each board test queues its
// draws in cell order, calls MakeBoard and reads s.board. The queue is consumed in order, so one
// draw too many or too few shifts the cells after it. The parameterized test covers the fixed
// cells at each listed map scale, and the last test covers SetUpPlayer alone.
struct BoardCase {
  int scale;
  int boss1, boss2, boss3, goal;
};

class BoardGen : public GameFixture, public ::testing::WithParamInterface<BoardCase> {};

// Every draw lands in the enemy band (r = 19..30) and the entry cells' second
// draw gives an enemy-free code: the fixed cells and entry rule must still hold.
TEST_P(BoardGen, FixedCellsAndEntryCellsNeverEnemies) {
  const BoardCase c = GetParam();
  s.mapScale = static_cast<int16_t>(c.scale);
  s.board.fill(77);  // cells beyond the track keep what they hold
  const int n = 40 * c.scale;
  // Fixed cells use up a draw too, so scale 2 needs 80 + 3 = 83 draws.
  for (int i = 0; i < n; ++i) {
    rng.PushR(20, 50);  // r = 21: enemy band
    if (i == 10 * c.scale || i == 20 * c.scale || i == 30 * c.scale) rng.PushR(5, 10);
  }
  g.MakeBoard();
  EXPECT_TRUE(rng.draws.empty()) << "an entry cell must take exactly one extra draw";
  EXPECT_EQ(s.board[0], CellStart);
  EXPECT_EQ(s.board[c.boss1], CellBoss1);
  EXPECT_EQ(s.board[c.boss2], CellBoss2);
  EXPECT_EQ(s.board[c.boss3], CellBoss3);
  EXPECT_EQ(s.board[c.goal], CellGoal);
  EXPECT_EQ(c.goal, n - 1);
  for (int e : {10, 20, 30}) EXPECT_EQ(s.board[e * c.scale], CellEmpty) << "entry cell " << e;
  EXPECT_EQ(s.board[1], CellEnemy);
  for (int i = n; i < 200; ++i) EXPECT_EQ(s.board[i], 77) << "cell " << i;
}

// Bosses stand at 20, 30 and 40 times the scale, minus 2: scale 3 gives 58, 88 and 118.
INSTANTIATE_TEST_SUITE_P(AllMaps, BoardGen,
                         ::testing::Values(BoardCase{2, 38, 58, 78, 79},
                                           BoardCase{3, 58, 88, 118, 119},
                                           BoardCase{4, 78, 118, 158, 159}));

TEST_F(GameFixture, BoardDrawBands) {
  // r = Nearest(Rnd * 50) + 1 mapped to cell codes; entry cell r2 mapped too.
  struct {
    int r;
    int code;
  } bands[] = {{1, CellItem},      {18, CellItem},  {19, CellEnemy},  {30, CellEnemy},
               {31, CellEmpty},    {38, CellEmpty}, {39, CellStatUp}, {40, CellStatUp},
               {41, CellStatDown}, {42, CellEmpty}, {51, CellEmpty}};
  s.mapScale = 2;
  for (const auto& b : bands) {
    for (int i = 0; i < 80; ++i) {
      rng.PushR(b.r - 1, 50);
      // Entry cells draw again only after an enemy result; an unconditional push would leave draws
      // over for the next pass.
      if ((i == 20 || i == 40 || i == 60) && b.r >= 19 && b.r <= 30) rng.PushR(0, 10);
    }
    g.MakeBoard();
    // Cell 5 is neither fixed nor an entry cell, so it shows the first draw's code.
    EXPECT_EQ(s.board[5], b.code) << "r = " << b.r;
    if (b.r >= 19 && b.r <= 30) {
      EXPECT_EQ(s.board[20], CellItem) << "r2 = 1 gives an item";
    }
  }
  const int r2codes[][2] = {{1, CellItem}, {2, CellStatUp}, {3, CellEmpty}, {11, CellEmpty}};
  for (const auto& rc : r2codes) {
    for (int i = 0; i < 80; ++i) {
      // r = 25 is an enemy, which forces the second draw on entry cells.
      rng.PushR(24, 50);
      if (i == 20 || i == 40 || i == 60) rng.PushR(rc[0] - 1, 10);
    }
    g.MakeBoard();
    EXPECT_EQ(s.board[40], rc[1]) << "r2 = " << rc[0];
  }
}

TEST_F(GameFixture, SetUpPlayerGivesCharacterValues) {
  // Nonzero leftovers make the resets to 0 visible.
  s.players[1].cardCount = 4;
  s.players[1].position = 33;
  s.players[1].condition = 5;
  // The second argument counts characters from 1, but the field stores them from 0.
  g.SetUpPlayer(1, 1);
  const PlayerState& a = s.players[1];
  EXPECT_EQ(a.character, 0);
  EXPECT_EQ(a.hp, 150);
  EXPECT_EQ(a.maxHp, 150);
  EXPECT_EQ(a.attack, 10);
  EXPECT_EQ(a.alchemy, 20);
  EXPECT_EQ(a.agility, 20);
  EXPECT_EQ(a.cardCount, 0);
  EXPECT_EQ(a.position, 0);
  EXPECT_EQ(a.condition, 0);
  s.characterBPlayer = 1;
  g.SetUpPlayer(0, 2);
  EXPECT_EQ(s.characterBPlayer, 0);
  EXPECT_EQ(s.players[0].hp, 200);
  EXPECT_EQ(s.players[0].attack, 20);
  EXPECT_EQ(s.players[0].agility, 10);
}

}  // namespace
}  // namespace perna::test
