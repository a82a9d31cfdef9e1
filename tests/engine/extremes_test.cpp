// SPDX-License-Identifier: GPL-3.0-or-later
// Games started at the edges the rules can reach keep every invariant. A
// status-down cell has no bound, so in a long enough game any stat, the
// maximum hit points too, may stand anywhere within the stats' limits; the
// soak runs reach such states only after a thousand turns or more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#include "fixture.h"
#include "sim/sim.h"

namespace perna::test {
namespace {

// A stat anywhere within its limits, often near 0 or a limit, where the
// rules' arithmetic turns.
int16_t EdgeValue(std::mt19937_64& gen, int low, int high) {
  std::uniform_int_distribution<int> pick(0, 5);
  std::uniform_int_distribution<int> any(low, high);
  std::uniform_int_distribution<int> small(-30, 30);
  switch (pick(gen)) {
    case 0:
      return static_cast<int16_t>(low);
    case 1:
      return static_cast<int16_t>(high);
    case 2:
    case 3:
      return static_cast<int16_t>(std::clamp(small(gen), low, high));
    default:
      return static_cast<int16_t>(any(gen));
  }
}

// Both players put at reachable edges: every stat and the maximum within
// ±kStatLimit, the hit points between the floor and the maximum, any hand
// and condition, on any cell a move may end on (not an enemy's, not the
// goal).
void PutAtTheEdges(GameState& s, std::mt19937_64& gen) {
  std::uniform_int_distribution<int> item(0, kItemCount - 1);
  std::uniform_int_distribution<int> count(0, kHandSize);
  std::uniform_int_distribution<int> cell(0, s.TrackLength() - 2);
  const auto enemyCell = [&s](int at) {
    const int c = s.CellAt(at);
    return c == CellEnemy || (c >= CellBoss1 && c <= CellBoss3);
  };
  for (PlayerState& P : s.players) {
    int at = 0;
    do {
      at = cell(gen);
    } while (enemyCell(at));
    P.maxHp = EdgeValue(gen, -kStatLimit, kStatLimit);
    P.hp = EdgeValue(gen, -kStatLimit, P.maxHp);
    P.attack = EdgeValue(gen, -kStatLimit, kStatLimit);
    P.alchemy = EdgeValue(gen, -kStatLimit, kStatLimit);
    P.agility = EdgeValue(gen, -kStatLimit, kStatLimit);
    P.cardCount = static_cast<int16_t>(count(gen));
    for (int16_t& c : P.cards) c = static_cast<int16_t>(item(gen));
    P.position = static_cast<int16_t>(at);
    // A condition with as many turns left as it may have, on an empty cell,
    // where the events that give one happen.
    std::uniform_int_distribution<int> condition(CondNone, CondSwamp);
    P.condition = static_cast<int16_t>(s.CellAt(at) == CellEmpty ? condition(gen) : CondNone);
    const int most = MostConditionTurns(P.condition);
    P.conditionTurns =
        static_cast<int16_t>(most == 0 ? 0 : std::uniform_int_distribution<int>(1, most)(gen));
  }
}

// More games with PERNA_EXTREMES=N, for a longer run by hand.
uint64_t GamesToPlay() {
  const char* n = std::getenv("PERNA_EXTREMES");
  return n ? std::strtoull(n, nullptr, 10) : 600;
}

TEST(Extremes, GamesFromTheEdgesKeepEveryInvariant) {
  const uint64_t games = GamesToPlay();
  for (uint64_t seed = 1; seed <= games; ++seed) {
    SCOPED_TRACE(seed);
    SeededGame played(GameSeed(seed, 7));
    GameState& s = played.s;
    HeadlessHost& host = played.host;
    Game& g = played.g;
    // A battle fought together goes on past its five turns: at these edges
    // one that lasts a day of game time (heroes of 9,999 hit points, an
    // enemy that one heals as fast as the other hurts it) still ends.
    host.waitLimitMs = 30LL * 24 * 3600 * 1000;
    // Every third game a person, who answers at random; of the computer's
    // games, half take no time for what they show, as perna-sim's do.
    const bool person = seed % 3 == 0;
    RandomPolicy randomPerson(seed);
    if (person) host.SetPolicy(&randomPerson);
    host.SetTimeless(seed % 3 == 1);
    SetUpNewGame(g, {static_cast<int>(2 + seed % 3), seed % 2 == 0, person});
    std::mt19937_64 gen(seed);
    PutAtTheEdges(s, gen);
    ASSERT_EQ(CheckReachableState(s, Moment::InPlay).rule, "") << "the set-up itself";
    // The checker also saves and loads a person's game at each turn menu
    // that allows a save.
    InvariantChecker checker;
    std::string broken;
    g.onCheckpoint = [&](const char* where) {
      if (broken.empty()) broken = checker.Check(s, where);
    };
    try {
      host.PlayGame(s.turnNumber + 40);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "game " << seed << ": " << e.what();
    }
    EXPECT_EQ(broken, "");
  }
}

}  // namespace
}  // namespace perna::test
