// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "fixture.h"

namespace perna::test {
namespace {

struct RollCase {
  int firstFrame;
  int tumbles;
  int face;
};

class Roll : public GameFixture, public ::testing::WithParamInterface<RollCase> {};

TEST_P(Roll, FaceFollowsTheTumbleTable) {
  const RollCase c = GetParam();
  rng.PushR(c.firstFrame, 11);
  rng.PushR(c.tumbles - 2, 1);
  Finish(g.RollDice());
  EXPECT_EQ(s.stepsToMove, c.face);
  EXPECT_EQ(messages.back(), std::to_string(c.face) + "マス進みます");
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "sai"), c.tumbles);
  EXPECT_EQ(g.counters.diceFaces[c.face - 1], 1);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Roll,
                         ::testing::Values(RollCase{0, 2, 4}, RollCase{0, 3, 1}, RollCase{11, 2, 1},
                                           RollCase{10, 2, 1}, RollCase{4, 2, 4},
                                           RollCase{9, 3, 3}));

// Weighting every first frame and tumble count by its chance must give the
// game's uneven face odds: 2/11, 2/11, 9/44, 1/4, 1/11, 1/11.
TEST_F(GameFixture, FaceOddsOverAllDraws) {
  std::array<int, 6> weight{};  // in 44ths
  for (int f = 0; f <= 11; ++f) {
    for (int t = 2; t <= 3; ++t) {
      rng.PushR(f, 11);
      rng.PushR(t - 2, 1);
      Finish(g.RollDice());
      weight[s.stepsToMove - 1] += (f == 0 || f == 11) ? 1 : 2;  // (1/22 or 1/11) * 1/2
    }
  }
  EXPECT_EQ(weight, (std::array<int, 6>{8, 8, 9, 11, 4, 4}));
}

TEST_F(GameFixture, WalkStopsOnStrongEnemyCell) {
  s.players[0].position = 56;  // strong enemy on 58
  s.stepsToMove = 6;
  Finish(g.MovePiece());
  EXPECT_EQ(s.players[0].position, 58);
  EXPECT_EQ(messages, (std::vector<std::string>{"あと6マス", "あと5マス"}));
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "run"), 2);
}

TEST_F(GameFixture, WalkStopsOnGoalAndPassesBeatenStrongEnemy) {
  s.board[118] = CellEmpty;  // beaten
  s.players[0].position = 115;
  s.stepsToMove = 6;
  Finish(g.MovePiece());
  EXPECT_EQ(s.players[0].position, 119);
  EXPECT_EQ(messages.size(), 4u);
}

// A piece put on or past the goal, or below the start, straight into the
// state (no save holds one) plays a turn reading only the track: past the
// goal reads as the goal, below 0 as the start. The bytes past the track,
// a longer map's leftovers, are never taken for this game's cells.
TEST_F(GameFixture, PiecesOffTheTrackReadOnlyTheTrack) {
  g.onCheckpoint = nullptr;  // unreachable states, on purpose
  for (int i = 120; i < 200; ++i) s.board[i] = CellItem;
  const struct {
    int from;
    int to;
    bool wins;
  } cases[] = {{119, 120, true},     {125, 126, true}, {199, 200, true},       {250, 251, true},
               {32767, 32767, true}, {-5, -2, false},  {-32768, -32765, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    host.StopTimer(Timer::NextTurn);
    s.gameOver = false;
    s.currentPlayer = 0;
    s.players[0].position = static_cast<int16_t>(c.from);
    person.steps = {Menu(MenuDice)};
    rng.PushR(9, 11);  // three
    rng.PushR(1, 1);
    Finish(g.NextTurn());
    EXPECT_TRUE(rng.draws.empty()) << "no cell past the track was read as an item";
    EXPECT_EQ(s.players[0].position, c.to);
    EXPECT_EQ(s.gameOver, c.wins);
    if (c.from >= 120) {
      for (uint8_t cell : s.screenCells) EXPECT_EQ(cell, CellGoal);
    }
  }
}

TEST_F(GameFixture, WalkFramesAndScreenChange) {
  s.players[1].position = 8;  // character B, pose 0 is 70 x 177
  s.currentPlayer = 1;
  s.stepsToMove = 2;
  Finish(g.MovePiece());
  EXPECT_EQ(s.players[1].position, 10);
  // Four frames a cell, each further on from the cell left (position,
  // stride, pose).
  std::vector<std::string> walk;
  for (const auto& l : log)
    if (l.rfind("DrawWalkStep", 0) == 0) walk.push_back(l);
  ASSERT_EQ(walk.size(), 8u);
  EXPECT_EQ(walk[0], "DrawWalkStep 8 30 1 0");
  EXPECT_EQ(walk[1], "DrawWalkStep 8 40 0 0");
  EXPECT_EQ(walk[2], "DrawWalkStep 8 70 2 0");
  EXPECT_EQ(walk[3], "DrawWalkStep 8 80 0 0");
  EXPECT_EQ(walk[4], "DrawWalkStep 9 30 1 0");
  // Entering cell 10 redraws the next screen; the piece stands at its right edge.
  EXPECT_EQ(s.currentBackground, "back1");
  EXPECT_EQ(sounds, (std::vector<std::string>{"a_run", "a_run"}));
}

TEST_F(GameFixture, WalkRedrawsScreenAfterEachTenthCell) {
  s.players[0].position = 9;
  s.stepsToMove = 3;
  Finish(g.MovePiece());
  std::vector<std::string> walk;
  for (const auto& l : log)
    if (l.rfind("DrawWalkStep", 0) == 0) walk.push_back(l);
  ASSERT_EQ(walk.size(), 12u);
  // After crossing into cell 10 the piece walks on from there.
  EXPECT_EQ(walk[4], "DrawWalkStep 10 30 1 0");
  EXPECT_EQ(s.players[0].position, 12);
  EXPECT_EQ(s.screenCells[0], s.board[10]);
}

TEST_F(GameFixture, RedrawPiecesOrderAndVisibility) {
  s.characterBPlayer = 1;
  s.players[0].position = 12;
  s.players[1].position = 15;
  s.players[1].condition = CondAsleep;
  g.RedrawPieces(PoseReady, BubbleJoy);
  EXPECT_EQ(log, (std::vector<std::string>{"DrawPieceOnCell 1 12 0", "DrawPieceOnCell 0 4 2"}));
  log.clear();
  s.players[1].position = 20;  // another screen
  g.RedrawPieces();
  EXPECT_EQ(log, (std::vector<std::string>{"DrawPieceOnCell 0 0 0"}));
}

TEST_F(GameFixture, BackgroundForNormalMap) {
  const std::pair<int, const char*> cases[] = {
      {0, "back1"},   {19, "back1"}, {20, "back1b"}, {29, "back1b"}, {30, "back2"}, {49, "back2"},
      {50, "back2b"}, {60, "back3"}, {80, "back3b"}, {89, "back3b"}, {90, "back4"}, {119, "back4"}};
  for (auto [pos, name] : cases) EXPECT_EQ(g.BackgroundFor(pos), name) << pos;
}

}  // namespace
}  // namespace perna::test
