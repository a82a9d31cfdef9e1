// SPDX-License-Identifier: GPL-3.0-or-later
// A game copied at a decision and answered with option k plays exactly the
// game the original plays when answered with k: every decision kind, for a
// person and for the computer's mind, compared message by message, sound by
// sound and draw by draw to the end of the game.
#include "sim/game_copy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixture.h"
#include "mind/lookahead.h"
#include "sim/sim.h"

namespace perna::test {
namespace {

// The answers a person may give, less saving, the settings and quitting.
std::vector<Input> Playable(const PendingDecision& d) {
  std::vector<Input> out;
  for (const Input& in : d.options) {
    if (in.kind != Input::Kind::Save && in.kind != Input::Kind::Settings &&
        in.kind != Input::Kind::Quit) {
      out.push_back(in);
    }
  }
  return out;
}

// A pick from the position and the picks made so far alone: the original
// and its copy, standing at the same position after as many picks since the
// decision, pick alike. The count moves on when a choice leads back to where
// it was (a card that cannot be used now), so the next pick may differ.
size_t Rule(const GameState& s, uint64_t picks, size_t n) {
  const uint64_t key =
      GameSeed(picks, static_cast<uint64_t>(s.turnNumber * 1000 + s.battleTurn));
  return static_cast<size_t>(key % n);
}

// A person who answers by the rule, and never says やめる to a card choice
// (the menu would come back as it was, and the rule pick the same again).
class ByRule final : public Policy {
 public:
  bool Act(Game& g, Wait what) override {
    const std::optional<PendingDecision> d = g.PendingFor(what);
    if (!d || g.s.players[d->player].controller != Person) return false;
    std::vector<Input> options = Playable(*d);
    if (options.size() > 1) {
      std::erase_if(options, [](const Input& in) { return in.kind == Input::Kind::Cancel; });
    }
    if (options.empty()) return false;
    return g.Decide(options[Rule(g.s, picks_++, options.size())]);
  }

 private:
  uint64_t picks_ = 0;
};

// Each message and sound with the generator's draws so far, and each
// turn's digest.
struct Trace {
  std::vector<std::string> lines;
  void Watch(Game& g, HeadlessHost& h) {
    const auto at = [&g] { return std::to_string(g.rng.draws()) + " "; };
    h.onMessage = [this, at](std::string_view m) { lines.push_back(at() + std::string(m)); };
    h.onSound = [this, at](std::string_view n) {
      lines.push_back(at() + "sound " + std::string(n));
    };
    const auto before = g.onTurnEnded;
    g.onTurnEnded = [this, before](int turn, uint32_t digest) {
      lines.push_back("turn " + std::to_string(turn) + " " + std::to_string(digest));
      if (before) before(turn, digest);
    };
  }
};

// What a case probes: a person's wait (with the card choice's mode), or a
// decision of the computer's mind.
struct Case {
  const char* name;
  std::optional<Wait> personWait = std::nullopt;
  int16_t cardMode = -1;  // for a card choice
  std::optional<Decision> mindDecision = std::nullopt;
  int fromTurn = 3;
  bool fullHands = false;  // both start with ten materials: the first item found asks
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bool PersonProbeFits(const Case& c, const Game& g, Wait what, const PendingDecision& d) {
  if (what != *c.personWait || g.s.turnNumber < c.fromTurn) return false;
  if (g.s.players[d.player].controller != Person || Playable(d).size() < 2) return false;
  return what != Wait::CardChoice || g.s.cardMode == c.cardMode;
}

// The original's person: at random until the probed decision, which it
// answers with option k after a copy is taken; by the rule from then on.
class ProbingPerson final : public Policy {
 public:
  ProbingPerson(const Case& c, size_t k, uint64_t seed, Trace& trace)
      : c_(c), k_(k), random_(seed), trace_(trace) {}
  std::optional<Game::TurnStart> copy;
  std::optional<Input> answer;
  size_t mark = 0;

  const std::optional<size_t>* mindProbed = nullptr;  // the mind's probe, when it probes

