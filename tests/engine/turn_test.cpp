// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fixture.h"
#include "state/save_record.h"

namespace perna::test {
namespace {

// Matches a whole message, so an entry that merely contains x does not count.
bool Has(const std::vector<std::string>& v, const std::string& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

// The character also picks the seat: 0 plays in seat 0, anything else in seat 1. The picture
// depends on condition and character together: condition 1 expects picture 4 for character 0 but 3
// for character 1.
struct LostTurnCase {
  int character;
  int condition;
  int turns;
  const char* message;
  int picture;
};

class LostTurn : public GameFixture, public ::testing::WithParamInterface<LostTurnCase> {};

// No menu choice is scripted, because a lost turn must end by itself. The countdown drops by one
// and the condition goes only with its last turn: 3 turns of condition 2 become 2 with the
// condition kept, while 1 turn becomes 0 and clears it.
TEST_P(LostTurn, CostsTheTurnAndCountsDown) {
  const LostTurnCase c = GetParam();
  const int p = c.character == 0 ? 0 : 1;
  s.currentPlayer = static_cast<int16_t>(p);
  s.firstPlayer = static_cast<int16_t>(p);  // no battle phase after this turn
  s.players[p].condition = static_cast<int16_t>(c.condition);
  s.players[p].conditionTurns = static_cast<int16_t>(c.turns);
  Finish(g.NextTurn());
  // The whole list is compared, so any further message in the turn, such as the usual announcement
  // of whose turn it is, fails the case.
  EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
  EXPECT_TRUE(Logged("ShowEventPicture " + std::to_string(c.picture) + " " +
                     std::to_string(s.players[p].position) + " " + std::to_string(c.character)));
  EXPECT_EQ(s.players[p].conditionTurns, c.turns - 1);
  EXPECT_EQ(s.players[p].condition, c.turns == 1 ? 0 : c.condition);
  EXPECT_EQ(s.turnNumber, 2);
  EXPECT_EQ(s.currentPlayer, 1 - p);
  EXPECT_TRUE(host.TimerRunning(Timer::NextTurn));
  EXPECT_EQ(sounds, (std::vector<std::string>{"info"}));
}

INSTANTIATE_TEST_SUITE_P(Conditions, LostTurn,
                         ::testing::Values(LostTurnCase{0, 1, 1, "ヴォルは眠っています", 4},
                                           LostTurnCase{1, 1, 1, "ミトは猫に夢中です", 3},
                                           LostTurnCase{0, 2, 3, "ヴォルは回り道をしています", 10},
                                           LostTurnCase{1, 3, 1, "ミトは回り道をしています", 11},
                                           LostTurnCase{0, 4, 5, "ヴォルは回り道をしています",
                                                        12}));

// Unlike a lost turn, this one says nothing and opens no menu, yet it still counts: the turn
// number rises and the other player is up.
TEST_F(GameFixture, CarriedOverBattleSkipsTurnSilently) {
  s.battleCarriedOver[0] = 1;
  Finish(g.NextTurn());
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(Logged("RunBox TurnMenu"));
  EXPECT_EQ(s.turnNumber, 2);
  EXPECT_EQ(s.currentPlayer, 1);
}

// Choice 1, which rolls the die on an ordinary turn, moves a single cell here, from 8 to 9. The
// move uses up one swamp turn, 2 to 1, and the condition stays because one is left.
TEST_F(GameFixture, SwampMovesOneCellWithoutDie) {
  s.players[0].position = 8;  // lands on 9: no event on a screen's last cell
  s.players[0].condition = CondSwamp;
  s.players[0].conditionTurns = 2;
  person.steps = {Menu(1)};
  Finish(g.NextTurn());
  EXPECT_EQ(s.players[0].position, 9);
  EXPECT_EQ(s.players[0].conditionTurns, 1);
  EXPECT_EQ(s.players[0].condition, CondSwamp);
  EXPECT_EQ(rng.used, 0) << "no die is rolled in the swamp";
  EXPECT_TRUE(Has(messages, "あと1マス"));
  EXPECT_TRUE(Has(messages, "ヴォルカスの番です"));
}

// A move card gets round the swamp: 6 + 3 = 9, with no cut to one cell. The swamp turn is not used
// up either, so the count stays at 1 and the condition holds for a later turn.
TEST_F(GameFixture, MoveCardInSwampMovesFullAndKeepsSwamp) {
  s.players[0].position = 6;
  s.players[0].condition = CondSwamp;
  s.players[0].conditionTurns = 1;
  g.AddCard(0, Move3);
  person.steps = {Menu(2), Card(0)};
  Finish(g.NextTurn());
  EXPECT_EQ(s.players[0].position, 9);
  EXPECT_EQ(s.players[0].condition, CondSwamp);
  EXPECT_EQ(s.players[0].conditionTurns, 1);
  EXPECT_EQ(s.players[0].cardCount, 0);
  EXPECT_TRUE(Has(messages, "3マス進みます"));
}

// Healing stops at maxHp, and the message gives the HP really gained: an Acorn at 50 of 54 reports
// 4, at 20 of 54 the full 10. At full HP the card can still be played and reports 0.
TEST_F(GameFixture, HealingCardEndsTurnAndCancelsPendingBattle) {
  struct {
    int item, hp, maxHp, healed;
    const char* message;
  } cases[] = {{Acorn, 50, 54, 54, "HPが4回復しました"},
               {Acorn, 20, 54, 30, "HPが10回復しました"},
               {Acorn, 150, 150, 150, "HPが0回復しました"},
               {Apple, 3, 150, 150, "HPが全回復しました"}};
  for (const auto& c : cases) {
    // The cases share one game, so what the last one left is put back: its messages, the running
    // NextTurn timer, the player to move and the hand. An old message would otherwise satisfy the
    // check for a later case.
    messages.clear();
    host.StopTimer(Timer::NextTurn);
    s.currentPlayer = 0;
    s.players[0].position = 4;
    s.players[0].hp = static_cast<int16_t>(c.hp);
    s.players[0].maxHp = static_cast<int16_t>(c.maxHp);
    s.players[0].cardCount = 0;
    g.AddCard(0, c.item);
    // Set afresh for each case, since the card played before has already cleared it.
    s.battlePending[0] = 1;
    person.steps = {Menu(2), Card(0)};
    Finish(g.NextTurn());
    EXPECT_EQ(s.players[0].hp, c.healed);
    EXPECT_EQ(s.players[0].position, 4) << "a healing card does not move";
    EXPECT_EQ(s.battlePending[0], 0);
    EXPECT_TRUE(Has(messages, c.message)) << c.message;
  }
}

// Cancelling the card choice costs neither the turn nor the card. The menu is announced a second
// time, the die then gives 4, and 5 + 4 lands on 9, a cell without an event that could move the
// player on.
TEST_F(GameFixture, CancelledCardChoiceOffersMenuAgain) {
  s.players[0].position = 5;
  g.AddCard(0, Rock);  // not usable on the board
  person.steps = {Menu(2), Cancel(), Menu(1)};
  rng.PushR(0, 11);  // die: frame 0, two tumbles -> 4
  rng.PushR(0, 1);
  Finish(g.NextTurn());
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "ヴォルカスの番です"), 2);
  EXPECT_EQ(s.players[0].position, 9);
  EXPECT_EQ(s.players[0].cardCount, 1);
}

// The sounds listed are those after the opening "info" that all cases share; the test puts that
// one in front. A draw adds none.
struct WinCase {
  int winnerPos0, winnerPos1;
  int controller0;
  std::vector<std::string> expected;
  std::vector<std::string> sounds;
  bool ending;
};

// The ending is expected only when a person in seat 0 wins alone. The same win by a computer keeps
// the messages but plays "info" instead of "good", and both players on 119 make a draw with its
// own lines.
TEST_F(GameFixture, WinnerAndDrawMessages) {
  const WinCase cases[] = {
      {119,
       50,
       Person,
       {"ヴォルカスがゴールしました", "ヴォル「『蒼い鈴蘭』を見つけたぜ！やりぃ！」"},
       {"good"},
       true},
      {50,
       119,
       Person,
       {"ミトリアスがゴールしました", "ミト「これが『蒼い鈴蘭』かぁ！やったね！」"},
       {"info"},
       false},
      {119,
       119,
       Person,
       {"同時にゴールしました",
        "ミト「引き分けだね」\\ヴォル「目的の『蒼い鈴蘭』は見つけたし、まぁいっか」"},
       {},
       false},
      {119,
       50,
       Computer,
       {"ヴォルカスがゴールしました", "ヴォル「『蒼い鈴蘭』を見つけたぜ！やりぃ！」"},
       {"info"},
       false},
  };
  for (const auto& c : cases) {
    messages.clear();
    sounds.clear();
    // The first case logs ShowEnding, which would break the later cases that expect none.
    log.clear();
    s.gameOver = false;
    host.StopTimer(Timer::NextTurn);
    s.players[0].position = static_cast<int16_t>(c.winnerPos0);
    s.players[1].position = static_cast<int16_t>(c.winnerPos1);
    s.players[0].controller = static_cast<int16_t>(c.controller0);
    s.battleCarriedOver = {1, 1};  // both turns skipped; only the check runs
    s.currentPlayer = 0;
    Finish(g.NextTurn());
    EXPECT_EQ(messages, c.expected);
    std::vector<std::string> expectedSounds{"info"};
    expectedSounds.insert(expectedSounds.end(), c.sounds.begin(), c.sounds.end());
    EXPECT_EQ(sounds, expectedSounds);
    EXPECT_EQ(Logged("ShowEnding 0"), c.ending);
    EXPECT_TRUE(s.gameOver);
    EXPECT_FALSE(host.TimerRunning(Timer::NextTurn)) << "no next turn after the goal";
  }
}

// A computer's win leaves no battle on the view: the host is asked for the
// board of the goal with the winner's turn, after the chime and before the
// goal's message; a person's win shows the ending picture instead.
TEST_F(GameFixture, ComputerWinShowsTheWinnerOnTheBoardOfTheGoal) {
  struct Case {
    int winner;
    int controller;
    const char* asked;  // the host call, or nothing
  };
  // The goal is the track's last cell, counted from 0. The other player is put 5 cells short of it
  // so that no case becomes a draw.
  const int goal = s.TrackLength() - 1;
  const std::string back(g.BackgroundFor(goal));
  const Case cases[] = {{0, Computer, "ShowWinnerOnBoard 0 "},
                        {1, Computer, "ShowWinnerOnBoard 1 "},
                        {1, Person, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winner);
    log.clear();
    s.gameOver = false;
    host.StopTimer(Timer::NextTurn);
    s.players[c.winner].position = static_cast<int16_t>(goal);
    s.players[1 - c.winner].position = static_cast<int16_t>(goal - 5);
    s.players[c.winner].controller = static_cast<int16_t>(c.controller);
    s.players[1 - c.winner].controller = Person;
    s.battleCarriedOver = {1, 1};
    s.currentPlayer = 0;
    Finish(g.NextTurn());
    ASSERT_TRUE(s.gameOver);
    // Gives the index of the first logged call that starts with the prefix, or -1. The log keeps
    // calls in order, so comparing two indexes tells which came first.
    const auto at = [&](const std::string& prefix) {
      for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
      }
      return -1;
    };
    const int shown = at("ShowWinnerOnBoard");
    if (!c.asked) {
      EXPECT_EQ(shown, -1);
      continue;
    }
    // Must stop the test on failure, because the next line uses the value as an index.
    ASSERT_GE(shown, 0);
    EXPECT_EQ(log[shown], c.asked + back);
    EXPECT_LT(at("sound info"), shown);
    EXPECT_LT(shown, at("msg " + s.characterNames[s.players[c.winner].character]));
  }
}

