// SPDX-License-Identifier: GPL-3.0-or-later
#include "mind/lookahead.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"
#include "mind/advice.h"
#include "state/digest.h"

namespace perna::test {
namespace {

// Player 1, the computer, with the stronger computer's mind; it is player
// 1's turn in the first cycle.
struct Lookahead : GameFixture {
  StrongMind mind{12345};

  Lookahead() {
    s.currentPlayer = 1;
    s.firstPlayer = 0;
    g.minds[1] = &mind;
    g.keepTurnStart = true;
  }
  // The position set up by the test as its game turn's start.
  void TurnStartsHere() {
    g.MarkTurnStart([](Game& x) { return x.NextTurn(); });
  }
  void Stats(int p, int hp, int maxHp, int attack, int alchemy, int agility) {
    PlayerState& P = s.players[p];
    P.hp = static_cast<int16_t>(hp);
    P.maxHp = static_cast<int16_t>(maxHp);
    P.attack = static_cast<int16_t>(attack);
    P.alchemy = static_cast<int16_t>(alchemy);
    P.agility = static_cast<int16_t>(agility);
  }
  double ScoreOf(Option o) const {
    for (const auto& sc : mind.lastScores())
      if (sc.option == o) return sc.score;
    ADD_FAILURE() << "option not scored";
    return -1;
  }
};

TEST_F(Lookahead, OptionsAreWhatTheRulesAllowEachKindOfCardOnce) {
  SetHand(1, {Fire, Move2, Acorn, Move2, Apple, GoldCoin, Fire});
  struct Case {
    Decision kind;
    std::vector<Option> options;
  };
  const Case cases[] = {
      {Decision::TurnMenu, {{MenuDice, -1}, {MenuCard, 1}, {MenuCard, 2}, {MenuCard, 4}}},
      {Decision::BattleCommand,
       {{CommandAttack, -1},
        {CommandAlchemy, -1},
        {CommandCard, 0},
        {CommandCard, 2},
        {CommandCard, 4}}},
      {Decision::Discard, {{0, 0}, {0, 1}, {0, 2}, {0, 4}, {0, 5}}},
      {Decision::Answer, {{0, -1}, {1, -1}}},
  };
  for (const Case& c : cases) {
    DecisionPoint d;
    d.kind = c.kind;
    d.player = 1;
    EXPECT_EQ(OptionsAt(s, d), c.options) << static_cast<int>(c.kind);
  }
  // Without a card for the board the dice are the only choice: no thinking.
  SetHand(1, {Fire, Water});
  DecisionPoint menu;
  menu.player = 1;
  EXPECT_EQ(OptionsAt(s, menu).size(), 1u);
  s.players[1].hp = s.players[1].maxHp;
  mind.ChooseTurnMenu(g);
  EXPECT_TRUE(mind.lastScores().empty());
  EXPECT_TRUE(mind.decisionMs().empty());
}

TEST_F(Lookahead, PlaysTheMoveCardThatReachesTheGoal) {
  // Six cells from the goal with nothing in between; the other player is
  // three cells away and moves next.
  s.board[118] = CellEmpty;
  s.players[1].position = 113;
  s.players[0].position = 116;
  SetHand(1, {Move2, Acorn, Move6});

  g.ComputerMenuChoice();
  ASSERT_EQ(s.menuChoice, MenuDice) << "the game's tactics would roll here";

  // The whole turn on the game's generator: no draw may be taken from it.
  Finish(g.NextTurn());
  EXPECT_EQ(rng.used, 0);
  EXPECT_TRUE(s.gameOver);
  EXPECT_EQ(s.players[1].position, 119);
  EXPECT_EQ(s.players[1].cardCount, 2);
  EXPECT_EQ(ScoreOf({MenuCard, 2}), 1.0);
  EXPECT_LT(ScoreOf({MenuDice, -1}), 0.8);
}

TEST_F(Lookahead, HealsRatherThanRollIntoACertainWipeOut) {
  // Every cell a roll can reach holds a strong enemy that strikes first for
  // more than player 1's 55 hit points, and less than its full 100; player
  // 1's alchemy then ends the battle. Its ordinary enemies do no harm. The
  // second apple heals it after such a battle (the tactics do that).
  s.players[1].position = 50;
  s.players[0].position = 5;
  for (int c = 51; c <= 56; ++c) s.board[c] = CellBoss1;
  const int boss = CellBoss1 - 2;
  s.enemyHp[1] = 1;
  s.enemyAttack[1] = 0;
  s.enemyAgility[1] = 0;
  s.enemyHp[boss] = 1;
  s.enemyAttack[boss] = 60;
  s.enemyAgility[boss] = 1000;
  Stats(1, 55, 100, 1, 100, 10);
  SetHand(1, {Apple, Apple});

  g.ComputerMenuChoice();
  ASSERT_EQ(s.menuChoice, MenuDice) << "the game's tactics roll at half their hit points";

  TurnStartsHere();
  ASSERT_TRUE(mind.ChooseTurnMenu(g));
  EXPECT_EQ(s.menuChoice, MenuCard);
  EXPECT_EQ(s.computerCardSlot, 0);
  EXPECT_GT(ScoreOf({MenuCard, 0}), ScoreOf({MenuDice, -1}));
  EXPECT_EQ(rng.used, 0);
}

// A position cut short is scored by its chance to win, from either side.
TEST_F(Lookahead, APositionCutShortIsScoredByItsChanceToWin) {
  // The two players alike on the 120 cells of a normal map, player 1 to move.
  SetHand(0, {});
  SetHand(1, {});
  for (int p = 0; p < 2; ++p) Stats(p, 80, 100, 10, 10, 10);
  s.players[0].position = 30;
  s.players[1].position = 30;
  const auto features = [&](int p) { return PositionFeatures(s, p); };
  for (int i = 0; i < kFeatureCount; ++i) EXPECT_EQ(features(0)[i], -features(1)[i]) << i;
  const double alike = ContinuationScore(s, 1);
  EXPECT_GT(alike, 0.5) << "the player to move is a turn ahead";
  EXPECT_NEAR(ContinuationScore(s, 0), 1 - alike, 1e-12);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case better[] = {
      {"twenty more alchemy", [&] { s.players[1].alchemy = 30; }},
      {"ten more attack", [&] { s.players[1].attack = 20; }},
      {"all its hit points", [&] { s.players[1].hp = 100; }},
      {"a heal in hand", [&] { SetHand(1, {Apple}); }},
      {"the other asleep for two turns",
       [&] {
         s.players[0].condition = CondAsleep;
         s.players[0].conditionTurns = 2;
       }},
  };
  const GameState before = s;
  for (const Case& c : better) {
    c.change();
    EXPECT_GT(ContinuationScore(s, 1), alike) << c.what;
    s = before;
  }

  // Six cells ahead decide more with sixteen cells left than with a hundred.
  auto leadOfSixFrom = [&](int behind) {
    s.players[0].position = static_cast<int16_t>(behind);
    s.players[1].position = static_cast<int16_t>(behind + 6);
    return ContinuationScore(s, 1);
  };
  EXPECT_GT(leadOfSixFrom(100), leadOfSixFrom(10) + 0.05);
  // However large the lead, a game not over scores below a win.
  s.players[0].position = 0;
  s.players[1].position = 118;
  EXPECT_LT(ContinuationScore(s, 1), 1.0);
  s.players[1].position = 119;
  EXPECT_EQ(ContinuationScore(s, 1), 1.0);
}

// Player 1 alone in the forest against four enemies it outpaces: its attack
// fells one and the other three then strike for more than its 60 hit points;
// its alchemy, a little weaker than the attack, fells all four at once.
struct LookaheadBattle : Lookahead {
  LookaheadBattle() {
    s.players[1].position = 35;
    s.players[0].position = 20;
    Stats(1, 60, 100, 12, 16, 50);
    SetHand(1, {});
    const EnemySlot pack{1, 10, 20, 5};
    s.enemySlots[1] = {pack, pack, pack, pack};
    s.battleActive = 1;
    s.battleTurn = 0;
    s.battlePosition = 35;
    s.battleAsked = 1;
    g.battleVisit = 1;
    s.playerView[0].done = 1;
    s.playerView[1].done = 0;
    for (ActorView& v : s.enemyView) v.done = 0;
  }
  // The game's copies begin at the battle turn: the battle to its end and
  // the rest of the battle phase are the game turn they play again.
  static Task<> BattleToItsEnd(Game& x) {
    co_await x.BattleRound(1, 0, 0, 0, 0);
    co_await x.host.WaitUntil([&x] { return x.s.battleActive != 1; }, Wait::BattlePhase);
    co_await x.AfterBattle(1);
  }
  void BattleTurnStartsHere() { g.MarkTurnStart(BattleToItsEnd); }
};

TEST_F(LookaheadBattle, CastsAlchemyOnAPackThatWouldWipeItOut) {
  g.ComputerTactics();
  ASSERT_EQ(s.menuChoice, CommandAttack) << "the game's tactics attack: 12 against 11";
  BattleTurnStartsHere();
  ASSERT_TRUE(mind.ChooseBattleCommand(g));
  EXPECT_EQ(s.menuChoice, CommandAlchemy);
  EXPECT_GT(ScoreOf({CommandAlchemy, -1}), ScoreOf({CommandAttack, -1}));
  EXPECT_EQ(rng.used, 0);
}

TEST_F(LookaheadBattle, TheBoxTimerAsksTheMind) {
  // From the top of the battle turn: the command box, the computer's timer,
  // the mind's choice, and the first action's timer.
  BattleTurnStartsHere();
  Finish(g.BattleRound(1, 0, 0, 0, 0));
  EXPECT_EQ(s.battleCommand[1], CommandAlchemy);
  EXPECT_TRUE(host.TimerRunning(Timer::BattleAction));
  EXPECT_EQ(rng.used, 0);
}

TEST_F(Lookahead, SameSeedSameResultAndTheGameGeneratorUntouched) {
  s.players[1].position = 40;
  s.players[0].position = 50;
  SetHand(1, {Move3, Acorn});
  TurnStartsHere();
  const DecisionPoint d = PointOf(g, Decision::TurnMenu);
  const Game::TurnStart& turn = TurnOf(g);
  const double a = PlayForward(turn, d, {MenuCard, 0}, 99, s.turnNumber + 6);
  const double b = PlayForward(turn, d, {MenuCard, 0}, 99, s.turnNumber + 6);
  EXPECT_EQ(a, b);
  const Thinking quick{16, 16, 6};
  EXPECT_EQ(Think(s, &turn, d, 7, quick), Think(s, &turn, d, 7, quick));
  EXPECT_EQ(rng.used, 0);
}

// The advice a person asks for with H: each option once with its chance,
// the clear winner marked, worked out on copies only.
TEST_F(Lookahead, AdviceAtAPersonsMenuMarksTheCardThatWinsAndTouchesNothing) {
  s.currentPlayer = 0;
  s.board[118] = CellEmpty;
  s.players[0].position = 113;
  s.players[1].position = 116;
  SetHand(0, {Move2, Acorn, Move6});
  TurnStartsHere();
  s.box.kind = Box::TurnMenu;
  s.box.enabled = {true, true, true, true, true};
  const uint32_t before = TurnDigest(s, 0, 0);
  const size_t logged = log.size();

  NoAdvice why{};
  const std::optional<Advice> a = AdviseOn(g, &why, {16, 48, 6});
  ASSERT_TRUE(a.has_value());
  ASSERT_EQ(a->options.size(), 4u);
  EXPECT_EQ(a->options[0].option, (Option{MenuDice, -1}));
  EXPECT_EQ(a->options[a->best].option, (Option{MenuCard, 2}));
  EXPECT_EQ(a->options[a->best].chance, 1.0);
  for (const AdvisedOption& o : a->options) {
    EXPECT_GT(o.chance, 0.0);
    EXPECT_LE(o.chance, 1.0);
  }
  EXPECT_LT(a->options[0].chance, 0.8);
  EXPECT_EQ(rng.used, 0);
  EXPECT_EQ(TurnDigest(s, 0, 0), before) << "the game is as it was";
  EXPECT_EQ(log.size(), logged) << "nothing shown, played or timed on the game's host";
  // Asked again, the same advice.
  const std::optional<Advice> again = AdviseOn(g, nullptr, {16, 48, 6});
  ASSERT_TRUE(again.has_value());
  for (size_t i = 0; i < a->options.size(); ++i)
    EXPECT_EQ(again->options[i].chance, a->options[i].chance);
}

TEST_F(Lookahead, AdviceOnlyWhereAPersonDecides) {
  const struct {
    const char* what;
    int current;
    Box box;
    int16_t choice;
    int16_t mode;
    bool question;
    std::optional<NoAdvice> none;  // nothing: advice given
    size_t options;
  } cases[] = {
      {"the computer's menu", 1, Box::TurnMenu, ChoiceDone, 0, false, NoAdvice::NotAsked, 0},
      {"nothing open", 0, Box::None, ChoiceDone, 0, false, NoAdvice::NotAsked, 0},
      {"a card to use", 0, Box::None, ChoiceWaiting, CardUseBoard, false, NoAdvice::CardToUse, 0},
      {"a card to throw away", 0, Box::None, ChoiceWaiting, CardDiscard, false, std::nullopt, 2},
      {"a question", 0, Box::None, ChoiceWaiting, CardUseBoard, true, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    s.currentPlayer = static_cast<int16_t>(c.current);
    s.box.kind = c.box;
    s.box.enabled = {true, true, true, true, true};
    s.choiceState = c.choice;
    s.cardMode = c.mode;
    s.chooser = 0;
    s.questionOpen = c.question;
    SetHand(0, {Move2, Acorn});
    s.players[0].position = 30;
    g.foundItem = Apple;
    NoAdvice why{};
    const std::optional<Advice> a = AdviceAsked(g, &why);
    EXPECT_EQ(a.has_value(), !c.none.has_value()) << c.what;
    if (c.none) {
      EXPECT_EQ(why, *c.none) << c.what;
    }
    if (a) {
      EXPECT_EQ(a->options.size(), c.options) << c.what;
    }
  }
  EXPECT_EQ(rng.used, 0);
}

// Whole games: thinking on a thread of its own as the timers start (the
// window) decides exactly as thinking when they fire (perna-sim), and the
// game's generator gives the same draws in both.
TEST(StrongMindGames, ThinkingAheadOnAThreadPlaysTheSameGame) {
  std::vector<std::string> traces[2];
  for (int ahead = 0; ahead < 2; ++ahead) {
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
    Mt19937Rng rng(GameSeed(77, 0));
    Game g(s, host, rng);
    host.Attach(&g);
    host.onMessage = [&](std::string_view m) { traces[ahead].emplace_back(m); };
    StrongMind mind(StrongMindSeed(GameSeed(77, 0), 1), {24, 24, 6}, ahead == 1);
    g.minds[1] = &mind;
    g.keepTurnStart = true;
    SetUpNewGame(g, {2, false, false});
    ASSERT_TRUE(host.PlayGame(2000));
    EXPECT_FALSE(mind.decisionMs().empty());
  }
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace perna::test
