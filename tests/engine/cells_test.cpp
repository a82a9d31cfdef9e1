// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "cards/catalogue.h"
#include "fixture.h"
#include "state/invariants.h"
#include "state/save_record.h"

namespace perna::test {
namespace {

// Index of the first log line equal to `line`, or -1.
long IndexOf(const std::vector<std::string>& log, const std::string& line) {
  const auto it = std::find(log.begin(), log.end(), line);
  return it == log.end() ? -1 : static_cast<long>(it - log.begin());
}

struct CellFixture : GameFixture {
  // Puts player p on `cell` at `position` and makes it the current player.
  void StandOn(int p, int position, uint8_t cell) {
    s.currentPlayer = static_cast<int16_t>(p);
    s.players[p].position = static_cast<int16_t>(position);
    s.board[position] = cell;
  }
};

// ---- status cells ----

struct StatusCase {
  int player;  // 0 plays A, 1 plays B
  bool up;
  int stat;     // 1..4, drawn as R(3) + 1
  int amountK;  // the amount draw is R(amountN) = amountK
  int amountN;
  int hpBefore;  // hp before (maxHp is the character's start value)
  int16_t PlayerState::*field;
  int after;  // the stat afterwards
  int hpAfter;
  const char* message;
  friend void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << (c.player == 0 ? "A " : "B ") << c.message;
  }
};

class StatusCell : public CellFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusCell, AmountAndMessageByCharacter) {
  const StatusCase c = GetParam();
  StandOn(c.player, 14, c.up ? CellStatUp : CellStatDown);
  s.players[c.player].hp = static_cast<int16_t>(c.hpBefore);
  rng.PushR(c.stat - 1, 3);
  rng.PushR(c.amountK, c.amountN);
  Finish(g.ResolveCell());
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(s.players[c.player].*c.field, c.after);
  EXPECT_EQ(s.players[c.player].hp, c.hpAfter);
  EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
  EXPECT_EQ(sounds, (std::vector<std::string>{c.up ? "good" : "bad"}));
  EXPECT_TRUE(Logged("DrawPieceOnCell " + std::to_string(c.player) + " 0 " + (c.up ? "2" : "3")));
  EXPECT_TRUE(Logged("ShowStatus " + std::to_string(c.player)));
  EXPECT_EQ(s.battlePending[c.player], 0);
}

constexpr auto kMaxHp = &PlayerState::maxHp;
constexpr auto kAttack = &PlayerState::attack;
constexpr auto kAlchemy = &PlayerState::alchemy;
constexpr auto kAgility = &PlayerState::agility;

// A: 150 hp, attack 10, alchemy 20, agility 20. B: 200 hp, 20, 10, 10.
INSTANTIATE_TEST_SUITE_P(
    Amounts, StatusCell,
    ::testing::Values(
        // maxHp: A (R(2)+1)*5, B (R(4)+1)*5; up raises hp too, down cuts hp to the new max.
        StatusCase{0, true, 1, 2, 2, 150, kMaxHp, 165, 165, "最大HPが15上がりました"},
        StatusCase{0, true, 1, 0, 2, 90, kMaxHp, 155, 95, "最大HPが5上がりました"},
        StatusCase{1, false, 1, 4, 4, 200, kMaxHp, 175, 175, "最大HPが25下がりました"},
        StatusCase{1, false, 1, 1, 4, 120, kMaxHp, 190, 120, "最大HPが10下がりました"},
        // attack: A R(3)+1, B (R(3)+1)*2
        StatusCase{0, true, 2, 3, 3, 150, kAttack, 14, 150, "攻撃力が4上がりました"},
        StatusCase{1, true, 2, 3, 3, 200, kAttack, 28, 200, "攻撃力が8上がりました"},
        StatusCase{0, false, 2, 1, 3, 150, kAttack, 8, 150, "攻撃力が2下がりました"},
        // alchemy and agility: A (R(3)+1)*2, B R(3)+1
        StatusCase{0, false, 3, 0, 3, 150, kAlchemy, 18, 150, "練成力が2下がりました"},
        StatusCase{1, true, 3, 2, 3, 200, kAlchemy, 13, 200, "練成力が3上がりました"},
        StatusCase{1, true, 4, 2, 3, 200, kAgility, 13, 200, "瞬発力が3上がりました"},
        StatusCase{0, false, 4, 3, 3, 150, kAgility, 12, 150, "瞬発力が8下がりました"}));

