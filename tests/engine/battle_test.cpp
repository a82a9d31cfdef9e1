// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "state/save_record.h"

namespace perna::test {
namespace {

// On the normal map (scale 3) cells 30..59 are the forest: ordinary enemies of
// kind 1 (hp 30, attack 8, agility 25). With every draw at its lowest such an
// enemy has hp 31, attack 9 and agility 24.
constexpr int kForest = 35;

// The casts are needed because narrowing an int inside braces does not compile. The order is kind,
// hit points, attack, agility.
EnemySlot Enemy(int kind, int hp, int attack, int agility) {
  return {static_cast<int16_t>(kind), static_cast<int16_t>(hp), static_cast<int16_t>(attack),
          static_cast<int16_t>(agility)};
}
// Kind -1 marks an empty slot; the other fields then carry no meaning.
const EnemySlot kNone{-1, 0, 0, 0};

// Compares whole strings, so a message with another damage number does not count.
int Count(const std::vector<std::string>& v, const std::string& x) {
  return static_cast<int>(std::count(v.begin(), v.end(), x));
}

// Drives battles in two ways. Short tests set up a running battle with Arrange and fire one action
// through OnBattleActionTimer; longer ones run BattleRound or BattlePhase and answer the prompts
// through person.steps. Random draws are queued beforehand in the order the game takes them, and
// an empty queue at the end shows that no expected draw was skipped. Two players on one cell fight
// jointly, so player 1 starts on cell 1, away from the battle cells used here.
struct BattleTest : GameFixture {
  BattleTest() { s.players[1].position = 1; }

  // A pair is the outcome and the argument of R: {3, 3} makes the next R(3) give 3, its highest
  // value, as R(n) runs from 0 to n.
  void Draws(std::initializer_list<std::pair<int, int>> draws) {
    for (auto [k, n] : draws) rng.PushR(k, n);
  }

  // Cards are added in list order to an emptied hand, so an item's index in the list is its card
  // slot.
  void Hand(int p, std::initializer_list<int> items) {
    s.players[p].cardCount = 0;
    for (int id : items) g.AddCard(p, id);
  }

  // A running battle of `owner` on `pos`, its partner on the same cell when
  // `joint`, every actor still to act in this battle turn.
  void Arrange(int owner, int pos, bool joint, std::array<EnemySlot, 4> row) {
    // A test may arrange several battles in a loop, and the previous action can leave a timer
    // running that would spoil the timer checks of the next.
    host.StopTimer(Timer::BattleAction);
    host.StopTimer(Timer::NextBattleTurn);
    s.currentPlayer = static_cast<int16_t>(owner);
    s.players[owner].position = static_cast<int16_t>(pos);
    s.players[1 - owner].position = static_cast<int16_t>(joint ? pos : pos + 1);
    // The enemy row belongs to the battle's owner; the other player's row is left as it was.
    s.enemySlots[owner] = row;
    s.battleActive = 1;
    s.battleTurn = 0;
    s.battlePosition = static_cast<int16_t>(pos);
    for (int d = 0; d < 2; ++d) {
      // A partner on another cell is marked as having acted, which keeps it out of the order of
      // action.
      s.playerView[d] = {3, 600, 30, static_cast<int16_t>(s.players[d].position == pos ? 0 : 1)};
    }
    for (int i = 0; i < 4; ++i) {
      // An empty slot is also marked done. Its kind of -1 must not index kEnemySize, hence the
      // empty Size.
      const bool empty = row[i].kind == -1;
      s.enemyView[i] = {0, 250, 70, static_cast<int16_t>(empty ? 1 : 0)};
      g.enemyPicture[i] = empty ? Size{} : kEnemySize[row[i].kind];
    }
  }

  // Leaves only `actor` to act in this battle turn.
  void OnlyLeft(int actor) {
    // Actors 0 and 1 are the players, 2 to 5 the enemy slots. This sets done but does not clear
    // it, so the actor must still be free to act, as after Arrange.
    for (int a = 0; a < 6; ++a) {
      ActorView& v = a < 2 ? s.playerView[a] : s.enemyView[a - 2];
      if (a != actor) v.done = 1;
    }
  }

  // Player 0 with these stats and hand; its `command` (1 attack, 2 alchemy,
  // 3 the card in slot 0) acts, or with 0 the first enemy attacks it; one
  // battle action with these draws.
  void OneAction(int command, int attack, int alchemy, const std::vector<int>& hand,
                 const std::vector<std::pair<int, int>>& draws) {
    PlayerState& P = s.players[0];
    P.attack = static_cast<int16_t>(attack);
    P.alchemy = static_cast<int16_t>(alchemy);
    P.cardCount = 0;
    for (int id : hand) g.AddCard(0, id);
    // Actor 2 is enemy slot 0. For a player's action the command is stored directly, since no
    // BattleRound runs here to ask for it.
    if (command == 0) {
      OnlyLeft(2);
    } else {
      s.battleCommand[0] = static_cast<int16_t>(command);
      s.battleCardSlot[0] = 0;
      OnlyLeft(0);
    }
    for (auto [k, n] : draws) rng.PushR(k, n);
    Finish(g.OnBattleActionTimer());
  }

  // A logged line holds the slot and then the kind, so the result shows which slots were filled,
  // with what, and in which order.
  std::vector<std::string> EnemyPictures() const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind("LoadEnemyPicture", 0) == 0) out.push_back(l);
    return out;
  }
};

// ---- damage ----

struct DamageCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  int command;  // 1 attack, 2 alchemy, 3 the card in slot 0; 0 the enemy attacks
  int attack;
  int alchemy;
  // Coins here raise the damage just by being held; a material has to come first, as command 3
  // plays slot 0.
  std::vector<int> hand;
  int enemyAttack;
  // The first draw varies the blow: R(3) for a player, R(1) for an enemy. A material takes a
  // second one, R(2), and in these rows the multiplier is 2 plus that draw.
  std::vector<std::pair<int, int>> draws;
  int damage;
};

class Damage : public BattleTest, public ::testing::WithParamInterface<DamageCase> {};