// The carried-over battle makes seat 0's first turn pass silently, so the four messages are the
// opening's own.
TEST_F(GameFixture, TutorialOpeningLines) {
  s.tutorialOn = 1;
  s.battleCarriedOver = {1, 0};
  Finish(g.GameStart());
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[2],
            "ヴォル「そーだ！修行がてら勝負しないか？\\どっちが先に『蒼い鈴蘭』を見つけるか」");
}

// Either player's carried-over battle blocks saving: here it is seat 1's, during seat 0's turn.
// Choice n is governed by enabled[n - 1], so choices 2 (cards) and 3 (save) match the two false
// entries.
TEST_F(GameFixture, SaveDisabledWhileBattleCarriedOverAndCardWithoutCards) {
  s.battleCarriedOver[1] = 1;
  s.players[0].position = 8;
  std::array<bool, 5> seen{};
  person.steps = {[&](Game& game, Wait w) {
    if (w != Wait::TurnMenu) return false;
    // Copied while the menu is open, as the box is reused or closed once a choice is taken.
    seen = game.s.box.enabled;
    game.OnTurnMenuChosen(3);  // disabled: ignored
    game.OnTurnMenuChosen(2);  // disabled: ignored
    game.OnTurnMenuChosen(1);
    return true;
  }};
  rng.PushR(10, 11);  // frame 10, two tumbles -> 1
  rng.PushR(0, 1);
  Finish(g.NextTurn());
  EXPECT_EQ(seen, (std::array<bool, 5>{true, false, false, true, true}));
  EXPECT_EQ(s.players[0].position, 9);
}

// The turn number stops at its ceiling instead of wrapping below 0, and the
// invariants take the turns there as grown enough; a game there still saves.
TEST_F(GameFixture, TurnNumberStopsAtItsCeiling) {
  s.turnNumber = kTurnCeiling - 1;
  s.currentPlayer = 1;
  s.firstPlayer = 1;
  std::vector<int> turns;
  // The first pass goes from one below the ceiling to the ceiling; the other two start there and
  // must leave the number as it is.
  for (int i = 0; i < 3; ++i) {
    host.StopTimer(Timer::NextTurn);
    Finish(g.PassTurn());
    turns.push_back(s.turnNumber);
  }
  EXPECT_EQ(turns, (std::vector<int>{kTurnCeiling, kTurnCeiling, kTurnCeiling}));
  EXPECT_EQ(ValidateSavedGame(CaptureSavedGame(s)), "");
}

}  // namespace
}  // namespace perna::test