TEST_F(CellFixture, StatusDownIsNotBounded) {
  StandOn(0, 14, CellStatDown);
  s.players[0].attack = 1;
  rng.PushR(1, 3);  // attack
  rng.PushR(3, 3);  // 4
  Finish(g.ResolveCell());
  EXPECT_EQ(s.players[0].attack, -3);
  EXPECT_EQ(messages.back(), "攻撃力が4下がりました");
}

// The maximum too: the hit points follow it below 0, and the game saves
// and loads back as it stands (an acorn then heals by a fifth of the
// maximum, lower still).
TEST_F(CellFixture, StatusDownTakesMaxHpBelowZeroAndTheGameStillLoads) {
  g.SetUpPlayers({});
  StandOn(0, 14, CellStatDown);
  PlayerState& P = s.players[0];
  P.hp = P.maxHp = 10;
  rng.PushR(0, 3);  // maximum hit points
  rng.PushR(2, 2);  // 15
  Finish(g.ResolveCell());
  EXPECT_EQ(P.maxHp, -5);
  EXPECT_EQ(P.hp, -5);
  EXPECT_EQ(messages.back(), "最大HPが15下がりました");
  const SaveRecord saved = EncodeSaveRecord(CaptureSavedGame(s));
  const LoadResult loaded = ParseSaveFile(saved.data(), saved.size());
  ASSERT_TRUE(loaded.game.has_value()) << loaded.error;
  EXPECT_EQ(loaded.game->players[0].hp, -5);
  EXPECT_EQ(CheckReachableState(s, Moment::InPlay).rule, "");
}

// Stats stop at their limit whatever is added; the message still names the
// amount drawn.
TEST_F(CellFixture, StatsStopAtTheirLimit) {
  const struct {
    bool up;
    int stat;
    int amountK, amountN;  // player 0 plays A
    int16_t PlayerState::*field;
    int before;
    int after;
  } cases[] = {
      {true, StatAttack, 3, 3, kAttack, kStatLimit - 1, kStatLimit},
      {true, StatAlchemy, 3, 3, kAlchemy, kStatLimit, kStatLimit},
      {false, StatAgility, 3, 3, kAgility, -kStatLimit + 1, -kStatLimit},
      {true, StatMaxHp, 2, 2, kMaxHp, kStatLimit - 2, kStatLimit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stat);
    g.SetUpPlayer(0, 1);
    StandOn(0, 14, c.up ? CellStatUp : CellStatDown);
    PlayerState& P = s.players[0];
    P.*c.field = static_cast<int16_t>(c.before);
    if (c.field == kMaxHp) P.hp = P.maxHp;
    rng.PushR(c.stat - 1, 3);
    rng.PushR(c.amountK, c.amountN);
    Finish(g.ResolveCell());
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(P.*c.field, c.after);
    EXPECT_LE(P.hp, P.maxHp);
  }
  // A change far outside the int16 range, straight to AddStat.
  for (const int delta : {100000, -100000}) {
    g.SetUpPlayer(0, 1);
    for (int stat = StatHp; stat <= StatAgility; ++stat) {
      g.AddStat(0, stat, delta);
      g.AddStat(0, stat, delta);
    }
    const PlayerState& P = s.players[0];
    const int expected = delta > 0 ? kStatLimit : -kStatLimit;
    for (const int v : {P.hp, P.maxHp, P.attack, P.alchemy, P.agility}) EXPECT_EQ(v, expected);
  }
}

// ---- item cells ----

struct DrawCase {
  int r;  // Nearest(Rnd * 59) + 1
  int item;
};

TEST_F(CellFixture, ItemDrawTableBoundaries) {
  const DrawCase cases[] = {{1, Apple},     {8, Apple},       {9, Fire},   {15, Fire},
                            {16, Water},    {22, Water},      {23, Rock},  {29, Rock},
                            {30, Metal},    {34, Metal},      {35, Move1}, {36, Move2},
                            {37, Move3},    {38, Move4},      {39, Move5}, {40, Move6},
                            {41, GoldCoin}, {42, SilverCoin}, {43, Acorn}, {60, Acorn}};
  std::array<long long, kItemCount> expected{};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r);
    messages.clear();
    SetHand(0, {});
    StandOn(0, 13, CellItem);
    rng.PushR(c.r - 1, 59);
    Finish(g.ResolveCell());
    ++expected[c.item];
    EXPECT_EQ(Hand(0), (std::vector<int>{c.item}));
    EXPECT_EQ(messages, (std::vector<std::string>{ItemName(c.item) + "を見つけました",
                                                  ItemName(c.item) + "を手に入れました"}));
  }
  EXPECT_EQ(g.counters.itemCellDraws, expected);
}

