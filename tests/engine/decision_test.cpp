// SPDX-License-Identifier: GPL-3.0-or-later
// A person's decisions as values: at each kind of wait the options are
// exactly the inputs the handlers take from what the window lets a person
// press, Decide refuses everything else without a trace, and whole games
// played by picking among the options run to their end.
#include "state/decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "sim/sim.h"

namespace perna::test {
namespace {

// The headless host, keeping what the window would let a person press: the
// hand row, and the やめる and answer buttons (shown and enabled).
class WindowControls final : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Keeps the flag for WindowOffers. The row has one switch for all its slots, so whether a given
  // slot holds a card that may be taken is left to the handler.
  void SetCardsEnabled(bool e) override { cardsEnabled = e; }
  // The base class still gets the call; only the record of what is shown is added.
  void SetButtonVisible(Button b, bool v) override {
    HeadlessHost::SetButtonVisible(b, v);
    visible_[static_cast<int>(b)] = v;
  }
  void SetButtonEnabled(Button b, bool e) override { enabled_[static_cast<int>(b)] = e; }
  // Showing and enabling arrive as separate calls, so both records must agree: a button shown but
  // disabled gives no input, nor does one enabled but hidden.
  bool Pressable(Button b) const {
    return visible_[static_cast<int>(b)] && enabled_[static_cast<int>(b)];
  }
  bool cardsEnabled = true;

 private:
  // Both arrays are indexed by the Button's numeric value, so a fifth button would need them
  // longer. A button starts hidden but enabled: it becomes pressable on being shown, without a
  // SetButtonEnabled call.
  std::array<bool, 4> visible_{};
  std::array<bool, 4> enabled_{true, true, true, true};
};

// A copy of the game to try an input on. The menu's "セーブ" and "設定"
// open the slot screen and the settings box, which report a save and the
// chosen settings as the window's do.
class TrialHost final : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  // Runs the callback at once, inside the menu handler that opened the screen. HandlersTake sets
  // it only for a Save input; for a plain Menu input it stays empty and the screen reports
  // nothing.
  void OpenSaveScreen() override {
    if (save) save();
  }
  void OpenSettings() override {
    if (settings) settings();
  }
  std::function<void()> save;
  std::function<void()> settings;
};

// Whether the window offers a control that gives `in` (the boxes' buttons
// are the engine's own, which their handlers check).
bool WindowOffers(const WindowControls& window, const Input& in) {
  switch (in.kind) {
    case Input::Kind::Card:
      return window.cardsEnabled;
    case Input::Kind::Cancel:
      return window.Pressable(Button::CancelCard);
    case Input::Kind::Answer:
      // Any value but 0 is checked against the second button, so -1 or 5 passes here while that
      // button is pressable; turning such values down is the handler's part.
      return window.Pressable(in.value == 0 ? Button::Answer0 : Button::Answer1);
    // HandlersTake passes value and mode straight to ChangeSettings, so the limits of the box's
    // controls are applied here: sound 2 or speed 0 is something no control could give.
    case Input::Kind::Settings:
      // The settings box: a sound switch and the message speeds.
      return (in.value == 0 || in.value == 1) && in.mode >= 1 && in.mode <= kMessageSpeedCount;
    default:
      return true;
  }
}