  bool Act(Game& g, Wait what) override {
    if (answer || (mindProbed && mindProbed->has_value())) return rule_.Act(g, what);
    const std::optional<PendingDecision> d = g.PendingFor(what);
    if (c_.personWait && d && PersonProbeFits(c_, g, what, *d)) {
      copy = g.turnStart();
      const std::vector<Input> options = Playable(*d);
      answer = options[std::min(k_, options.size() - 1)];
      mark = trace_.lines.size();
      EXPECT_TRUE(g.Decide(*answer));
      return true;
    }
    return random_.Act(g, what);
  }

 private:
  const Case& c_;
  size_t k_;
  RandomPolicy random_;
  ByRule rule_;
  Trace& trace_;
};

// The copy's person: `answer` at its first chance, then by the rule; when
// the computer's mind is probed (no answer), by the rule once it has been,
// as the original's person.
class Answering final : public Policy {
 public:
  Answering(std::optional<Input> answer, Trace& trace) : answer_(answer), trace_(trace) {}
  std::optional<size_t> mark;
  const std::optional<size_t>* mindProbed = nullptr;
  bool Act(Game& g, Wait what) override {
    if (!answer_) return mindProbed->has_value() && rule_.Act(g, what);
    if (mark) return rule_.Act(g, what);
    const std::optional<PendingDecision> d = g.PendingFor(what);
    if (!d || std::find(d->options.begin(), d->options.end(), *answer_) == d->options.end()) {
      return false;
    }
    mark = trace_.lines.size();
    return g.Decide(*answer_);
  }

 private:
  std::optional<Input> answer_;
  ByRule rule_;
  Trace& trace_;
};

// Writes option o of a mind's decision where the engine reads it.
void Apply(GameState& s, Decision kind, const Option& o) {
  if (kind == Decision::Answer) {
    s.computerAnswer = static_cast<int16_t>(o.choice);
  } else if (kind == Decision::Discard) {
    s.computerCardSlot = static_cast<int16_t>(o.slot);
  } else {
    s.menuChoice = static_cast<int16_t>(o.choice);
    if (o.slot >= 0) s.computerCardSlot = static_cast<int16_t>(o.slot);
  }
}

// The computer's mind: the tactics, except at the probed decision (in the
// original, after a copy is taken; in the copy, at the first of its kind),
// where it takes option k.
class ProbingMind final : public ComputerMind {
 public:
  ProbingMind(const Case& c, size_t k, Trace& trace, bool original)
      : c_(c), k_(k), trace_(trace), original_(original) {}
  std::optional<Game::TurnStart> copy;
  std::optional<size_t> mark;

  bool ChooseTurnMenu(Game& g) override { return Probe(g, Decision::TurnMenu); }
  bool ChooseBattleCommand(Game& g) override { return Probe(g, Decision::BattleCommand); }
  bool ChooseDiscard(Game& g) override { return Probe(g, Decision::Discard); }
  bool ChooseAnswer(Game& g) override { return Probe(g, Decision::Answer); }

 private:
  bool Probe(Game& g, Decision kind) {
    if (mark || kind != *c_.mindDecision || g.s.turnNumber < c_.fromTurn) return false;
    const DecisionPoint d = PointOf(g, kind);
    const std::vector<Option> options = OptionsAt(g.s, d);
    if (options.size() < 2) return false;
    if (original_) copy = g.turnStart();
    mark = trace_.lines.size();
    Apply(g.s, kind, options[std::min(k_, options.size() - 1)]);
    return true;
  }
  const Case& c_;
  size_t k_;
  Trace& trace_;
  bool original_;  // else the copy's
};

std::vector<std::string> From(const std::vector<std::string>& lines, size_t mark) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(mark, lines.size())), lines.end()};
}

class CopyAndResume : public testing::TestWithParam<Case> {};

