// SPDX-License-Identifier: GPL-3.0-or-later
// A game on the headless host with exact draws and scripted people.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "sim/headless_host.h"
#include "sim/sim.h"
#include "state/game.h"
#include "state/invariants.h"

namespace perna::test {

// Draws given by the test, in order; running out fails the test loudly.
class ScriptedRng final : public Rng {
 public:
  std::deque<double> draws;
  int used = 0;
  // The draw that makes R(n) come out as k.
  static double For(int k, double n) { return n == 0 ? 0.0 : (k + 0.0) / n; }
  void PushR(int k, double n) { draws.push_back(For(k, n)); }
  std::unique_ptr<Rng> Clone() const override { return std::make_unique<ScriptedRng>(*this); }

 protected:
  double Draw() override {
    if (draws.empty()) throw std::runtime_error("test ran out of scripted draws");
    const double d = draws.front();
    draws.pop_front();
    ++used;
    return d;
  }
};

// A person whose answers are queued by the test; each returns whether it acted.
class ScriptedPolicy final : public Policy {
 public:
  std::deque<std::function<bool(Game&, Wait)>> steps;
  bool Act(Game& g, Wait what) override {
    if (steps.empty()) return false;
    auto step = steps.front();
    if (!step(g, what)) return false;
    steps.pop_front();
    return true;
  }
};

// A person's answers, for ScriptedPolicy::steps.
inline auto Menu(int button) {
  return [button](Game& g, Wait w) {
    if (w != Wait::TurnMenu) return false;
    g.OnTurnMenuChosen(button);
    return true;
  };
}
inline auto Command(int button) {
  return [button](Game& g, Wait w) {
    // A computer's box has every button disabled: leave it to its timer.
    if (w != Wait::BattleCommandBox || !g.s.box.enabled[0]) return false;
    g.OnBattleCommandChosen(button);
    return true;
  };
}
inline auto Card(int slot) {
  return [slot](Game& g, Wait w) {
    if (w != Wait::CardChoice) return false;
    g.OnCardClicked(slot);
    return true;
  };
}
inline auto Answer(int button) {
  return [button](Game& g, Wait w) {
    if (w != Wait::Question) return false;
    g.OnAnswerChosen(button);
    return true;
  };
}
inline auto Cancel() {
  return [](Game& g, Wait w) {
    if (w != Wait::CardChoice) return false;
    g.OnCardChoiceCancelled();
    return true;
  };
}

// A whole game on the headless host with a generator of its own, to play
// with a policy or minds.
struct SeededGame {
  GameState s;
  HeadlessHost host{s};
  Mt19937Rng rng;
  Game g{s, host, rng};
  explicit SeededGame(uint64_t seed) : rng(seed) {
    InitFixedTables(s);
    host.Attach(&g);
  }
};

struct GameFixture : ::testing::Test {
  GameState s;
  HeadlessHost host{s};
  ScriptedRng rng;
  Game g{s, host, rng};
  ScriptedPolicy person;
  std::vector<std::string> log;
  std::vector<std::string> messages;
  std::vector<std::string> sounds;
  InvariantChecker invariants;

  GameFixture() {
    InitFixedTables(s);
    host.Attach(&g);
    host.SetPolicy(&person);
    host.SetCallLog(&log);
    host.onMessage = [this](std::string_view m) { messages.emplace_back(m); };
    host.onSound = [this](std::string_view n) { sounds.emplace_back(n); };
    // The game's invariants are checked after every turn and battle action.
    g.onCheckpoint = [this](const char* where) {
      const std::string broken = invariants.Check(s, where);
      if (!broken.empty()) ADD_FAILURE() << "invariant broken after a " << where << ": " << broken;
    };
    // A normal map with every cell empty, both players set up, player 1 the computer.
    g.SetUpPlayers({});
    s.board.fill(CellEmpty);
    s.board[0] = CellStart;
    s.board[58] = CellBoss1;
    s.board[88] = CellBoss2;
    s.board[118] = CellBoss3;
    s.board[119] = CellGoal;
  }

  // Player p's hand is exactly `ids`, and what it holds.
  void SetHand(int p, const std::vector<int>& ids) {
    s.players[p].cardCount = 0;
    for (int id : ids) g.AddCard(p, id);
  }
  std::vector<int> Hand(int p) const {
    const PlayerState& P = s.players[p];
    return {P.cards.begin(), P.cards.begin() + P.cardCount};
  }

  bool Logged(const std::string& line) const {
    for (const auto& l : log)
      if (l == line) return true;
    return false;
  }
};

}  // namespace perna::test