// Two enemies with 200 hit points survive the blow, so the test can tell an attack, which hurts
// slot 0 alone, from alchemy, which hurts both by the same amount.
TEST_P(Damage, FollowsTheFormula) {
  const DamageCase& c = GetParam();
  Arrange(0, kForest, false,
          {Enemy(1, 200, c.enemyAttack, 5), Enemy(1, 200, c.enemyAttack, 5), kNone, kNone});
  OneAction(c.command, c.attack, c.alchemy, c.hand, c.draws);
  const PlayerState& P = s.players[0];

  // A leftover draw would mean that the action took fewer random numbers than the case expects.
  EXPECT_TRUE(rng.draws.empty());
  const std::string d = std::to_string(c.damage);
  const auto& row = s.enemySlots[0];
  switch (c.command) {
    case 0:
      EXPECT_EQ(messages.back(), "ヴォルカスは" + d + "のダメージを受けた");
      // Player 0 starts with 150 hit points.
      EXPECT_EQ(P.hp, 150 - c.damage);
      break;
    case 1:
      EXPECT_EQ(messages.back(), "ヴォルカスの攻撃\\" + d + "のダメージを与えた");
      EXPECT_EQ(row[0].hp, 200 - c.damage);
      EXPECT_EQ(row[1].hp, 200);
      break;
    // Commands 2 and 3 share one message and both strike the whole row.
    default:
      EXPECT_EQ(messages.back(), "ヴォルカスの練成攻撃\\敵全体に" + d + "のダメージを与えた");
      EXPECT_EQ(row[0].hp, 200 - c.damage);
      EXPECT_EQ(row[1].hp, 200 - c.damage);
      break;
  }
  // A material is used up; coins stay in the hand.
  const int used = c.command == 3 ? 1 : 0;
  EXPECT_EQ(P.cardCount, static_cast<int>(c.hand.size()) - used);
}

// With GoldCoin11HalfToEven, attack 10 becomes 11, and 11 * 1.5 = 16.5 rounds to the even 16; the
// second coin adds nothing. For alchemy 20 the draw gives 22, then 22 * 0.7 = 15.4 becomes 15. A
// silver coin makes that 22.5, rounded to 22, and Water then doubles it to 44. An enemy's extra
// tenth is cut to a whole number: 5 stays 5 and 10 becomes 11.
INSTANTIATE_TEST_SUITE_P(
    Formulas, Damage,
    ::testing::Values(
        DamageCase{"AttackLow", 1, 10, 20, {}, 5, {{0, 3}}, 10},
        DamageCase{"AttackHigh", 1, 10, 20, {}, 5, {{3, 3}}, 12},
        DamageCase{"GoldCoin12", 1, 10, 20, {GoldCoin}, 5, {{3, 3}}, 18},
        DamageCase{"GoldCoin11HalfToEven", 1, 10, 20, {Move1, GoldCoin, GoldCoin}, 5, {{1, 3}}, 16},
        DamageCase{"Alchemy", 2, 10, 20, {}, 5, {{1, 3}}, 15},
        DamageCase{"SilverCoinHalfToEven", 2, 10, 20, {SilverCoin}, 5, {{1, 3}}, 22},
        DamageCase{"FireTimesTwo", 3, 10, 20, {Fire}, 5, {{1, 3}, {0, 2}}, 30},
        DamageCase{"RockTimesThree", 3, 10, 20, {Rock}, 5, {{1, 3}, {1, 2}}, 45},
        DamageCase{"MetalTimesFour", 3, 10, 20, {Metal}, 5, {{1, 3}, {2, 2}}, 60},
        DamageCase{"WaterWithSilver", 3, 10, 20, {Water, SilverCoin}, 5, {{1, 3}, {0, 2}}, 44},
        DamageCase{"EnemyFiveLow", 0, 10, 20, {}, 5, {{0, 1}}, 5},
        DamageCase{"EnemyFiveHigh", 0, 10, 20, {}, 5, {{1, 1}}, 5},
        DamageCase{"EnemyTenLow", 0, 10, 20, {}, 10, {{0, 1}}, 10},
        DamageCase{"EnemyTenHigh", 0, 10, 20, {}, 10, {{1, 1}}, 11}),
    [](const auto& tp) { return std::string(tp.param.name); });

// The blow of 12 meets exactly 12 hit points in slot 1, so reaching 0 is enough to remove an
// enemy. Slot 0 is empty and gets skipped, while slot 2 keeps its 40.
TEST_F(BattleTest, AttackHitsTheLowestOccupiedSlotAndRemovesIt) {
  Arrange(0, kForest, false, {kNone, Enemy(1, 12, 9, 5), Enemy(1, 40, 9, 5), kNone});
  s.battleCommand[0] = 1;
  OnlyLeft(0);
  Draws({{3, 3}});  // 12
  Finish(g.OnBattleActionTimer());
  EXPECT_EQ(s.enemySlots[0][1].kind, -1);
  // The emptied slot counts as done, so it is not chosen to act later.
  EXPECT_EQ(s.enemyView[1].done, 1);
  EXPECT_EQ(s.enemySlots[0][2].hp, 40);
  // No message announces the fall; the battle turn is over, so the next opens.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(host.TimerRunning(Timer::NextBattleTurn));
  EXPECT_EQ(s.battleTurn, 1);
}

TEST_F(BattleTest, HealingCardsInBattle) {
  struct Case {
    // The heal is the gain expected after the cap at maxHp: 140 of 150 leaves room for 10 of the
    // acorn's 30.
    int item, hp, maxHp, heal;
    const char* message;
  } cases[] = {
      {Acorn, 100, 150, 30, "HPが30回復しました"},
      {Acorn, 140, 150, 10, "HPが10回復しました"},
      {Acorn, 150, 150, 0, "HPが0回復しました"},
      {Apple, 3, 150, 147, "HPが全回復しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    messages.clear();
    // The previous case opened the next battle turn, so the whole battle is set up afresh.
    Arrange(0, kForest, false, {Enemy(1, 30, 9, 5), kNone, kNone, kNone});
    s.players[0].hp = static_cast<int16_t>(c.hp);
    s.players[0].maxHp = static_cast<int16_t>(c.maxHp);
    // The healing card sits in the middle: after its use Move2 must stay in slot 0 and Fire must
    // move down to slot 1.
    Hand(0, {Move2, c.item, Fire});
    s.battleCommand[0] = 3;
    s.battleCardSlot[0] = 1;
    OnlyLeft(0);
    Finish(g.OnBattleActionTimer());
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "ヴォルカスは" + std::string(c.item == Acorn ? "しいの実" : "りんご") +
                                "を使った",
                            c.message}));
    EXPECT_EQ(s.players[0].hp, c.hp + c.heal);
    EXPECT_EQ(s.players[0].cardCount, 2);
    EXPECT_EQ(s.players[0].cards[0], Move2);
    EXPECT_EQ(s.players[0].cards[1], Fire);
  }
}