TEST_P(CopyAndResume, TheCopyAnsweredAlikePlaysTheOriginalsGame) {
  const Case& c = GetParam();
  int probed = 0;
  for (size_t k : {size_t{0}, size_t{99}}) {  // the first option and the last
    for (uint64_t seed = 1; seed <= 60 && probed < (k == 0 ? 1 : 2); ++seed) {
      SeededGame game(seed);
      GameState& s = game.s;
      HeadlessHost& host = game.host;
      Mt19937Rng& rng = game.rng;
      Game& g = game.g;
      Trace original;
      original.Watch(g, host);
      ProbingPerson person(c, k, seed * 31 + 7, original);
      ProbingMind mind(c, k, original, true);
      if (c.mindDecision) {
        g.minds[1] = &mind;
        person.mindProbed = &mind.mark;
      }
      host.SetPolicy(&person);
      g.keepTurnStart = true;
      SetUpNewGame(g, {2, false, true});
      if (c.fullHands) {
        for (int p = 0; p < 2; ++p) {
          for (int i = 0; i < kHandSize; ++i) g.AddCard(p, Fire + i % 4);
        }
      }
      host.PlayGame(400);
      const std::optional<Game::TurnStart>& copy = c.mindDecision ? mind.copy : person.copy;
      if (!copy) continue;  // this game never came to the decision
      ++probed;
      SCOPED_TRACE("seed " + std::to_string(seed) + ", option " + std::to_string(k));

      Trace resumed;
      std::unique_ptr<Answering> answering;
      ProbingMind copyMind(c, k, resumed, false);
      ResumedGame r(*copy, nullptr, {nullptr, c.mindDecision ? &copyMind : nullptr});
      answering = std::make_unique<Answering>(person.answer, resumed);
      answering->mindProbed = &copyMind.mark;
      r.SetPeople(answering.get());
      resumed.Watch(r.game, r.host);
      r.Play(400);
      const std::optional<size_t> mark = c.mindDecision ? copyMind.mark : answering->mark;
      ASSERT_TRUE(mark.has_value()) << "the copy never came to the decision";
      const size_t originalMark = c.mindDecision ? *mind.mark : person.mark;
      // The turn played again up to the decision, and on from it.
      const std::vector<std::string> before(
          original.lines.begin() +
              static_cast<std::ptrdiff_t>(originalMark - std::min(originalMark, *mark)),
          original.lines.begin() + static_cast<std::ptrdiff_t>(originalMark));
      EXPECT_EQ(
          std::vector<std::string>(resumed.lines.begin(),
                                   resumed.lines.begin() + static_cast<std::ptrdiff_t>(*mark)),
          before);
      const std::vector<std::string> after = From(original.lines, originalMark);
      ASSERT_GT(after.size(), 5u);
      EXPECT_EQ(From(resumed.lines, *mark), after);
      EXPECT_EQ(r.s.gameOver, s.gameOver);
      EXPECT_EQ(r.rng.draws(), rng.draws());
    }
  }
  EXPECT_EQ(probed, 2) << "games that came to the decision, of 60";
}