// Whether the handlers take `in` at `at`: tried on a copy, through the
// control that gives it, and reported exactly as `in`.
bool HandlersTake(const GameState& at, const WindowControls& window, const Input& in) {
  // Comes first because the handlers are called directly below and know nothing of the row or
  // buttons being disabled.
  if (!WindowOffers(window, in)) return false;
  // Host and game are both built on the copy, with a generator of their own, so a trial that
  // succeeds neither moves the game under test nor uses up its scripted draws.
  GameState copy = at;
  TrialHost host(copy);
  Mt19937Rng rng(1);
  Game g(copy, host, rng);
  host.Attach(&g);
  std::vector<Input> reported;
  // Collects all reports rather than the last, so that an input reported twice is told apart from
  // one reported once.
  g.onInput = [&reported](const Input& r) { reported.push_back(r); };
  {
    switch (in.kind) {
      case Input::Kind::Menu:
        g.OnTurnMenuChosen(in.value);
        break;
      case Input::Kind::Save:
        // The callback must be in place before the menu choice, because the save screen opens and
        // answers within that call.
        host.save = [&g] { g.GameSaved(); };
        g.OnTurnMenuChosen(MenuSave);
        break;
      case Input::Kind::Settings:
        // As with the save, set before the menu choice. The captured references outlive the
        // callback, as host and game end with this function.
        host.settings = [&g, &in] { g.ChangeSettings(in.value, in.mode); };
        g.OnTurnMenuChosen(MenuSettings);
        break;
      case Input::Kind::Quit:
        g.OnTurnMenuChosen(MenuQuit);
        break;
      case Input::Kind::Command:
        g.OnBattleCommandChosen(in.value);
        break;
      case Input::Kind::Card:
        g.OnCardClicked(in.value);
        break;
      case Input::Kind::Cancel:
        g.OnCardChoiceCancelled();
        break;
      case Input::Kind::Answer:
        g.OnAnswerChosen(in.value);
        break;
    }
  }
  // The handlers are never given the candidate's turn or player, and some ignore value and mode
  // too. A candidate wrong in such a field still runs the handler, but the report carries the
  // game's own fields and differs. No report, or two, fails as well.
  return reported == std::vector<Input>{in};
}

// Candidates tries these kinds, and the whole games below expect all but one of them to be picked,
// so a new kind has to be added here to be tested.
constexpr Input::Kind kKinds[] = {Input::Kind::Menu,   Input::Kind::Card,    Input::Kind::Cancel,
                                  Input::Kind::Answer, Input::Kind::Command, Input::Kind::Settings,
                                  Input::Kind::Save,   Input::Kind::Quit};

// Every kind, both players, every value and mode near the game's ranges, in
// this turn and the next.
std::vector<Input> Candidates(int turn) {
  // With ten hand slots and three speeds this makes 2 turns * 8 kinds * 2 players * 12 values * 5
  // modes = 1920 inputs, nearly all of which must be refused.
  std::vector<Input> out;
  for (int t : {turn, turn + 1}) {
    for (Input::Kind k : kKinds) {
      for (int p = 0; p < 2; ++p) {
        // Slots run from 0 to kHandSize - 1, so this range steps one past each end.
        for (int v = -1; v <= kHandSize; ++v) {
          for (int m = -1; m <= kMessageSpeedCount; ++m) out.push_back({k, t, p, v, m});
        }
      }
    }
  }
  return out;
}

// Every field, for messages (a record line leaves some out).
std::string Key(const Input& in) {
  return std::to_string(in.turn) + " kind" + std::to_string(static_cast<int>(in.kind)) + " p" +
         std::to_string(in.player) + " v" + std::to_string(in.value) + " m" +
         std::to_string(in.mode);
}
// Sorted, so that two lists compare whatever their order; an input listed twice still makes them
// differ.
std::vector<std::string> Keys(const std::vector<Input>& ins) {
  std::vector<std::string> out;
  for (const Input& in : ins) out.push_back(Key(in));
  std::sort(out.begin(), out.end());
  return out;
}
bool Among(const std::vector<Input>& v, const Input& in) {
  return std::find(v.begin(), v.end(), in) != v.end();
}

// The waits at which Examine expects no decision while the game stands in another one.
constexpr Wait kWaits[] = {Wait::CardChoice, Wait::Question, Wait::BattlePhase, Wait::TurnMenu,
                           Wait::BattleCommandBox};

// Exactly kHandSize cards. The coin is in slot 9, the last, and slot 6, which the computer's
// discards below use, holds Move1.
const std::vector<int> kFullHand = {Acorn, Apple, Fire,  Water, Rock,
                                    Metal, Move1, Move2, Move3, GoldCoin};

