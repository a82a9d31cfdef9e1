// SPDX-License-Identifier: GPL-3.0-or-later
// A game that takes no time for what it shows (Host::Timeless: perna-sim,
// the look-ahead's continuations) must be the very game that takes every
// pause: the same draws, states, inputs and outcome, turn by turn, and the
// same messages and sounds in the same order.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "mind/lookahead.h"
#include "sim/sim.h"

namespace perna::test {
namespace {

struct Case {
  uint64_t seed;
  int mapScale;
  bool fast;
  bool tutorial;
  int speed;       // message speed 1 to 3
  int strongSeat;  // -1: ふつう in both seats
  int maxTurns;
};

struct Played {
  // Every message, sound and turn digest, then how the game ended.
  std::vector<std::string> game;
  long long clockMs = 0;
};

Played Play(const Case& c, bool timeless, bool traced) {
  SeededGame played(c.seed);
  Game& g = played.g;
  HeadlessHost& host = played.host;
  host.SetTimeless(timeless);
  Played out;
  if (traced) {
    host.onMessage = [&](std::string_view m) { out.game.emplace_back(m); };
    host.onSound = [&](std::string_view n) { out.game.push_back("sound " + std::string(n)); };
  }
  g.onTurnEnded = [&](int turn, uint32_t digest) {
    out.game.push_back("turn " + std::to_string(turn) + " " + std::to_string(digest));
  };
  g.fastComputerTurns = c.fast;
  SetUpNewGame(g, {c.mapScale, c.tutorial, false});
  played.s.messageSpeed = static_cast<int16_t>(c.speed);
  std::array<bool, 2> strong{};
  if (c.strongSeat >= 0) strong[static_cast<size_t>(c.strongSeat)] = true;
  const auto minds = AttachStrongMinds(g, strong, kStrongThinking, c.seed);
  const bool finished = played.host.PlayGame(c.maxTurns);
  EXPECT_EQ(played.host.Timeless(), timeless);
  const Counters& n = g.counters;
  std::string end = "finished " + std::to_string(finished) + " draws " +
                    std::to_string(played.rng.draws()) + " battles " +
                    std::to_string(n.battlesFought) + " " + std::to_string(n.battlesWon) + " " +
                    std::to_string(n.battlesWiped) + " " + std::to_string(n.battlesInterrupted) +
                    " " + std::to_string(n.battlesJoint) + " " + std::to_string(n.bossesWon);
  for (const PlayerState& p : played.s.players) {
    end += " | " + std::to_string(p.position) + " " + std::to_string(p.hp) + "/" +
           std::to_string(p.maxHp) + " " + std::to_string(p.cardCount);
  }
  out.game.push_back(end);
  out.clockMs = played.host.now();
  return out;
}

TEST(Timeless, AGameThatTakesNoTimeForWhatItShowsIsTheSameGame) {
  const Case cases[] = {
      {1, 2, false, false, 1, -1, 2000}, {2, 3, false, true, 2, -1, 2000},
      {3, 4, true, false, 3, -1, 2000},  {4, 2, true, true, 1, -1, 2000},
      {5, 3, false, false, 3, -1, 2000}, {6, 4, false, true, 2, -1, 2000},
      {7, 2, false, false, 2, 0, 24},    {8, 3, true, false, 1, 1, 24},
  };
  for (const Case& c : cases) {
    const bool traced = c.seed % 2 == 1;
    const Played clocked = Play(c, false, traced);
    const Played timeless = Play(c, true, traced);
    ASSERT_GT(clocked.game.size(), traced ? 300u : 20u) << "seed " << c.seed;
    EXPECT_EQ(timeless.game, clocked.game) << "seed " << c.seed;
    // It did leave the pauses out: only the timers moved its clock.
    EXPECT_LT(timeless.clockMs, clocked.clockMs * 3 / 4) << "seed " << c.seed;
  }
}

// What the sameness rests on: nothing watches and nobody plays, and one
// timer runs at a time (a second one would be a rule change to look at).
TEST(Timeless, OnlyWhileNobodyWatchesOrPlaysAndOneTimerRuns) {
  SeededGame played(1);
  HeadlessHost& h = played.host;
  EXPECT_FALSE(h.Timeless()) << "asked for, not by default";
  h.SetTimeless(true);
  EXPECT_TRUE(h.Timeless());
  RandomPolicy person(2);
  h.SetPolicy(&person);
  EXPECT_FALSE(h.Timeless()) << "a person may act inside a pause";
  h.SetPolicy(nullptr);
  std::vector<std::string> log;
  h.SetCallLog(&log);
  EXPECT_FALSE(h.Timeless()) << "the calls are looked at";
  h.SetCallLog(nullptr);
  ASSERT_TRUE(h.Timeless());
  EXPECT_FALSE(h.Traced());
  h.onSound = [](std::string_view) {};
  EXPECT_TRUE(h.Run(Task<>()));
  EXPECT_TRUE(h.Timeless() && h.Traced()) << "a trace is given the sounds, in no time";

  h.StartTimer(Timer::ComputerMenu, 1000);
  h.StartTimer(Timer::ComputerMenu, 500);  // the same one again
  EXPECT_THROW(h.StartTimer(Timer::NextTurn, 2000), std::logic_error);
  h.StopTimer(Timer::ComputerMenu);
  h.StartTimer(Timer::NextTurn, 2000);
  EXPECT_TRUE(h.TimerRunning(Timer::NextTurn));
}

}  // namespace
}  // namespace perna::test