INSTANTIATE_TEST_SUITE_P(
    EveryDecision, CopyAndResume,
    testing::Values(Case{"PersonTurnMenu", Wait::TurnMenu},
                    Case{"PersonFirstTurnMenu", Wait::TurnMenu, -1, std::nullopt, 1},
                    Case{"PersonCommandBox", Wait::BattleCommandBox},
                    Case{"PersonCardToUseOnTheBoard", Wait::CardChoice, CardUseBoard},
                    Case{"PersonCardToUseInBattle", Wait::CardChoice, CardUseBattle},
                    Case{"PersonCardToThrowAway", Wait::CardChoice, CardDiscard, std::nullopt, 1,
                         true},
                    Case{"PersonQuestion", Wait::Question},
                    Case{"ComputerTurnMenu", std::nullopt, -1, Decision::TurnMenu},
                    Case{"ComputerBattleCommand", std::nullopt, -1, Decision::BattleCommand},
                    Case{"ComputerDiscard", std::nullopt, -1, Decision::Discard, 1, true},
                    Case{"ComputerAnswer", std::nullopt, -1, Decision::Answer}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace perna::test

namespace perna::test {
namespace {

// The look-ahead weighs each option on its decision's game turn played
// again from the turn's start (PlayForward). Here the game itself goes on
// from the decision as a continuation means it: the option taken, both
// players the computer's tactics, a generator of the continuation's own.
// Both must score alike, or つよい weighs its options on another game than
// the one it plays.
class GoesOn final : public ComputerMind {
 public:
  GoesOn(Decision kind, size_t option, uint64_t rollout, Mt19937Rng& rng)
      : kind_(kind), option_(option), rollout_(rollout), rng_(rng) {}
  bool ChooseTurnMenu(Game& g) override { return Take(g, Decision::TurnMenu); }
  bool ChooseBattleCommand(Game& g) override { return Take(g, Decision::BattleCommand); }
  bool ChooseDiscard(Game& g) override { return Take(g, Decision::Discard); }
  bool ChooseAnswer(Game& g) override { return Take(g, Decision::Answer); }
  bool decided = false;
  size_t options = 0;
  int player = 0;
  int stopAt = 0;
  double forward = -1;

 private:
  bool Take(Game& g, Decision kind) {
    if (decided || kind != kind_) return false;
    const DecisionPoint d = PointOf(g, kind);
    const std::vector<Option> all = OptionsAt(g.s, d);
    if (all.size() < 2) return false;
    decided = true;
    options = all.size();
    player = d.player;
    const Option o = all[std::min(option_, all.size() - 1)];
    stopAt = g.s.turnNumber + ThinkingOf(kStrongThinking).turns;
    forward = PlayForward(TurnOf(g), d, o, rollout_, stopAt);
    for (PlayerState& P : g.s.players) P.controller = Computer;
    Apply(g.s, kind, o);
    rng_ = Mt19937Rng(rollout_);
    // A field event's continuation has its own luck from the event's start:
    // the spring's one draw before its question comes from its generator.
    if (kind == Decision::Answer && g.fieldEvent == EventShiningSpring) (void)rng_.Rnd();
    return true;
  }
  Decision kind_;
  size_t option_;
  uint64_t rollout_;
  Mt19937Rng& rng_;
};

class ContinuationsAgree : public testing::TestWithParam<Decision> {};

TEST_P(ContinuationsAgree, TheTurnPlayedAgainScoresTheGamesOwnContinuation) {
  const Decision kind = GetParam();
  int compared = 0;
  for (uint64_t seed = 1; seed <= 40 && compared < 12; ++seed) {
    size_t options = 1;
    for (size_t i = 0; i < options && i < 3; ++i) {
      SeededGame game(seed);
      GameState& s = game.s;
      Game& g = game.g;
      GoesOn mind(kind, i, 1000 + i, game.rng);
      g.minds[1] = &mind;
      g.keepTurnStart = true;
      SetUpNewGame(g, {2, false, false});
      if (kind == Decision::Discard) {
        for (int c = 0; c < kHandSize; ++c) g.AddCard(1, Fire + c % 4);
      }
      ASSERT_TRUE(game.host.Run(g.GameStart()));
      // As PlayForward plays on: step by step to the end of the game, or
      // until the continuation's last turn comes.
      while (!s.gameOver && (mind.decided ? s.turnNumber < mind.stopAt : s.turnNumber <= 400)) {
        ASSERT_TRUE(game.host.FireNext());
      }
      if (!mind.decided) break;  // this game never came to the decision
      options = mind.options;
      EXPECT_EQ(mind.forward, ContinuationScore(s, mind.player))
          << "seed " << seed << ", option " << i;
    }
    if (options > 1) ++compared;
  }
  EXPECT_EQ(compared, 12) << "decisions compared";
}

std::string KindName(const testing::TestParamInfo<Decision>& i) {
  static const char* const kNames[] = {"TurnMenu", "BattleCommand", "Discard", "Answer"};
  return kNames[static_cast<int>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ContinuationsAgree,
                         testing::Values(Decision::TurnMenu, Decision::BattleCommand,
                                         Decision::Discard, Decision::Answer),
                         KindName);

}  // namespace
}  // namespace perna::test
