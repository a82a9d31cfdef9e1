// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fixture.h"

namespace perna::test {
namespace {

// Runs the turn menu from opening to choice, first for the computer's tactics and then for a
// person. One MenuCase at a time is copied into player 1's state, the menu is opened, and the
// choice and card slot it leaves are compared with the case. The person tests instead queue
// scripted presses, which reach the game through OnTurnMenuChosen while the menu waits.
struct MenuCase {
  const char* what;
  int hp, maxHp;
  int condition;
  uint8_t ahead;
  std::vector<int> cards;
  int choice;
  int slot;  // expected computerCardSlot when choice is 2
};

class ComputerMenu : public GameFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ComputerMenu, Chooses) {
  const MenuCase c = GetParam();
  s.currentPlayer = 1;
  PlayerState& p = s.players[1];
  p.hp = static_cast<int16_t>(c.hp);
  p.maxHp = static_cast<int16_t>(c.maxHp);
  p.condition = static_cast<int16_t>(c.condition);
  // A condition gets one turn left, so it is still running when the menu opens.
  p.conditionTurns = c.condition ? 1 : 0;
  p.position = 20;
  s.board[21] = c.ahead;
  for (int id : c.cards) g.AddCard(1, id);
  // No card can be in slot -7, so a matching slot below shows that this menu wrote it.
  s.computerCardSlot = -7;
  // The box opens with every button disabled and answers after one second.
  Finish(g.OpenTurnMenu(true, true));
  EXPECT_EQ(host.now(), 1000) << c.what;
  EXPECT_EQ(s.box.kind, Box::None);
  EXPECT_EQ(s.menuChoice, c.choice) << c.what;
  if (c.choice == 2) {
    EXPECT_EQ(s.computerCardSlot, c.slot) << c.what;
  }
}

// Slots count from 0 in the order the cards are listed: with Apple, Acorn, Acorn the first acorn
// is slot 1. Half is a strict limit: 74 of 150 heals, 75 rolls. Where the choice is 1 the last
// number is not checked.
INSTANTIATE_TEST_SUITE_P(
    Rules, ComputerMenu,
    ::testing::Values(
        MenuCase{"below half with apple", 74, 150, 0, CellEmpty, {Rock, Apple}, 2, 1},
        MenuCase{"exactly half rolls", 75, 150, 0, CellEmpty, {Apple}, 1, 0},
        MenuCase{"acorn before apple", 10, 150, 0, CellEmpty, {Apple, Acorn, Acorn}, 2, 1},
        MenuCase{"low without healing rolls", 10, 150, 0, CellEmpty, {Move4}, 1, 0},
        MenuCase{"swamp plays smallest move card >= 2",
                 150,
                 150,
                 5,
                 CellEmpty,
                 {Move1, Move5, Move2},
                 2,
                 2},
        MenuCase{"swamp with only Move1 rolls", 150, 150, 5, CellEmpty, {Move1}, 1, 0},
        MenuCase{"swamp before an item cell rolls", 150, 150, 5, CellItem, {Move3}, 1, 0},
        MenuCase{"swamp before a status-up cell rolls", 150, 150, 5, CellStatUp, {Move3}, 1, 0},
        MenuCase{"swamp before an enemy plays the card", 150, 150, 5, CellEnemy, {Move6}, 2, 0}));

TEST_F(GameFixture, PersonMenuSaveAndSettingsKeepTheMenuOpen) {
  int saves = 0;
  int settings = 0;
  // A local struct cannot use the function's own variables, so the counts are reached through
  // pointers, which must be set before the menu runs.
  struct CountingHost : HeadlessHost {
    using HeadlessHost::HeadlessHost;
    int* saves;
    int* settings;
    void OpenSaveScreen() override { ++*saves; }
    void OpenSettings() override { ++*settings; }
  } h(s);
  h.saves = &saves;
  h.settings = &settings;
  Game game(s, h, rng);
  h.Attach(&game);
  h.SetPolicy(&person);
  // Presses 3 and 4 must leave the menu open, or the third step would have no menu to answer with
  // 1.
  person.steps = {[](Game& gm, Wait) {
                    gm.OnTurnMenuChosen(3);
                    return true;
                  },
                  [](Game& gm, Wait) {
                    gm.OnTurnMenuChosen(4);
                    return true;
                  },
                  [](Game& gm, Wait) {
                    gm.OnTurnMenuChosen(1);
                    return true;
                  }};
  Finish(game.OpenTurnMenu(false, true));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(settings, 1);
  EXPECT_EQ(s.menuChoice, 1);
}

TEST_F(GameFixture, QuitFromTheMenuStopsTheGameAtItsNextWait) {
  person.steps = {[](Game& gm, Wait) {
    gm.OnTurnMenuChosen(5);
    return true;
  }};
  const int turn = s.turnNumber;
  EXPECT_FALSE(Finish(g.NextTurn()));
  EXPECT_TRUE(host.quit());
  // Nothing of the turn after the menu ran: no dice, no move.
  EXPECT_EQ(s.turnNumber, turn);
  EXPECT_FALSE(Logged("sound sai"));
  // And nothing runs after a quit.
  EXPECT_FALSE(host.Run(g.NextTurn()));
  EXPECT_EQ(s.turnNumber, turn);
}

}  // namespace
}  // namespace perna::test