// ---- order of action ----

struct OrderCase {
  const char* name;
  bool joint;
  // Agilities of players 0 and 1. The expected order below uses actor indices, where enemy slot i
  // is i + 2.
  int agility0, agility1;
  std::array<int, 4> enemies;  // agility, or -1 for an empty slot
  std::vector<int> order;
};

class ActionOrder : public BattleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ActionOrder, FollowsAgility) {
  const OrderCase& c = GetParam();
  std::array<EnemySlot, 4> row{};
  for (int i = 0; i < 4; ++i) row[i] = c.enemies[i] < 0 ? kNone : Enemy(1, 30, 9, c.enemies[i]);
  Arrange(0, kForest, c.joint, row);
  s.players[0].agility = static_cast<int16_t>(c.agility0);
  s.players[1].agility = static_cast<int16_t>(c.agility1);
  std::vector<int> order;
  // NextActor returns a negative number once nobody is left. It does not mark its choice as done,
  // so the loop does that; the limit of 10 stops a run that keeps choosing the same actor.
  for (int a = g.NextActor(); a >= 0 && order.size() < 10; a = g.NextActor()) {
    order.push_back(a);
    (a < 2 ? s.playerView[a] : s.enemyView[a - 2]).done = 1;
  }
  EXPECT_EQ(order, c.order);
}