// Declared ahead because the two types need each other: a case's open takes the fixture, and the
// fixture is parameterised by the case.
struct DecisionTest;

struct DecisionCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  Wait wait;
  std::function<void(DecisionTest&)> open;  // arranges the game and opens the wait
  int asked;                                // the person asked, -1 none
  // In any order, as Examine sorts both sides.
  std::vector<std::string> options;         // as the record writes them
  // Must match one of the options word for word, or the test fails.
  std::string answer;                       // given to end it; empty: the computer ends it
};

void PrintTo(const DecisionCase& c, std::ostream* os) { *os << c.name; }

// The engine fixture's game on a host that keeps the window's controls.
struct DecisionTest : ::testing::TestWithParam<DecisionCase> {
  // Members are built in the order declared: host needs s, and g needs s, host and rng, so these
  // four must keep their order.
  GameState s;
  WindowControls host{s};
  ScriptedRng rng;
  Game g{s, host, rng};
  ScriptedPolicy person;
  std::vector<std::string> log;
  std::vector<std::string> sounds;

  DecisionTest() {
    InitFixedTables(s);
    host.Attach(&g);
    host.SetPolicy(&person);
    host.SetCallLog(&log);
    host.onSound = [this](std::string_view n) { sounds.emplace_back(n); };
    g.SetUpPlayers({});  // player 0 a person, player 1 the computer
    // A plain board of 120 cells, start at 0 and goal at 119, for the cases to place players on.
    s.board.fill(CellEmpty);
    s.board[0] = CellStart;
    s.board[119] = CellGoal;
    // The 7 that begins each option's text in the cases below.
    s.turnNumber = 7;
    s.soundOn = 1;
    s.messageSpeed = 3;
  }
  // Empties the hand first, so a card's slot is its index in `ids`.
  void SetHand(int p, const std::vector<int>& ids) {
    s.players[p].cardCount = 0;
    for (int id : ids) g.AddCard(p, id);
  }
  // Player 0's battle in the forest (cell 35) against one enemy, the
  // computer elsewhere: the command box asks player 0 only.
  void Battle() {
    s.currentPlayer = 0;
    s.players[0].position = 35;
    // A different cell from player 0's, which keeps the computer out of this battle.
    s.players[1].position = 36;
    s.enemySlots[0] = {EnemySlot{1, 30, 9, 24}, EnemySlot{kNoEnemy, 0, 0, 0},
                       EnemySlot{kNoEnemy, 0, 0, 0}, EnemySlot{kNoEnemy, 0, 0, 0}};
    // Set by hand, because the round is entered directly here.
    s.battleActive = 1;
    Finish(g.BattleRound(1, 0, 0, 0, 0));
  }

