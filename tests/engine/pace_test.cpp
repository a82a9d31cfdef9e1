// SPDX-License-Identifier: GPL-3.0-or-later
// The pace of the game: finishing a line on request, and fast computer turns
// that shorten only the computer's waits.
#include <gtest/gtest.h>

#include "fixture.h"

namespace perna::test {
namespace {

constexpr const char* kLine = "ミト「うん、いいね！やろう！」";  // 15 characters

size_t CharsDrawn(const std::vector<std::string>& log) {
  size_t n = 0;
  for (const auto& l : log) n += l.rfind("char ", 0) == 0;
  return n;
}

// A host on which a person presses the finish-line key after a given number
// of the message's pauses.
class PressingHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::vector<int> pressAt;  // pause counts, ascending
  int pauses = 0;
  Waiting Pause(int ms) override {
    const Waiting over = HeadlessHost::Pause(ms);
    ++pauses;
    for (int at : pressAt)
      if (at == pauses) game->OnMessageBarClicked();
    return over;
  }
  Game* game = nullptr;
};

struct FinishLineFixture : ::testing::Test {
  GameState s;
  PressingHost host{s};
  Mt19937Rng rng{1};
  Game g{s, host, rng};
  ScriptedPolicy nobody;  // a policy makes the reading pause step by step
  std::vector<std::string> log;
  FinishLineFixture() {
    InitFixedTables(s);
    host.Attach(&g);
    host.game = &g;
    host.SetPolicy(&nobody);
    host.SetCallLog(&log);
    s.messageSpeed = 1;
  }
};

TEST_F(FinishLineFixture, FirstPressShowsTheWholeLineSecondEndsTheReadingPause) {
  const struct {
    std::vector<int> presses;
    long long ms;
  } cases[] = {
      {{}, 15 * 100 + 101 * 5},        // nobody presses
      {{3}, 3 * 100 + 101 * 5},        // whole line after the third character, full pause
      {{3, 4}, 3 * 100 + 5},           // and the pause ended after its first step
      {{15 + 10}, 15 * 100 + 10 * 5},  // one press inside the reading pause
  };
  for (const auto& c : cases) {
    host.pressAt = c.presses;
    host.pauses = 0;
    log.clear();
    const long long start = host.now();
    Finish(g.ShowMessage(Text(kLine)));
    EXPECT_EQ(CharsDrawn(log), 15u) << "every character is drawn";
    EXPECT_EQ(host.now() - start, c.ms) << testing::PrintToString(c.presses);
  }
}

TEST_F(FinishLineFixture, PressOutsideAMessageChangesNothing) {
  g.OnMessageBarClicked();
  EXPECT_EQ(s.messageSkip, 0);
  s.choiceState = ChoiceWaiting;
  host.pressAt = {2};
  Finish(g.ShowMessage(Text(kLine)));
  EXPECT_EQ(s.choiceState, ChoiceWaiting) << "a press answers nothing";
}

TEST_F(GameFixture, FastTurnsShortenOnlyTheComputersMessages) {
  // Player 0 a person, player 1 the computer.
  const struct {
    bool fast;
    int current;
    int speed;
    long long ms;
  } cases[] = {
      {false, 1, 1, 15 * 100 + 101 * 5},  // the setting off: the game's pace
      {true, 0, 1, 15 * 100 + 101 * 5},   // a person's turn keeps its pace
      {true, 1, 1, 101 / 4 * 5},          // typed at once, a quarter of the pause
      {true, 1, 2, 151 / 4 * 5},         {true, 1, 3, 1500 / 4}, {true, 0, 3, 1500},
  };
  for (const auto& c : cases) {
    g.fastComputerTurns = c.fast;
    s.currentPlayer = static_cast<int16_t>(c.current);
    s.messageSpeed = static_cast<int16_t>(c.speed);
    log.clear();
    const long long start = host.now();
    Finish(g.ShowMessage(Text(kLine)));
    EXPECT_EQ(host.now() - start, c.ms) << c.fast << " " << c.current << " " << c.speed;
    EXPECT_EQ(CharsDrawn(log), 15u);
  }
}

TEST_F(GameFixture, FastTurnsAreForTheComputerAloneInABattle) {
  g.fastComputerTurns = true;
  s.battleActive = 1;
  s.currentPlayer = 1;  // the computer's battle
  s.players[1].position = 12;
  s.players[0].position = 12;
  EXPECT_EQ(g.PaceNow(), timing::Pace::Normal) << "the person fights in it";
  s.players[0].position = 3;
  EXPECT_EQ(g.PaceNow(), timing::Pace::Fast);
  s.currentPlayer = 0;  // the person's own battle, the computer far away
  EXPECT_EQ(g.PaceNow(), timing::Pace::Normal);
  s.players[0].controller = Computer;
  EXPECT_EQ(g.PaceNow(), timing::Pace::Fast) << "two computers";
  g.fastComputerTurns = false;
  EXPECT_EQ(g.PaceNow(), timing::Pace::Normal);
}

TEST_F(GameFixture, FastTurnsQuarterTheComputersTimersAndPauses) {
  g.fastComputerTurns = true;
  const struct {
    int current;
    long long ms;
  } cases[] = {{0, timing::kComputerAnswer}, {1, timing::kComputerAnswer / 4}};
  for (const auto& c : cases) {
    s.currentPlayer = static_cast<int16_t>(c.current);
    s.choiceState = ChoiceWaiting;
    s.questionOpen = true;  // a question is open
    s.computerAnswer = 0;
    long long start = host.now();
    g.StartTimer(Timer::ComputerAnswer, timing::kComputerAnswer);
    ASSERT_TRUE(host.FireNext());
    EXPECT_EQ(host.now() - start, c.ms) << "player " << c.current;
    EXPECT_EQ(s.choiceState, ChoiceDone);
    start = host.now();
    (void)g.Pause(timing::kDiceFrame);
    EXPECT_EQ(host.now() - start, c.current == 1 ? timing::kDiceFrame / 4 : timing::kDiceFrame);
  }
}

}  // namespace
}  // namespace perna::test