// Higher agility goes first and equal values go by index. In Fastest, 40, 30, 25, 15 and 10 give
// actors 5, 1, 2, 3, 0. In AbsentPartner, player 1 has 99 but is on another cell and does not
// appear. Values of 0 and below are not compared with each other: -1 still acts before 0 when its
// index is lower.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionOrder,
    ::testing::Values(OrderCase{"TiesByIndex", true, 20, 20, {20, 20, 20, 20}, {0, 1, 2, 3, 4, 5}},
                      OrderCase{"Fastest", true, 10, 30, {25, 15, -1, 40}, {5, 1, 2, 3, 0}},
                      OrderCase{"AbsentPartner", false, 20, 99, {20, -1, 21, -1}, {4, 0, 2}},
                      // Without agility a player still acts, after the others, by index.
                      OrderCase{"ZeroAgilityLast", true, 0, 12, {30, -1, -1, 5}, {2, 1, 5, 0}},
                      OrderCase{"NonPositiveByIndex", true, -1, 0, {8, -1, -1, -1}, {2, 0, 1}}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---- enemies ----

struct RangeCase {
  int kind;
  // Agility is listed high before low because it falls as the draw rises: for kind 1 a draw of 0
  // gives 24 and a draw of 2 gives 22.
  int hpLow, hpHigh, attackLow, attackHigh, agilityHigh, agilityLow;
};

class EnemyRange : public BattleTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(EnemyRange, SpansTheDraws) {
  const RangeCase& c = GetParam();
  s.players[0].controller = Computer;  // the command answers itself
  s.players[0].position = kForest;
  for (int high = 0; high < 2; ++high) {
    SCOPED_TRACE(high ? "highest draws" : "lowest draws");
    // The first pass ends with the action timer running; the second must begin without it.
    host.StopTimer(Timer::BattleAction);
    // A generated enemy takes three draws, R(5) twice and then R(2).
    Draws({{high ? 5 : 0, 5}, {high ? 5 : 0, 5}, {high ? 2 : 0, 2}});
    // The last four arguments are the kinds for slots 0 to 3, and -1 leaves a slot empty.
    Finish(g.BattleRound(0, c.kind, -1, -1, -1));
    EXPECT_TRUE(rng.draws.empty());
    const EnemySlot& e = s.enemySlots[0][0];
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.hp, high ? c.hpHigh : c.hpLow);
    EXPECT_EQ(e.attack, high ? c.attackHigh : c.attackLow);
    EXPECT_EQ(e.agility, high ? c.agilityLow : c.agilityHigh);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(s.enemySlots[0][i].kind, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EnemyRange,
                         ::testing::Values(RangeCase{0, 21, 26, 5, 10, 15, 15},
                                           RangeCase{1, 31, 36, 9, 14, 24, 22},
                                           RangeCase{2, 42, 52, 17, 22, 29, 27},
                                           RangeCase{3, 52, 62, 21, 26, 34, 32},
                                           RangeCase{4, 105, 130, 21, 26, 29, 27},
                                           RangeCase{5, 315, 390, 31, 36, 34, 32},
                                           RangeCase{6, 420, 520, 41, 46, 38, 34}));

struct LineUpCase {
  const char* name;
  int position;
  int n;  // R(3) of the phase
  // The expected picture loads, one per enemy, so their number also tells how many sets of draws
  // to queue.
  std::vector<std::string> pictures;
  bool boss;
};

class LineUp : public BattleTest, public ::testing::WithParamInterface<LineUpCase> {};

// The phase puts 1..4 enemies of the area in slots 0..n, a strong enemy in slot 3.
TEST_P(LineUp, SlotsAndKinds) {
  const LineUpCase& c = GetParam();
  for (int k = 0; k < 7; ++k) s.enemyHp[k] = 1;  // one alchemy ends the battle
  s.players[0].controller = Computer;
  s.players[0].position = static_cast<int16_t>(c.position);
  // With agility 100 the player acts before the enemies. They fall to that one action, so no draw
  // for an enemy attack is queued.
  s.players[0].agility = 100;
  s.battlePending[0] = 1;
  Draws({{c.n, 3}});
  for (size_t i = 0; i < c.pictures.size(); ++i) Draws({{0, 5}, {0, 5}, {0, 2}});
  Draws({{0, 3}});                          // the alchemy
  // Rewards are drawn as max hp, attack, alchemy and agility.
  Draws({{0, 2}, {0, 3}, {0, 3}, {0, 3}});  // the rewards
  Finish(g.BattlePhase());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(EnemyPictures(), c.pictures);
  EXPECT_EQ(Count(messages, "戦闘に勝利しました"), 1);
  EXPECT_EQ(g.counters.battlesFought, 1);
  EXPECT_EQ(g.counters.battlesWon, 1);
  EXPECT_EQ(g.counters.bossesWon, c.boss ? 1 : 0);
  if (c.boss) {
    // Winning on a strong enemy's cell empties that cell on the board.
    EXPECT_EQ(s.board[c.position], CellEmpty);
  }
}

// The draw n fills slots 0 to n with the area's ordinary kind. On cell 58 a draw of 0 gives kind 1
// in slot 0 and the strong kind 4 in slot 3. On cell 88 a draw of 3 would fill slot 3 too, but the
// strong kind 5 takes it, leaving three ordinary enemies.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineUp,
    ::testing::Values(
        LineUpCase{"One", kForest, 0, {"LoadEnemyPicture 0 1"}, false},
        LineUpCase{"Four",
                   kForest,
                   3,
                   {"LoadEnemyPicture 0 1", "LoadEnemyPicture 1 1", "LoadEnemyPicture 2 1",
                    "LoadEnemyPicture 3 1"},
                   false},
        LineUpCase{"Coast",
                   5,
                   2,
                   {"LoadEnemyPicture 0 0", "LoadEnemyPicture 1 0", "LoadEnemyPicture 2 0"},
                   false},
        LineUpCase{"Cave", 100, 1, {"LoadEnemyPicture 0 3", "LoadEnemyPicture 1 3"}, false},
        LineUpCase{"BossAlone", 58, 0, {"LoadEnemyPicture 0 1", "LoadEnemyPicture 3 4"}, true},
        LineUpCase{"BossTakesSlotThree",
                   88,
                   3,
                   {"LoadEnemyPicture 0 2", "LoadEnemyPicture 1 2", "LoadEnemyPicture 2 2",
                    "LoadEnemyPicture 3 5"},
                   true}),
    [](const auto& tp) { return std::string(tp.param.name); });

// ---- opening a battle turn ----

TEST_F(BattleTest, BattleRoundPlacesActorsAndGathersCommands) {
  s.tutorialOn = 1;
  s.battleTutorialShown = 0;
  s.players[0].position = kForest;
  s.players[1].position = kForest;
  // An empty hand is what disables the card command for player 0.
  s.players[0].cardCount = 0;
  Hand(1, {Acorn});
  std::array<bool, 5> personBox{};
  bool stayedOpen = false;
  std::array<bool, 5> computerBox{true, true, true, true, true};
  // A step returns false for a wait it does not handle and true once it has answered. This one
  // tries the disabled command 3 first, which must leave the box open, and then picks attack.
  person.steps.push_back([&](Game& game, Wait w) {
    if (w != Wait::BattleCommandBox) return false;
    personBox = s.box.enabled;
    game.OnBattleCommandChosen(3);  // disabled without cards
    stayedOpen = s.box.kind == Box::BattleCommandBox;
    game.OnBattleCommandChosen(1);
    return true;
  });
  // Looks at the box shown for player 1 but returns false, so the computer makes its own choice.
  // The flags start as true so that the later check for all false proves they were read.
  person.steps.push_back([&](Game&, Wait w) {
    if (w == Wait::BattleCommandBox) computerBox = s.box.enabled;
    return false;
  });
  Draws({{0, 5}, {0, 5}, {0, 2}});
  Finish(g.BattleRound(0, 1, -1, -1, -1));

  EXPECT_EQ(
      messages,
      (std::vector<std::string>{
          "ヴォル「戦闘はターン制で、5ターン経過するといったん中断だ\\ミトと二人で戦ってる時は5"
          "ターン経過しても戦闘を続けるぜ」",
          "ヴォルカスの行動を決定してください", "ミトリアスの行動を決定してください"}));
  // Entries 0 and 1 are attack and alchemy; the card entry is off.
  EXPECT_EQ(personBox, (std::array<bool, 5>{true, true, false, false, false}));
  EXPECT_TRUE(stayedOpen);
  // A computer player's box has no enabled entry.
  EXPECT_EQ(computerBox, (std::array<bool, 5>{}));
  EXPECT_EQ(s.battleCommand[0], 1);
  EXPECT_EQ(s.battleCommand[1], 1);  // attack 21 beats alchemy 7
  // Home positions; the attack poses chosen with the command.
  EXPECT_EQ(s.playerView[0].x, 600);
  EXPECT_EQ(s.playerView[0].y, 28);
  EXPECT_EQ(s.playerView[0].pose, 6);
  EXPECT_EQ(s.playerView[1].x, 690);
  EXPECT_EQ(s.playerView[1].y, 113);
  EXPECT_EQ(s.playerView[1].pose, 5);
  EXPECT_EQ(s.enemyView[0].x, 250);
  EXPECT_EQ(s.enemyView[0].y, 160 - 180 / 2);
  EXPECT_EQ(s.enemyView[0].done, 0);
  // The slots passed as -1 hold nobody, so they begin the turn as done.
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.enemyView[i].done, 1);
  EXPECT_EQ(s.battlePosition, kForest);
  EXPECT_TRUE(host.TimerRunning(Timer::BattleAction));

  // The next battle turn: no tutorial line again, the pictures reloaded.
  host.StopTimer(Timer::BattleAction);
  messages.clear();
  log.clear();
  // The observing step above returns false and is not used up, so the new command has to go in
  // front of it.
  person.steps.push_front(Command(2));
  Finish(g.OnNextBattleTurnTimer());
  EXPECT_EQ(messages, (std::vector<std::string>{"ヴォルカスの行動を決定してください",
                                                "ミトリアスの行動を決定してください"}));
  EXPECT_EQ(EnemyPictures(), (std::vector<std::string>{"LoadEnemyPicture 0 1"}));
  EXPECT_EQ(s.battleCommand[0], 2);
  EXPECT_EQ(s.playerView[0].pose, 3);
}

// Cancelling the card pick returns to the command box, which is why both prompts appear twice.
TEST_F(BattleTest, CancelledCardPickAsksForTheCommandAgain) {
  Arrange(0, kForest, false, {Enemy(1, 30, 9, 5), kNone, kNone, kNone});
  Hand(0, {Acorn, Move1});
  // Card(1) is Move1, which cannot be used in battle: it brings no further message and the pick
  // stays open until Card(0) takes the acorn.
  person.steps = {Command(3), Cancel(), Command(3), Card(1), Card(0)};
  // The row comes from Arrange and no draws are queued, as a later battle turn does not generate
  // enemies.
  Finish(g.BattleRound(1, 0, 0, 0, 0));
  EXPECT_TRUE(person.steps.empty());
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "ヴォルカスの行動を決定してください", "使用するカードをクリックしてください",
                "ヴォルカスの行動を決定してください", "使用するカードをクリックしてください"}));
  EXPECT_EQ(Count(sounds, "info"), 1);  // pose and status are not redrawn
  EXPECT_EQ(s.battleCommand[0], 3);
  EXPECT_EQ(s.battleCardSlot[0], 0);
  EXPECT_EQ(s.players[0].cardCount, 2);  // the card stays until the action
  // Starting the action timer is the last step, after the command and card are stored.
  EXPECT_EQ(log.back(), "StartTimer battle action");
}