  // At the case's wait: the options against the handlers, and every other
  // input refused by Decide with nothing changed.
  void Examine(const DecisionCase& c, Wait w) {
    // Empty when no person is asked. The text list then stays empty and the player counts as -1,
    // which is how the computer's cases are written.
    const std::optional<PendingDecision> d = g.PendingFor(w);
    std::vector<std::string> text;
    if (d) {
      for (const Input& o : d->options) text.push_back(FormatInput(o));
      EXPECT_EQ(d->kind, w);
    }
    std::vector<std::string> expected = c.options;
    std::sort(text.begin(), text.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(d ? d->player : -1, c.asked);
    // Pending, which is not told the wait, must agree with PendingFor on whether anyone is asked.
    EXPECT_EQ(d.has_value(), g.Pending().has_value());
    for (Wait other : kWaits) {
      if (other != w) {
        EXPECT_FALSE(g.PendingFor(other)) << "only the wait the game is in";
      }
    }

    const std::vector<Input> offered = d ? d->options : std::vector<Input>{};
    const std::vector<Input> candidates = Candidates(s.turnNumber);
    std::vector<Input> taken;
    for (const Input& in : candidates) {
      if (HandlersTake(s, host, in)) taken.push_back(in);
    }
    // An option outside the ranges of Candidates would never be tried on the handlers. A failure
    // here means those ranges are too narrow.
    for (const Input& o : offered) EXPECT_TRUE(Among(candidates, o)) << Key(o);
    // Checks both directions: an option no handler takes fails, and so does an input a handler
    // takes that was not offered.
    EXPECT_EQ(Keys(offered), Keys(taken)) << "the options are what the handlers take";

    // Taken after the trials and just before the refusals, so the comparisons below cover the
    // Decide calls alone.
    const GameState before = s;
    const int draws = rng.used;
    const long long now = host.now();
    const size_t logged = log.size();
    const size_t sounded = sounds.size();
    std::vector<Input> reported;
    g.onInput = [&reported](const Input& in) { reported.push_back(in); };
    for (const Input& in : candidates) {
      // Offered inputs are skipped because Decide would apply one and end the wait.
      if (!Among(offered, in)) {
        EXPECT_FALSE(g.Decide(in)) << Key(in);
      }
    }
    // The callback refers to a local vector and must not outlive it. The caller puts its own
    // callback back afterwards.
    g.onInput = nullptr;
    EXPECT_TRUE(s == before) << "a refused input changes nothing";
    EXPECT_EQ(rng.used, draws) << "no draw taken";
    EXPECT_EQ(host.now(), now);
    EXPECT_EQ(log.size(), logged);
    EXPECT_EQ(sounds.size(), sounded);
    EXPECT_TRUE(reported.empty());
  }
};

TEST_P(DecisionTest, OptionsAreWhatTheRulesTakeAndNothingElseIsApplied) {
  const DecisionCase& c = GetParam();
  bool examined = false;
  std::vector<Input> reported;
  g.onInput = [&reported](const Input& in) { reported.push_back(in); };
  // Queued before open is called, since open runs the game until the wait has ended. The step can
  // be asked more than once, so `examined` lets the examination happen a single time.
  person.steps.push_back([&](Game& game, Wait w) {
    if (w != c.wait || examined) return false;
    examined = true;
    // Examine replaces onInput and then clears it. The test's own callback is set aside and
    // restored before the answer, or `reported` would miss it.
    auto onInput = std::move(game.onInput);
    Examine(c, w);
    game.onInput = std::move(onInput);
    // Declining leaves the wait open, for the computer's timer to end.
    if (c.answer.empty()) return false;
    const std::optional<PendingDecision> d = game.PendingFor(w);
    if (!d) return false;
    for (const Input& o : d->options) {
      if (FormatInput(o) != c.answer) continue;
      EXPECT_TRUE(game.Decide(o));
      EXPECT_EQ(reported, std::vector<Input>{o}) << "applied as given";
      return true;
    }
    ADD_FAILURE() << c.answer << " is not an option";
    return false;
  });
  c.open(*this);
  // Without this, a case whose wait never came would pass with nothing checked.
  EXPECT_TRUE(examined) << "the game never waited for it";
  // What the computer does for itself is not reported as a person's input.
  if (c.answer.empty()) {
    EXPECT_TRUE(reported.empty()) << "the computer ended it";
  }
}

// The fixture has the sound on and speed 3, so "on 3" would change nothing and is not an option.
// That leaves 2 * 3 - 1 = 5.
const std::vector<std::string> kOtherSettings = {"7 settings 0 off 1", "7 settings 0 off 2",
                                                 "7 settings 0 off 3", "7 settings 0 on 1",
                                                 "7 settings 0 on 2"};
// Works on its own copy of `v`, so the shared lists stay as they are.
std::vector<std::string> With(std::vector<std::string> v, const std::vector<std::string>& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, DecisionTest,
    ::testing::Values(
        DecisionCase{"MenuWithCardAndSave", Wait::TurnMenu,
                     [](DecisionTest& f) {
                       // With a card in hand and both flags true the menu adds "7 menu 0 2" and "7
                       // save 0", the two options the next case lacks.
                       f.SetHand(0, {Acorn});
                       Finish(f.g.OpenTurnMenu(true, true));
                     },
                     0, With({"7 menu 0 1", "7 menu 0 2", "7 save 0", "7 quit 0"}, kOtherSettings),
                     "7 menu 0 1"},
        DecisionCase{"MenuWithoutCardOrSave", Wait::TurnMenu,
                     [](DecisionTest& f) { Finish(f.g.OpenTurnMenu(false, false)); }, 0,
                     With({"7 menu 0 1", "7 quit 0"}, kOtherSettings), "7 menu 0 1"},
        DecisionCase{"ComputersMenu",
                     Wait::TurnMenu,
                     [](DecisionTest& f) {
                       // The same flags as in the first case, but on the computer's turn nobody is
                       // asked.
                       f.s.currentPlayer = 1;
                       Finish(f.g.OpenTurnMenu(true, true));
                     },
                     -1,
                     {},
                     ""},
        DecisionCase{"CommandBoxWithoutCards",
                     Wait::BattleCommandBox,
                     [](DecisionTest& f) {
                       f.SetHand(0, {});
                       f.Battle();
                     },
                     0,
                     {"7 command 0 1", "7 command 0 2"},
                     "7 command 0 2"},
        DecisionCase{"CommandBoxWithACard",
                     Wait::BattleCommandBox,
                     [](DecisionTest& f) {
                       // A coin can be used neither on the board nor in battle, yet it is enough
                       // for command 3: the box looks at whether the hand has cards, not at
                       // whether one is usable.
                       f.SetHand(0, {GoldCoin});
                       f.Battle();
                     },
                     0,
                     {"7 command 0 1", "7 command 0 2", "7 command 0 3"},
                     "7 command 0 1"},
        DecisionCase{"CardToUseOnTheBoard",
                     Wait::CardChoice,
                     [](DecisionTest& f) {
                       // Of slots 0 to 3, the acorn in 1 and the move card in 3 are for the board.
                       // The battle case below has the same hand and offers 1 and 2 instead, the
                       // acorn and the fire.
                       f.SetHand(0, {GoldCoin, Acorn, Fire, Move3});
                       Finish(f.g.OpenCardChoice(0, CardUseBoard));
                     },
                     0,
                     {"7 card 0 use 1", "7 card 0 use 3", "7 cancel 0 use"},
                     "7 card 0 use 3"},
        DecisionCase{"CardToUseInBattle",
                     Wait::CardChoice,
                     [](DecisionTest& f) {
                       f.SetHand(0, {GoldCoin, Acorn, Fire, Move3});
                       Finish(f.g.OpenCardChoice(0, CardUseBattle));
                     },
                     0,
                     {"7 card 0 battle 1", "7 card 0 battle 2", "7 cancel 0 battle"},
                     "7 cancel 0 battle"},
        DecisionCase{
            "DiscardOfAFullHand",
            Wait::CardChoice,
            [](DecisionTest& f) {
              f.SetHand(0, kFullHand);
              Finish(f.g.OpenCardChoice(0, CardDiscard));
            },
            0,
            {"7 card 0 discard 0", "7 card 0 discard 1", "7 card 0 discard 2", "7 card 0 discard 3",
             "7 card 0 discard 4", "7 card 0 discard 5", "7 card 0 discard 6", "7 card 0 discard 7",
             "7 card 0 discard 8", "7 card 0 discard 9", "7 cancel 0 discard"},
            "7 card 0 discard 9"},
        // The person watching may say "やめる" to it, or let it be.
        DecisionCase{"ComputersDiscardRefused",
                     Wait::CardChoice,
                     [](DecisionTest& f) {
                       // The one kind of wait here where the player asked and the player named in
                       // the input differ: player 0 is asked, but the option reads "cancel 1", for
                       // the chooser. The computer's cards are not offered for clicking.
                       f.s.currentPlayer = 1;
                       f.SetHand(1, kFullHand);
                       f.s.computerCardSlot = 6;
                       EXPECT_EQ(FinishWith(f.g.OpenCardChoice(1, CardDiscard)), ChoiceCancelled);
                       EXPECT_EQ(f.s.players[1].cardCount, kHandSize);
                     },
                     0,
                     {"7 cancel 1 discard"},
                     "7 cancel 1 discard"},
        DecisionCase{"ComputersDiscardLetBe",
                     Wait::CardChoice,
                     [](DecisionTest& f) {
                       f.s.currentPlayer = 1;
                       f.SetHand(1, kFullHand);
                       f.s.computerCardSlot = 6;
                       // Left alone, the computer's own click takes slot 6, and the hand goes from
                       // ten cards to nine.
                       EXPECT_EQ(FinishWith(f.g.OpenCardChoice(1, CardDiscard)), ChoiceDone);
                       EXPECT_EQ(f.s.players[1].cardCount, kHandSize - 1);
                     },
                     0,
                     {"7 cancel 1 discard"},
                     ""},
        DecisionCase{"ComputersCardInBattle",
                     Wait::CardChoice,
                     [](DecisionTest& f) {
                       // Unlike its discard, the computer's battle choice cannot be called off by
                       // the person watching, so there are no options.
                       f.SetHand(1, {Fire, Apple});
                       f.s.computerCardSlot = 1;
                       EXPECT_EQ(FinishWith(f.g.OpenCardChoice(1, CardUseBattle)), ChoiceDone);
                     },
                     -1,
                     {},
                     ""},
        DecisionCase{"Question",
                     Wait::Question,
                     [](DecisionTest& f) {
                       // The last argument is the answer the computer would give. A person is
                       // asked here, so it goes unused, and answer 1 ends the question as
                       // cancelled.
                       EXPECT_EQ(FinishWith(f.g.AskQuestion(Text("あげる"), Text("やめておく"), 0)),
                                 ChoiceCancelled);
                     },
                     0,
                     {"7 answer 0 0", "7 answer 0 1"},
                     "7 answer 0 1"},
        DecisionCase{"ComputersQuestion",
                     Wait::Question,
                     [](DecisionTest& f) {
                       f.s.currentPlayer = 1;
                       EXPECT_EQ(FinishWith(f.g.AskQuestion(Text("あげる"), Text("やめておく"), 0)),
                                 ChoiceDone);
                     },
                     -1,
                     {},
                     ""}),
    [](const ::testing::TestParamInfo<DecisionCase>& p) { return std::string(p.param.name); });

// ---- whole games ----

// A person who picks uniformly among the options (never "終了"), with a
// generator of its own. The computer's discard goes on without an answer:
// refused once in four.
class UniformPerson final : public Policy {
 public:
  explicit UniformPerson(uint64_t seed) : gen_(seed) {}
  bool Act(Game& g, Wait what) override {
    const std::optional<PendingDecision> d = g.PendingFor(what);
    if (!d) return false;
    std::vector<Input> options;
    for (const Input& o : d->options) {
      if (o.kind != Input::Kind::Quit) options.push_back(o);
    }
    // These differ only at the computer's discard, where the person asked may cancel for the other
    // player. The options then hold just that cancel.
    if (d->player != options.front().player) {
      // The same discard can be put to the person again while it is open. Remembering the turn
      // makes the draw happen once; drawing at each asking would refuse far more than one in four.
      if (g.s.turnNumber == watchedDiscard_) return false;
      watchedDiscard_ = g.s.turnNumber;
      // 1, 2 or 3 lets the discard go on; 0 falls through to the pick below, which has only the
      // cancel to choose.
      if (std::uniform_int_distribution<int>(0, 3)(gen_) != 0) return false;
    }
    const Input pick = options[std::uniform_int_distribution<size_t>(0, options.size() - 1)(gen_)];
    // Filled by the game's onInput, which the test connects. Cleared first, so that it holds the
    // report of this one pick.
    reported.clear();
    EXPECT_TRUE(g.Decide(pick)) << FormatInput(pick);
    EXPECT_EQ(reported, std::vector<Input>{pick}) << FormatInput(pick);
    picked.insert(pick.kind);
    return true;
  }
  std::vector<Input> reported;
  std::set<Input::Kind> picked;

