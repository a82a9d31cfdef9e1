// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/lookahead.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace perna::test {
namespace {

// Player 1, the computer, at its turn menu with the stronger computer's mind.
struct Lookahead : GameFixture {
  StrongMind mind{12345};

  Lookahead() {
    s.currentPlayer = 1;
    s.firstPlayer = 0;
    g.minds[1] = &mind;
  }
  void Hand(int p, std::initializer_list<int> items) {
    s.players[p].cardCount = 0;
    for (int id : items) g.AddCard(p, id);
  }
  double ScoreOf(MenuOption o) const {
    for (const auto& sc : mind.lastScores())
      if (sc.option == o) return sc.score;
    ADD_FAILURE() << "option not scored";
    return -1;
  }
};

TEST_F(Lookahead, OptionsAreTheDiceAndEachKindOfBoardCard) {
  Hand(1, {Fire, Move2, Acorn, Move2, Apple});
  const std::vector<MenuOption> expected = {
      {MenuDice, -1}, {MenuCard, 1}, {MenuCard, 2}, {MenuCard, 4}};
  EXPECT_EQ(TurnMenuOptions(s, 1), expected);
  Hand(1, {Fire, Water});
  EXPECT_EQ(TurnMenuOptions(s, 1).size(), 1u);
}

TEST_F(Lookahead, PlaysTheMoveCardThatReachesTheGoal) {
  // Six cells from the goal with nothing in between; the other player is
  // three cells away and moves next.
  s.board[118] = CellEmpty;
  s.players[1].position = 113;
  s.players[0].position = 116;
  Hand(1, {Move2, Acorn, Move6});

  g.ComputerMenuChoice();
  ASSERT_EQ(s.menuChoice, MenuDice) << "the game's tactics would roll here";

  // The whole turn on the game's generator: no draw may be taken from it.
  g.NextTurn();
  EXPECT_EQ(rng.used, 0);
  EXPECT_TRUE(s.gameOver);
  EXPECT_EQ(s.players[1].position, 119);
  EXPECT_EQ(s.players[1].cardCount, 2);
  EXPECT_EQ(ScoreOf({MenuCard, 2}), 1.0);
  EXPECT_LT(ScoreOf({MenuDice, -1}), 0.8);
}

TEST_F(Lookahead, SameSeedSameResult) {
  s.players[1].position = 40;
  s.players[0].position = 50;
  Hand(1, {Move3, Acorn});
  const double a = PlayForward(s, 1, {MenuCard, 0}, 99);
  const double b = PlayForward(s, 1, {MenuCard, 0}, 99);
  EXPECT_EQ(a, b);
  EXPECT_EQ(rng.used, 0);
}

}  // namespace
}  // namespace perna::test