// ---- end of an action ----

struct TurnEndCase {
  bool joint;
  // Counts from 0, so 4 is the fifth battle turn.
  int battleTurn;
  bool interrupted;
};

class TurnEnd : public BattleTest, public ::testing::WithParamInterface<TurnEndCase> {};

// Eating an acorn ends the turn without harming the enemy and without a draw, so just the turn
// rule decides what follows. Alone, the player is interrupted after turn 4; with a partner the
// battle goes on even after turn 9.
TEST_P(TurnEnd, FiveTurnRuleOnlyForOnePlayer) {
  const TurnEndCase& c = GetParam();
  Arrange(0, kForest, c.joint, {Enemy(1, 30, 9, 5), kNone, kNone, kNone});
  s.battleTurn = static_cast<int16_t>(c.battleTurn);
  Hand(0, {Acorn});
  s.battleCommand[0] = 3;
  s.battleCardSlot[0] = 0;
  OnlyLeft(0);
  Finish(g.OnBattleActionTimer());
  EXPECT_EQ(Count(messages, "戦闘は次のターンに持ち越します"), c.interrupted ? 1 : 0);
  EXPECT_EQ(s.battleCarriedOver[0], c.interrupted ? 1 : 0);
  EXPECT_EQ(s.battleActive, c.interrupted ? 0 : 1);
  EXPECT_EQ(host.TimerRunning(Timer::NextBattleTurn), !c.interrupted);
  EXPECT_FALSE(host.TimerRunning(Timer::BattleAction));
  // An interrupted battle keeps its turn number; otherwise the next turn has already been opened.
  EXPECT_EQ(s.battleTurn, c.interrupted ? c.battleTurn : c.battleTurn + 1);
  EXPECT_EQ(g.counters.battlesInterrupted, c.interrupted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TurnEnd,
                         ::testing::Values(TurnEndCase{false, 3, false},
                                           TurnEndCase{false, 4, true}, TurnEndCase{true, 4, false},
                                           TurnEndCase{true, 9, false}));

TEST_F(BattleTest, InterruptedBattleResumesWithTheSameEnemies) {
  s.players[0].position = kForest;
  s.battlePending[0] = 1;
  s.players[0].hp = 100;
  Hand(0, {Acorn, Acorn, Acorn, Acorn, Acorn});
  // The acorn is in slot 0 each time, because the remaining cards move down after a use.
  for (int t = 0; t < 5; ++t) {
    person.steps.push_back(Command(3));
    person.steps.push_back(Card(0));
  }
  Draws({{0, 3}, {0, 5}, {0, 5}, {0, 2}});  // one enemy: hp 31, attack 9, agility 24
  // The enemy acts first, agility 24 against 20, and takes 9. The acorns give back up to 30, so
  // 100 goes to 91, 121, 112, 142, 133 and then 150, and the player lasts all five turns.
  for (int t = 0; t < 5; ++t) Draws({{0, 1}});
  Finish(g.BattlePhase());

  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(Count(messages, "ヴォルカスは9のダメージを受けた"), 5);
  EXPECT_EQ(Count(messages, "ヴォルカスはしいの実を使った"), 5);
  EXPECT_EQ(messages.back(), "戦闘は次のターンに持ち越します");
  EXPECT_EQ(s.battleCarriedOver[0], 1);
  EXPECT_EQ(s.battlePending[0], 1);
  // Nobody struck the enemy, so its rolled 31 hit points must still be there for the next phase.
  EXPECT_EQ(s.enemySlots[0][0].hp, 31);
  EXPECT_EQ(s.currentPlayer, 0);
  EXPECT_EQ(g.counters.battlesInterrupted, 1);

  // The next phase resumes it: R(3) is still drawn, no enemy is generated.
  messages.clear();
  log.clear();
  // Attack 40 deals 42 even with the lowest draw, enough to beat the 31 hit points in one blow.
  s.players[0].attack = 40;
  person.steps.push_back(Command(1));
  Draws({{3, 3}, {0, 1}, {0, 3}});          // ignored line-up, the enemy, 42 damage
  Draws({{0, 2}, {0, 3}, {0, 3}, {0, 3}});  // the rewards
  Finish(g.BattlePhase());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(EnemyPictures(), (std::vector<std::string>{"LoadEnemyPicture 0 1"}));
  EXPECT_EQ(Count(messages, "ヴォルカスの攻撃\\42のダメージを与えた"), 1);
  EXPECT_EQ(Count(messages, "戦闘に勝利しました"), 1);
  EXPECT_EQ(s.battleCarriedOver[0], 0);
  // The resumed battle counts as fought again, though it was won once.
  EXPECT_EQ(g.counters.battlesFought, 2);
  EXPECT_EQ(g.counters.battlesWon, 1);
}

// ---- defeat ----

class Defeat : public BattleTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Five hit points do not survive a blow of 9. Losing alone sends the player to the start of the
// area with full hit points, an empty hand and no battle left to resume, and the turn number does
// not move.
TEST_P(Defeat, SendsBackToTheAreaStartWithoutCards) {
  const auto [pos, start] = GetParam();
  Arrange(0, pos, false, {Enemy(1, 30, 9, 5), Enemy(1, 30, 9, 5), kNone, kNone});
  s.players[0].hp = 5;
  Hand(0, {Acorn, Fire, GoldCoin});
  // Both flags are set beforehand so that the checks below can show the defeat clearing them.
  s.battleCarriedOver[0] = 1;
  s.battlePending[0] = 1;
  const int turn = s.turnNumber;
  OnlyLeft(2);
  s.enemyView[1].done = 0;  // a second enemy is still to act
  // One draw is enough: the battle ends with the fall, before the second enemy acts.
  Draws({{0, 1}});
  Finish(g.OnBattleActionTimer());
  EXPECT_EQ(messages, (std::vector<std::string>{"ヴォルカスは9のダメージを受けた",
                                                "ヴォルカスは倒れた", "全滅しました"}));
  EXPECT_EQ(sounds.back(), "bad");
  const PlayerState& P = s.players[0];
  EXPECT_EQ(P.position, start);
  EXPECT_EQ(P.hp, P.maxHp);
  EXPECT_EQ(P.cardCount, 0);
  EXPECT_EQ(s.battlePending[0], 0);
  EXPECT_EQ(s.battleCarriedOver[0], 0);
  EXPECT_EQ(s.battleActive, 0);
  EXPECT_EQ(s.turnNumber, turn);
  EXPECT_FALSE(host.TimerRunning(Timer::BattleAction));
  EXPECT_FALSE(host.TimerRunning(Timer::NextBattleTurn));
  EXPECT_EQ(g.counters.battlesWiped, 1);
}

// Cells on both sides of a boundary are tried: 29 still returns to 0, while 31 returns to 30.
INSTANTIATE_TEST_SUITE_P(Areas, Defeat,
                         ::testing::Values(std::pair{5, 0}, std::pair{29, 0}, std::pair{31, 30},
                                           std::pair{59, 30}, std::pair{65, 60},
                                           std::pair{100, 90}));

// When the partner falls, the battle ends without a word, and the next game
// turn still goes to the player who opens the cycle.
TEST_F(BattleTest, PartnerFallEndsTheBattleSilently) {
  s.players[0].position = kForest;
  s.players[1].position = kForest;
  // One hit point makes the first blow fatal.
  s.players[1].hp = 1;
  s.battlePending[0] = 1;
  const int turn = s.turnNumber;
  // One command suffices, since the computer answers for player 1 and the battle ends before
  // player 0 acts.
  person.steps.push_back(Command(1));
  // The line-up draw of 0 gives one enemy, and the other three draws roll its values.
  Draws({{0, 3}, {0, 5}, {0, 5}, {0, 2}});
  Draws({{1, 1}, {0, 1}});  // the enemy picks player 1
  Finish(g.BattlePhase());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(messages.back(), "ミトリアスは倒れた");
  EXPECT_EQ(Count(messages, "全滅しました"), 0);
  EXPECT_EQ(s.players[1].position, 30);
  EXPECT_EQ(s.battleActive, 0);
  // The battle was not won, so player 0 still has it pending.
  EXPECT_EQ(s.battlePending[0], 1);
  // Unlike a defeat alone, a fall in a joint battle moves the turn on.
  EXPECT_EQ(s.turnNumber, turn + 1);
  EXPECT_EQ(s.currentPlayer, 0);
  EXPECT_FALSE(host.TimerRunning(Timer::BattleAction));
  EXPECT_EQ(g.counters.battlesJoint, 1);
}

// The owner falls; the partner fights on against the enemies on screen, not
// against what its own row held from an old battle.
TEST_F(BattleTest, PartnerFinishesTheBattleOfAFallenOwner) {
  s.players[0].position = kForest;
  s.players[1].position = kForest;
  s.players[1].hp = 1;
  Hand(1, {Acorn});
  // The battle belongs to player 1, whose fall leaves player 0 to finish it.
  s.battlePending[1] = 1;
  s.enemySlots[0] = {Enemy(2, 500, 30, 1), kNone, kNone, kNone};  // stale
  const int turn = s.turnNumber;
  // Player 0 is asked once in each of the three battle turns; the computer chooses for player 1.
  person.steps = {Command(1), Command(1), Command(1)};
  Draws({{0, 3}, {0, 5}, {0, 5}, {0, 2}});  // hp 31, attack 9, agility 24
  // In a joint battle an enemy first draws its target with R(1) and then its damage. Once player 0
  // stands alone, the target draw disappears, so the later turns queue a single R(1) for the
  // enemy.
  Draws({{1, 1}, {0, 1}});                  // player 1 falls
  Draws({{0, 3}});                          // player 0 hits: 10
  Draws({{0, 1}, {3, 3}});                  // 9 taken, 12 given
  Draws({{0, 1}, {3, 3}});                  // 9 taken, 12 given: down
  Draws({{0, 2}, {0, 3}, {0, 3}, {0, 3}});  // player 0's rewards
  Finish(g.BattlePhase());

  EXPECT_TRUE(rng.draws.empty());
  EXPECT_TRUE(person.steps.empty());
  // The blows of 10, 12 and 12 make 34 against 31 hit points, so the third one wins. The rewards
  // appear once, for the survivor.
  const std::vector<std::string> expected = {
      "ヴォルカスの行動を決定してください",
      "ミトリアスの行動を決定してください",
      "ミトリアスは9のダメージを受けた",
      "ミトリアスは倒れた",
      "ヴォルカスの攻撃\\10のダメージを与えた",
      "ヴォルカスの行動を決定してください",
      "ヴォルカスは9のダメージを受けた",
      "ヴォルカスの攻撃\\12のダメージを与えた",
      "ヴォルカスの行動を決定してください",
      "ヴォルカスは9のダメージを受けた",
      "ヴォルカスの攻撃\\12のダメージを与えた",
      "戦闘に勝利しました",
      "最大HPが5アップ",
      "攻撃力が1アップ",
      "練成力が2アップ",
      "瞬発力が2アップ",
  };
  EXPECT_EQ(messages, expected);
  // Two blows of 9 are taken off, and the reward of 5 raises hp along with the maximum.
  EXPECT_EQ(s.players[0].hp, 150 - 18 + 5);
  EXPECT_EQ(s.players[1].position, 30);
  EXPECT_EQ(s.players[1].hp, 200);
  EXPECT_EQ(s.players[1].cardCount, 0);
  EXPECT_EQ(s.battlePending[1], 0);
  EXPECT_EQ(s.battlePending[0], 1);
  EXPECT_EQ(s.turnNumber, turn + 1);
  EXPECT_EQ(s.currentPlayer, 0);
  EXPECT_EQ(g.counters.battlesWon, 1);
  EXPECT_EQ(g.counters.battlesJoint, 1);
}

// ---- joint battles ----

TEST_F(BattleTest, JoiningAnInterruptedBattleFightsItsSurvivors) {
  // Slot 1 alone is filled, with values no fresh roll for this test would give, so the survivors
  // can be recognised in the other player's row.
  const std::array<EnemySlot, 4> survivors = {kNone, Enemy(2, 5, 16, 3), kNone, kNone};
  s.players[0].position = 65;
  s.players[1].position = 65;
  s.enemySlots[1] = survivors;
  s.battleCarriedOver[1] = 1;
  s.battlePending[1] = 1;
  s.battlePending[0] = 1;
  bool joined = false;
  // The check runs while the command box is open, because victory clears the carried-over flags
  // and the row before the phase returns.
  person.steps.push_back([&](Game& game, Wait w) {
    if (w != Wait::BattleCommandBox) return false;
    joined = s.battleCarriedOver[0] == 1 && s.battleCarriedOver[1] == 1 &&
             s.enemySlots[0][1].kind == 2 && s.enemySlots[0][1].hp == 5 &&
             s.enemySlots[0][0].kind == -1 && s.enemySlots[0][3].kind == -1;
    game.OnBattleCommandChosen(1);
    return true;
  });
  Draws({{1, 3}});                          // drawn, then ignored
  // Player 0 has agility 20 against 3 and strikes first; 10 damage beats the 5 hit points left.
  Draws({{0, 3}});                          // player 0 hits slot 1 for 10
  Draws({{0, 2}, {0, 3}, {0, 3}, {0, 3}});  // rewards of player 0
  // Character 1 draws max hp with R(4) instead of R(2). The three different draws after it would
  // reveal gains given to the wrong stat.
  Draws({{4, 4}, {1, 3}, {2, 3}, {3, 3}});  // and of player 1
  Finish(g.BattlePhase());

  EXPECT_TRUE(rng.draws.empty());
  EXPECT_TRUE(joined);
  EXPECT_EQ(EnemyPictures(), (std::vector<std::string>{"LoadEnemyPicture 1 2"}));
  EXPECT_EQ(Count(messages, "戦闘に勝利しました"), 1);
  EXPECT_EQ(s.battleCarriedOver[0], 0);
  EXPECT_EQ(s.battleCarriedOver[1], 0);
  EXPECT_EQ(s.battlePending[0], 1);
  EXPECT_EQ(s.battlePending[1], 1);
  // Character 1's rewards: max hp 25 (and hp), attack 4, alchemy 3, agility 4.
  const PlayerState& B = s.players[1];
  // The starting values 200, 20, 10 and 10 grow by 25, 4, 3 and 4.
  EXPECT_EQ(B.maxHp, 225);
  EXPECT_EQ(B.hp, 225);
  EXPECT_EQ(B.attack, 24);
  EXPECT_EQ(B.alchemy, 13);
  EXPECT_EQ(B.agility, 14);
  // Both on one cell: the phase ends after the first visit.
  EXPECT_EQ(s.currentPlayer, 0);
  EXPECT_EQ(g.counters.battlesJoint, 1);
  EXPECT_EQ(g.counters.battlesFought, 1);
}

TEST_F(BattleTest, JointVictoryOnAStrongEnemyCell) {
  Arrange(0, 58, true, {Enemy(4, 1, 20, 1), kNone, kNone, kNone});
  s.battleCommand[0] = 1;
  // Set for both players, so that the victory can be seen to clear both.
  s.battleCarriedOver = {1, 1};
  OnlyLeft(0);
  Draws({{0, 3}});
  // The gains fit 5 * (1 + draw) for max hp and 1 + draw for the rest, doubled for character 0's
  // alchemy and agility: draws 2, 3, 0 and 1 give 15, 4, 2 and 4. For character 1 the attack is
  // the doubled one, so the row of zeros below gives 5, 2, 1 and 1.
  Draws({{2, 2}, {3, 3}, {0, 3}, {1, 3}});
  Draws({{0, 4}, {0, 3}, {0, 3}, {0, 3}});
  Finish(g.OnBattleActionTimer());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(messages,
            (std::vector<std::string>{"ヴォルカスの攻撃\\10のダメージを与えた",
                                      "戦闘に勝利しました", "最大HPが15アップ", "攻撃力が4アップ",
                                      "練成力が2アップ", "瞬発力が4アップ", "最大HPが5アップ",
                                      "攻撃力が2アップ", "練成力が1アップ", "瞬発力が1アップ"}));
  // Both heroes show bubble 2, not just the one who struck.
  EXPECT_TRUE(Logged("DrawBattleScene 2 2"));
  EXPECT_EQ(sounds.back(), "good");
  const PlayerState& A = s.players[0];
  EXPECT_EQ(A.maxHp, 165);
  EXPECT_EQ(A.hp, 165);
  EXPECT_EQ(A.attack, 14);
  EXPECT_EQ(A.alchemy, 22);
  EXPECT_EQ(A.agility, 24);
  EXPECT_EQ(s.board[58], CellEmpty);
  EXPECT_EQ(s.battlePending, (std::array<int16_t, 2>{1, 1}));
  EXPECT_EQ(s.battleCarriedOver, (std::array<int16_t, 2>{0, 0}));
  EXPECT_EQ(s.battleActive, 0);
  EXPECT_EQ(g.counters.bossesWon, 1);
  EXPECT_FALSE(host.TimerRunning(Timer::NextBattleTurn));
}

TEST_F(BattleTest, VictoryClearsAStrongEnemyCellOfABystander) {
  Arrange(0, kForest, false, {Enemy(1, 1, 9, 1), kNone, kNone, kNone});
  // Cell 88 holds a strong enemy, but player 1 stands there outside the battle on kForest.
  s.players[1].position = 88;
  s.battleCommand[0] = 1;
  OnlyLeft(0);
  Draws({{0, 3}, {0, 2}, {0, 3}, {0, 3}, {0, 3}});
  // Copied before the action, so the comparison covers the whole player state: a bystander gets no
  // rewards.
  const PlayerState bystander = s.players[1];
  Finish(g.OnBattleActionTimer());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(s.board[88], CellEmpty);
  EXPECT_EQ(s.players[1], bystander);
  EXPECT_EQ(s.battlePending[1], 0);
  // The cell is emptied, yet no strong enemy was beaten, so the counter stays.
  EXPECT_EQ(g.counters.bossesWon, 0);
}

// ---- a player without agility ----

class NoAgility : public BattleTest, public ::testing::WithParamInterface<int> {};

// An actor without agility must still get its turn, or the enemy would act alone and the battle
// could not be won. It comes after the enemy: 9 damage is taken first, then 42 is dealt.
TEST_P(NoAgility, StillActsAndTheBattleEnds) {
  // Bounds the wait, so a battle that does not end makes the test fail.
  host.waitLimitMs = 60'000;
  s.players[0].controller = Computer;
  s.players[0].position = kForest;
  s.players[0].agility = static_cast<int16_t>(GetParam());
  // Attack 40 makes the computer choose the attack over alchemy.
  s.players[0].attack = 40;
  s.battlePending[0] = 1;
  Draws({{0, 3}, {0, 5}, {0, 5}, {0, 2}});
  Draws({{0, 1}, {0, 3}});  // the enemy first, then 42 damage
  Draws({{0, 2}, {0, 3}, {0, 3}, {0, 3}});
  Finish(g.BattlePhase());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "ヴォルカスの行動を決定してください", "ヴォルカスは9のダメージを受けた",
                "ヴォルカスの攻撃\\42のダメージを与えた", "戦闘に勝利しました", "最大HPが5アップ",
                "攻撃力が1アップ", "練成力が2アップ", "瞬発力が2アップ"}));
  EXPECT_EQ(s.battleActive, 0);
}