TEST_F(CellFixture, FoundCardStandsOverTheFindersCell) {
  // The card of the item, on the finder's cell (item, position, character).
  StandOn(0, 13, CellItem);
  rng.PushR(0, 59);  // apple
  Finish(g.ResolveCell());
  StandOn(1, 27, CellItem);
  rng.PushR(0, 59);
  Finish(g.ResolveCell());
  EXPECT_TRUE(Logged("ShowFoundCard 1 13 0"));
  EXPECT_TRUE(Logged("ShowFoundCard 1 27 1"));
  // Shown while "を見つけました" is typed, hidden before the card is taken.
  const long shown = IndexOf(log, "ShowFoundCard 1 13 0");
  const long found = IndexOf(log, "msg りんごを見つけました");
  const long hidden = IndexOf(log, "HideFoundCard");
  const long taken = IndexOf(log, "msg りんごを手に入れました");
  EXPECT_LT(shown, found);
  EXPECT_LT(found, hidden);
  EXPECT_LT(hidden, taken);
  EXPECT_EQ(sounds, (std::vector<std::string>{"good", "good"}));
}

// ---- the full hand ----

const std::vector<int> kFullHand = {Acorn, Apple,    Fire,       Water, Rock,
                                    Metal, GoldCoin, SilverCoin, Acorn, Apple};

TEST_F(CellFixture, PersonDiscardsAnyCardToTakeTheFind) {
  SetHand(0, kFullHand);
  StandOn(0, 13, CellItem);
  rng.PushR(29, 59);  // r = 30: metal
  person.steps = {[](Game& gm, Wait w) {
    if (w != Wait::CardChoice) return false;
    EXPECT_EQ(gm.s.cardMode, CardDiscard);
    gm.OnCardClicked(6);  // a gold coin: any card may go
    return true;
  }};
  Finish(g.ResolveCell());
  EXPECT_EQ(Hand(0), (std::vector<int>{Acorn, Apple, Fire, Water, Rock, Metal, SilverCoin, Acorn,
                                       Apple, Metal}));
  EXPECT_EQ(messages,
            (std::vector<std::string>{"金属を見つけました",
                                      "カードがいっぱいです\\捨てるカードをクリックしてください",
                                      "金属を手に入れました"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"card", "good"}));
  EXPECT_LT(IndexOf(log, "Show CancelCard"), IndexOf(log, "Hide CancelCard"));
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCard));
}

TEST_F(CellFixture, PersonGivesUpTheFind) {
  SetHand(0, kFullHand);
  StandOn(0, 13, CellItem);
  rng.PushR(59, 59);  // r = 60: acorn
  person.steps = {[](Game& gm, Wait w) {
    if (w != Wait::CardChoice) return false;
    gm.OnCardChoiceCancelled();
    return true;
  }};
  Finish(g.ResolveCell());
  EXPECT_EQ(Hand(0), kFullHand);
  EXPECT_EQ(messages.back(), "しいの実をあきらめました");
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(Logged("DrawPieceOnCell 0 0 3"));
  EXPECT_EQ(s.choiceState, ChoiceCancelled);
  // A card clicked afterwards is ignored.
  g.OnCardClicked(0);
  EXPECT_EQ(Hand(0), kFullHand);
}

struct ComDiscardCase {
  const char* what;
  std::vector<int> hand;
  std::vector<double> slotDraw;  // the R(9) draw, if any
  int slot;                      // the slot discarded
};

TEST_F(CellFixture, ComputerDiscardsSmallestMoveCardElseRandomSlot) {
  const ComDiscardCase cases[] = {
      {"Move1 before Move3",
       {Acorn, Move3, Fire, Water, Move1, Rock, Metal, Apple, Acorn, Move1},
       {},
       4},
      {"Move3 (id 8) before Move5",
       {Acorn, Apple, Fire, Water, Move5, Rock, Metal, Move3, Acorn, Apple},
       {},
       7},
      {"no move card: slot R(9)", kFullHand, {ScriptedRng::For(4, 9)}, 4},
      {"no move card: slot 9", kFullHand, {ScriptedRng::For(9, 9)}, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    sounds.clear();
    SetHand(1, c.hand);
    StandOn(1, 25, CellItem);
    const long long start = host.now();
    rng.PushR(0, 59);  // apple
    for (double d : c.slotDraw) rng.draws.push_back(d);
    Finish(g.ResolveCell());
    EXPECT_TRUE(rng.draws.empty());
    std::vector<int> expected = c.hand;
    expected.erase(expected.begin() + c.slot);
    expected.push_back(Apple);
    EXPECT_EQ(Hand(1), expected);
    EXPECT_EQ(s.computerCardSlot, c.slot);
    EXPECT_EQ(sounds, (std::vector<std::string>{"card", "good"}));
    EXPECT_EQ(messages.back(), "りんごを手に入れました");
    // The pick comes two seconds after the choice opened and cuts the prompt
    // short; around it the two item messages type out (10 and 11 characters
    // at 100 ms, then the reading pause).
    EXPECT_EQ(host.now() - start, (10 * 100 + 505) + 2000 + (11 * 100 + 505));
  }
}

TEST_F(CellFixture, PersonCancelsTheComputersDiscard) {
  SetHand(1, kFullHand);
  StandOn(1, 25, CellItem);
  s.messageSpeed = 3;  // the prompt is done before the computer's two seconds
  rng.PushR(0, 59);
  rng.PushR(3, 9);
  person.steps = {[](Game& gm, Wait w) {
    if (w != Wait::CardChoice) return false;
    EXPECT_EQ(gm.s.chooser, 1);
    gm.OnCardChoiceCancelled();
    return true;
  }};
  Finish(g.ResolveCell());
  EXPECT_EQ(Hand(1), kFullHand);
  EXPECT_EQ(messages.back(), "りんごをあきらめました");
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCard));
  (void)host.Pause(5000);
  EXPECT_EQ(Hand(1), kFullHand);
}