 private:
  std::mt19937_64 gen_;
  int watchedDiscard_ = -1;
};

struct WholeGame {
  uint64_t seed;
  bool player1Person;
};

TEST(Decisions, GamesPlayedAmongTheOptionsRunToTheirEnd) {
  std::set<Input::Kind> picked;
  // Two games against the computer and two between people, as some waits are open to a person only
  // in one or the other.
  for (const WholeGame c :
       {WholeGame{3, false}, WholeGame{4, false}, WholeGame{5, true}, WholeGame{6, true}}) {
    SCOPED_TRACE("seed " + std::to_string(c.seed) + (c.player1Person ? " two people" : ""));
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
    Mt19937Rng rng(GameSeed(c.seed, 0));
    Game g(s, host, rng);
    host.Attach(&g);
    // Seeded apart from the game, so the person's picks and the game's draws come from separate
    // generators and neither shifts the other.
    UniformPerson person(c.seed ^ 0xD1CEULL);
    host.SetPolicy(&person);
    g.onInput = [&person](const Input& in) { person.reported.push_back(in); };
    // One checker for each game, kept through all its checkpoints.
    InvariantChecker invariants;
    g.onCheckpoint = [&](const char* where) {
      const std::string broken = invariants.Check(s, where);
      if (!broken.empty()) ADD_FAILURE() << "invariant broken after a " << where << ": " << broken;
    };
    g.SetUpNewGame({true, false, !c.player1Person, 2, false});
    // A person's wait that no option ends would throw DeadlockError.
    EXPECT_TRUE(host.PlayGame(32767));
    EXPECT_TRUE(s.gameOver);
    // A timer still running here could act on a game already over.
    EXPECT_FALSE(host.AnyTimerRunning());
    // Gathered over the four games, since the check after the loop asks for 8 - 1 = 7 kinds from
    // all of them together, not from each.
    picked.insert(person.picked.begin(), person.picked.end());
  }
  // The games reached every kind of decision but "終了".
  EXPECT_EQ(picked.size(), std::size(kKinds) - 1);
}

// perna-sim's random person keeps its own list of choices: every input it
// gives is one of the options of the decision it answers.
class WatchedPerson final : public Policy {
 public:
  explicit WatchedPerson(uint64_t seed) : inner_(seed) {}
  bool Act(Game& g, Wait what) override {
    // Read before the inner policy acts: acting applies the input, and the decision it answered is
    // then gone.
    const std::optional<PendingDecision> d = g.PendingFor(what);
    reported.clear();
    // When it declines there is nothing to compare, and the wait stays open.
    if (!inner_.Act(g, what)) return false;
    ++acted;
    EXPECT_TRUE(d) << "it answered no person's decision at turn " << g.s.turnNumber;
    EXPECT_EQ(reported.size(), 1u);
    for (const Input& in : reported) {
      // `d` is tested again because the expectation above does not stop the function when it is
      // empty.
      EXPECT_TRUE(d && Among(d->options, in)) << FormatInput(in) << " is not an option";
    }
    return true;
  }
  std::vector<Input> reported;
  int acted = 0;

 private:
  RandomPolicy inner_;
};

TEST(Decisions, TheRandomPersonOnlyGivesOptions) {
  for (uint64_t seed : {7, 8, 9}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
    Mt19937Rng rng(GameSeed(seed, 0));
    Game g(s, host, rng);
    host.Attach(&g);
    WatchedPerson person(seed);
    host.SetPolicy(&person);
    g.onInput = [&person](const Input& in) { person.reported.push_back(in); };
    SetUpNewGame(g, {2, false, true});
    EXPECT_TRUE(host.PlayGame(32767));
    // Shows that the checks in Act ran at all; a person who never answered would otherwise pass.
    EXPECT_GT(person.acted, 0);
  }
}

}  // namespace
}  // namespace perna::test