INSTANTIATE_TEST_SUITE_P(Values, NoAgility, ::testing::Values(0, -4));

// Player 0 acts in the first call and the enemy in the second, each reporting the same place. The
// enemy's 200 hit points keep the battle open between the two.
TEST_F(BattleTest, EveryActionIsACheckpoint) {
  std::vector<std::string> where;
  g.onCheckpoint = [&](const char* w) { where.emplace_back(w); };
  Arrange(0, kForest, false, {Enemy(1, 200, 9, 5), kNone, kNone, kNone});
  s.battleCommand[0] = 1;
  Draws({{0, 3}, {0, 1}});
  Finish(g.OnBattleActionTimer());
  Finish(g.OnBattleActionTimer());
  EXPECT_EQ(where, (std::vector<std::string>{"battle", "battle"}));
}

// ---- values at their limits ----

// Blows far beyond any hit points end the fight for the one struck: none
// wraps round to health, and a negative one never wraps into a kill.
TEST_F(BattleTest, BlowsPastTheInt16RangeSaturate) {
  struct Case {
    const char* what;
    int command;  // 0 the enemy attacks
    int attack, alchemy;
    std::vector<int> hand;
    int enemyHp, enemyAttack;
    std::vector<std::pair<int, int>> draws;
    bool heroFalls;
    // Expected in slot 0, and also in slot 1 when the blow strikes the whole row.
    int enemyHpAfter;  // -1: the enemies are gone
  } cases[] = {
      // 32767 * 1.1 = 36043 against 150 hit points.
      {"an enemy attack at the int16 top", 0, 10, 20, {}, 30, 32767, {{1, 1}}, true, 30},
      // (9999 + 1999) * 0.7 * 4 = 33596 against 400, the rewards after.
      {"alchemy at the limit with a metal",
       3,
       10,
       kStatLimit,
       {Metal},
       400,
       9,
       {{3, 3}, {2, 2}, {0, 2}, {0, 3}, {0, 3}, {0, 3}},
       false,
       -1},
      // -11998 * 1.5 = -17997 from 20000.
      {"attack at the floor with a gold coin",
       1,
       -kStatLimit,
       20,
       {GoldCoin},
       20000,
       9,
       {{3, 3}},
       false,
       32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    s.turnNumber = 1;
    // Puts the player back to its starting values, so a fall or rewards from one case do not reach
    // the next.
    g.SetUpPlayer(0, 1);
    Arrange(0, kForest, false,
            {Enemy(1, c.enemyHp, c.enemyAttack, 5), Enemy(1, c.enemyHp, c.enemyAttack, 5), kNone,
             kNone});
    OneAction(c.command, c.attack, c.alchemy, c.hand, c.draws);
    const PlayerState& P = s.players[0];
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(std::find(messages.begin(), messages.end(), "ヴォルカスは倒れた") != messages.end(),
              c.heroFalls);
    if (c.heroFalls) {
      // The area start for a forest cell, reached in the same way as by an ordinary defeat.
      EXPECT_EQ(P.position, 30);
      EXPECT_EQ(P.hp, P.maxHp);
    } else {
      EXPECT_GT(P.hp, 0);
    }
    for (int i = 0; i < 2; ++i) {
      const EnemySlot& e = s.enemySlots[0][i];
      if (c.enemyHpAfter == -1) {
        EXPECT_EQ(e.kind, kNoEnemy) << i;
      } else if (i == 0 || c.command != 1) {
        EXPECT_EQ(e.hp, c.enemyHpAfter) << i;
      }
    }
  }
}

// An enemy table far above the game's own rolls hit points and attack that
// stop at the int16 top rather than wrap below 0.
TEST_F(BattleTest, EnemiesRolledFromHugeTablesSaturate) {
  s.players[0].position = kForest;
  s.enemyHp[1] = 32000;
  s.enemyAttack[1] = 32767;
  person.steps.push_back(Command(1));
  // The highest R(5) draws push both values up as far as they go; the agility draw plays no part
  // here.
  Draws({{5, 5}, {5, 5}, {0, 2}});
  Finish(g.BattleRound(0, 1, kNoEnemy, kNoEnemy, kNoEnemy));
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(s.enemySlots[0][0].kind, 1);
  EXPECT_EQ(s.enemySlots[0][0].hp, 32767);
  EXPECT_EQ(s.enemySlots[0][0].attack, 32767);
}

// A fall in a joint battle passes the turn; at the ceiling the number stays.
TEST_F(BattleTest, AFallAtTheTurnCeilingKeepsTheTurnNumber) {
  // At the ceiling, the usual step of one after a fall in a joint battle must not happen.
  s.turnNumber = kTurnCeiling;
  Arrange(0, kForest, true, {Enemy(1, 30, 9, 5), kNone, kNone, kNone});
  s.players[1].hp = 1;
  OnlyLeft(2);
  // The first draw picks player 1 as the target and the second is the damage, fatal at 1 hit
  // point.
  Draws({{1, 1}, {0, 1}});  // player 1 is struck
  Finish(g.OnBattleActionTimer());
  EXPECT_EQ(messages.back(), "ミトリアスは倒れた");
  EXPECT_EQ(s.players[1].position, 30);
  EXPECT_EQ(s.turnNumber, kTurnCeiling);
  // An empty string means that the captured state was accepted.
  EXPECT_EQ(ValidateSavedGame(CaptureSavedGame(s)), "") << "a game there saves and loads";
}

}  // namespace
}  // namespace perna::test