// ---- enemy cells, start, goal, guide lines ----

TEST_F(CellFixture, EnemyCellsMarkTheBattleAndOthersClearIt) {
  const struct {
    uint8_t cell;
    int pending;
  } cases[] = {{CellEnemy, 1}, {CellBoss1, 1}, {CellBoss2, 1},
               {CellBoss3, 1}, {CellStart, 0}, {CellGoal, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.cell});
    messages.clear();
    s.battlePending = {1, 1};
    StandOn(0, 14, c.cell);
    Finish(g.ResolveCell());
    EXPECT_EQ(s.battlePending[0], c.pending);
    EXPECT_EQ(s.battlePending[1], 1) << "only the current player's flag is touched";
    EXPECT_TRUE(messages.empty());
  }
  EXPECT_EQ(rng.used, 0);
}

TEST_F(CellFixture, GuideLinesSpokenOncePerKindByWhoeverComesFirst) {
  s.tutorialOn = 1;
  // B meets an enemy cell and a strong enemy: kinds 3 and 6.
  StandOn(1, 14, CellEnemy);
  Finish(g.ResolveCell());
  StandOn(1, 58, CellBoss1);
  Finish(g.ResolveCell());
  // A then meets an enemy cell (no line: kind 3 was spoken) and another strong
  // enemy (no line: codes 6..8 share kind 6), then an empty cell (kind 7).
  StandOn(0, 24, CellEnemy);
  Finish(g.ResolveCell());
  StandOn(0, 88, CellBoss2);
  Finish(g.ResolveCell());
  StandOn(0, 19, CellEmpty);  // mod 10 = 9: no event after the line
  Finish(g.ResolveCell());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "ミト「敵と戦うマスだけど、戦闘はターン終了後だよ\\兄さんと同じ戦闘マスに"
                          "止まったら一緒に戦うよ」",
                          "ミト「強い敵が出るマスで、倒さないと僕も兄さんも先に進めないよ\\一度倒す"
                          "と出なくなるよ」",
                          "ヴォル「何も無いマスでは、たまにイベントが起こる事があるぜ」"}));
  EXPECT_EQ(s.tutorialShown, (std::array<int16_t, 8>{0, 0, 0, 1, 0, 0, 1, 1}));
}

TEST_F(CellFixture, GuideLineComesBeforeTheEffect) {
  s.tutorialOn = 1;
  StandOn(0, 14, CellStatUp);
  rng.PushR(1, 3);
  rng.PushR(0, 3);
  Finish(g.ResolveCell());
  EXPECT_EQ(messages,
            (std::vector<std::string>{"ヴォル「どれか一つのステータスがランダムで上がるマスだぜ」",
                                      "攻撃力が1上がりました"}));
}

TEST_F(CellFixture, GuideOffLeavesFlagsAlone) {
  s.tutorialOn = 0;
  StandOn(0, 13, CellItem);
  rng.PushR(0, 59);
  Finish(g.ResolveCell());
  EXPECT_EQ(s.tutorialShown, (std::array<int16_t, 8>{}));
  s.tutorialOn = 1;
  StandOn(0, 14, CellItem);
  rng.PushR(0, 59);
  messages.clear();
  Finish(g.ResolveCell());
  EXPECT_EQ(
      messages.front(),
      "ヴォル「アイテムが手に入るマスだ\\手に入れたアイテムはメニューの『カード』で使えるぜ」");
}

}  // namespace
}  // namespace perna::test
