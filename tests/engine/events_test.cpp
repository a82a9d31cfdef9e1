// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "fixture.h"

namespace perna::test {
namespace {

// Drives a scripted game through its field events and compares hands, hit points, conditions,
// messages, sounds and host calls with tables of expected results. A test places the player with
// Ready, queues draws in the order the event takes them, queues a person's answers if a question
// may come, then runs the event to its end. Too few draws make ScriptedRng throw, and leftover
// ones fail the checks that the queue is empty, so many cases fix the exact number of draws as
// well as the result. Table-driven tests reuse one game for their rows, so what a row checks has
// to be cleared or set again before the event runs.
struct EventFixture : GameFixture {
  // Makes player p current at `position`, with `hand`.
  void Ready(int p, int position, std::vector<int> hand = {}) {
    s.currentPlayer = static_cast<int16_t>(p);
    s.players[p].position = static_cast<int16_t>(position);
    SetHand(p, hand);
  }
  // Sums the counters over both players and all events, so a result of 0 or 1 also rules out an
  // event counted for the wrong player or under the wrong number. Passing n as the starting value
  // carries the total from row to row and keeps the sum in long long.
  long long EventsSeen() const {
    long long n = 0;
    for (const auto& row : g.counters.events) n = std::accumulate(row.begin(), row.end(), n);
    return n;
  }
};

// ---- choosing an event ----

struct ChooserCase {
  const char* what;
  int player;  // 0 plays A (a person), 1 plays B (the computer)
  const char* background;
  int cards;
  std::vector<int> rs;  // the draws of r = Nearest(Rnd * 19) + 1, in order
  int event;            // the event that runs, 0 none
  // GoogleTest finds this by argument-dependent lookup and prints the case's text; without it a
  // failing parameter would be shown as raw bytes.
  friend void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.what; }
};

// EventFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Chooser : public EventFixture, public ::testing::WithParamInterface<ChooserCase> {};

// A draw the player cannot meet must lead to another draw, not to no event. A refused number is
// therefore followed by 14, which ends the choice, or by a number that is allowed.
TEST_P(Chooser, RedrawsWhatThePlayerCannotMeetHere) {
  const ChooserCase c = GetParam();
  // Gold coins only: no material, no acorn, so no event asks anything.
  Ready(c.player, 34, std::vector<int>(static_cast<size_t>(c.cards), GoldCoin));
  // The chooser judges the place by the picture's name, not by the position: the player stands on
  // 34 in the coast and cave cases too.
  s.currentBackground = c.background;
  // The event number is one more than the rounded draw, so r = 14 is queued as 13 / 19.
  for (int r : c.rs) rng.PushR(r - 1, 19);
  // Taken before the filler below is added, so it counts the chooser's own draws alone.
  const size_t chooserDraws = rng.draws.size();
  // Without this filler an event that draws for its own outcome would run the script dry and
  // throw. The values don't matter, since only the choice of event is checked.
  for (int i = 0; i < 6; ++i) rng.draws.push_back(0.99);  // whatever the event draws
  // The spring asks player 0 a question, and button 1 declines it. In cases where nothing is asked
  // the answer just stays queued.
  person.steps = {Answer(1)};
  Finish(g.ChooseFieldEvent());
  const int ch = c.player;  // player 0 plays A, player 1 plays B
  if (c.event == 0) {
    EXPECT_EQ(EventsSeen(), 0) << c.what;
    // Shows that the refused number was really drawn again: {2, 14} for B must use two draws.
    // Stopping after the 2 would also leave no event seen, but with one draw used.
    EXPECT_EQ(static_cast<size_t>(rng.used), chooserDraws) << c.what;
  } else {
    EXPECT_EQ(EventsSeen(), 1) << c.what;
    // Event numbers start at 1 and the counter columns at 0, so event 13 is counted in column 12
    // of the player's row.
    EXPECT_EQ(g.counters.events[ch][c.event - 1], 1) << c.what;
  }
}

// Cases that expect no event end in 14 or 20, and the others end in the number that runs. In the
// last one B, on the coast with ten cards, is refused 2, 7 and 4 as A's events and 9 and 13 by the
// coast, and then meets 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, Chooser,
    ::testing::Values(
        // Only A meets the mushroom, the flower and the bird; only B the cat and the rabbit.
        ChooserCase{"B: no mushroom", 1, "back2", 0, {2, 14}, 0},
        ChooserCase{"B: no flower", 1, "back2", 0, {4, 14}, 0},
        ChooserCase{"B: no bird", 1, "back2", 0, {7, 14}, 0},
        ChooserCase{"A: no cat", 0, "back2", 0, {3, 14}, 0},
        ChooserCase{"A: no rabbit", 0, "back2", 0, {8, 14}, 0},
        ChooserCase{"A: mushroom", 0, "back2", 0, {2}, 2},
        ChooserCase{"A: flower", 0, "back2", 0, {4}, 4},
        ChooserCase{"A: bird", 0, "back3b", 0, {7}, 7},
        ChooserCase{"B: cat", 1, "back2", 0, {3}, 3},
        ChooserCase{"B: rabbit on the coast", 1, "back1b", 0, {8}, 8},
        // No bird or rabbit in the cave; the rest of the cave is open.
        ChooserCase{"cave: no bird", 0, "back4", 0, {7, 14}, 0},
        ChooserCase{"cave: no rabbit", 1, "back4", 0, {8, 14}, 0},
        ChooserCase{"cave: spring", 0, "back4", 9, {9}, 9},
        ChooserCase{"cave: fire", 1, "back4", 0, {10}, 10},
        ChooserCase{"cave: squirrel", 0, "back4", 0, {13}, 13},
        // Nothing from 9 on, on either coast picture.
        ChooserCase{"coast: no spring", 0, "back1", 0, {9, 14}, 0},
        ChooserCase{"coast: no fire", 0, "back1", 0, {10, 14}, 0},
        ChooserCase{"coast b: no crack", 1, "back1b", 0, {11, 14}, 0},
        ChooserCase{"coast b: no ice", 0, "back1b", 0, {12, 14}, 0},
        ChooserCase{"coast: no squirrel", 1, "back1", 0, {13, 14}, 0},
        ChooserCase{"forest: crack", 0, "back2", 0, {11}, 11},
        ChooserCase{"mountain: ice", 1, "back3", 0, {12}, 12},
        // The spring needs room in the hand.
        ChooserCase{"ten cards: no spring", 0, "back2", 10, {9, 14}, 0},
        ChooserCase{"nine cards: spring", 1, "back2", 9, {9}, 9},
        // Events for everyone anywhere; 14..20 mean no event.
        ChooserCase{"coast: hot spring", 1, "back1", 0, {1}, 1},
        ChooserCase{"coast: swamp", 0, "back1", 0, {5}, 5},
        ChooserCase{"coast: monkey", 1, "back1", 0, {6}, 6},
        ChooserCase{"r 14", 0, "back2", 0, {14}, 0}, ChooserCase{"r 20", 1, "back2", 0, {20}, 0},
        ChooserCase{"redraws chain", 1, "back1", 10, {2, 9, 13, 7, 4, 1}, 1}));

// Screens are ten cells long, so their last cells are those whose position ends in 9.
TEST_F(EventFixture, NoEventOnTheLastCellOfAScreen) {
  for (int pos : {9, 19, 49, 99}) {
    Ready(0, pos);
    s.board[pos] = CellEmpty;
    s.currentBackground = "back2";
    Finish(g.ResolveCell());
  }
  // No draws are scripted here, so a chooser that drew even once would throw. The count covers all
  // four cells because nothing resets it in the loop.
  EXPECT_EQ(rng.used, 0);
  EXPECT_EQ(EventsSeen(), 0);
  EXPECT_TRUE(messages.empty());
}

// ---- event pictures ----

TEST(EventPicture, ShownBesideThePieceOfTheCurrentPlayer) {
  // Built by hand instead of from the fixture, so no scripted person or message hook is attached.
  // The host and the game keep using the state declared here, which therefore has to come first
  // and outlive them.
  GameState s;
  InitFixedTables(s);
  HeadlessHost host(s);
  ScriptedRng rng;
  Game g(s, host, rng);
  host.Attach(&g);
  std::vector<std::string> log;
  host.SetCallLog(&log);
  g.SetUpPlayer(0, 1);
  g.SetUpPlayer(1, 2);
  s.players[0].position = 13;
  s.players[1].position = 27;
  s.currentPlayer = 1;
  g.ShowEventPicture(EventSwamp);
  // The old picture is hidden before the new one is shown. The 27 is the position of player 1, who
  // is current; player 0's 13 would mean the wrong piece was used.
  EXPECT_EQ(log, (std::vector<std::string>{"HideEventPicture", "ShowEventPicture 5 27 1"}));
  log.clear();
  g.ShowEventPicture(kNoEventPicture);
  // Asking for no picture still hides the one on screen, and shows nothing after it.
  EXPECT_EQ(log, (std::vector<std::string>{"HideEventPicture"}));
}

struct PictureCase {
  int character;
  int position;
  int picture;
  int x, y;
};

// Checks the placement arithmetic alone, without a game. Position 13 gives 720 - 80 * 3 = 480, and
// taking off the width of 33 puts the picture's right edge where the cell begins. Obstacles have
// their height taken off the ground line, 220 for A and 180 for B, so their feet stand on it; the
// hot spring and the swamp have their top 5 below that line. On position 19 the cell begins at 0,
// and x becomes -33 without being held at the edge.
TEST(EventPicture, PlacedBesideThePieceByItsSize) {
  // A picture of 33 x 44; the piece's cell begins at 720 - 80 * (position mod 10).
  const PictureCase cases[] = {
      {0, 13, EventBigBird, 480 + 44, 40},         // A: the bird above and behind
      {0, 13, kBigBirdFlyingPicture, 480, 0},      // A: the bird carrying the piece
      {0, 13, EventFireWall, 480 - 33, 220 - 44},  // obstacles stand on A's ground line
      {0, 10, EventHotSpring, 720 - 33, 225},      // the others just below it
      {1, 19, EventIcicle, 0 - 33, 180 - 44},      // and on B's
      {1, 13, EventSwamp, 480 - 33, 185},
  };
  for (const auto& c : cases) {
    const geometry::Point at =
        geometry::EventPictureAt(c.picture, c.position, c.character, {33, 44});
    EXPECT_EQ(at.x, c.x) << "picture " << c.picture;
    EXPECT_EQ(at.y, c.y) << "picture " << c.picture;
  }
}

// ---- the white monkey ----

struct MonkeyCase {
  const char* what;
  int player;
  std::vector<int> hand;
  int r;                     // Nearest(Rnd * 9) + 1
  std::vector<double> more;  // the slot draw, if any
  std::vector<int> after;
  std::vector<std::string> messages;  // after the greeting
};

// With cards in hand, draws of 1 to 3 steal, 4 to 6 give an apple if there is room, and 7 does
// nothing; an empty hand gets an apple on 1 and on 10 alike. A theft from n cards takes slot R(n -
// 2) + 1, so ten cards and a draw of 1.0 lose slot 9. The first card is thus spared unless it is
// the only one, in which case no slot is drawn. The cards behind a stolen one move up.
TEST_F(EventFixture, MonkeyStealsFromAnySlotButTheFirstOrGivesAnApple) {
  const MonkeyCase cases[] = {
      {"one card: slot 0, no slot draw", 0, {Fire}, 1, {}, {}, {"火を盗まれました"}},
      {"two cards: R(0) still drawn, slot 1",
       0,
       {Fire, Water},
       3,
       {0.0},
       {Fire},
       {"水を盗まれました"}},
      {"five cards: slot R(3) + 1 = 4",
       1,
       {Acorn, Apple, Fire, Water, Rock},
       2,
       {1.0},
       {Acorn, Apple, Fire, Water},
       {"岩を盗まれました"}},
      {"five cards: slot R(3) + 1 = 1",
       0,
       {Acorn, Apple, Fire, Water, Rock},
       2,
       {0.0},
       {Acorn, Fire, Water, Rock},
       {"りんごを盗まれました"}},
      {"ten cards: theft still happens",
       0,
       {Acorn, Apple, Fire, Water, Rock, Metal, GoldCoin, SilverCoin, Move1, Move2},
       3,
       {1.0},
       {Acorn, Apple, Fire, Water, Rock, Metal, GoldCoin, SilverCoin, Move1},
       {"2進めるを盗まれました"}},
      {"ten cards: never a gift",
       0,
       {Acorn, Apple, Fire, Water, Rock, Metal, GoldCoin, SilverCoin, Move1, Move2},
       5,
       {},
       {Acorn, Apple, Fire, Water, Rock, Metal, GoldCoin, SilverCoin, Move1, Move2},
       {}},
      {"empty hand, theft draw: apple",
       0,
       {},
       1,
       {},
       {Apple},
       {"サルがりんごをくれました", "りんごを手に入れました"}},
      {"empty hand, high draw: apple",
       1,
       {},
       10,
       {},
       {Apple},
       {"サルがりんごをくれました", "りんごを手に入れました"}},
      {"r 4: apple",
       1,
       {Rock, Fire, Water},
       4,
       {},
       {Rock, Fire, Water, Apple},
       {"サルがりんごをくれました", "りんごを手に入れました"}},
      {"r 6: apple",
       0,
       {Rock},
       6,
       {},
       {Rock, Apple},
       {"サルがりんごをくれました", "りんごを手に入れました"}},
      {"r 7: nothing", 0, {Rock}, 7, {}, {Rock}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    sounds.clear();
    Ready(c.player, 34, c.hand);
    rng.PushR(c.r - 1, 9);
    for (double d : c.more) rng.draws.push_back(d);
    // Calling the event by its number bypasses the chooser, so the first scripted draw is the
    // monkey's own.
    Finish(g.FieldEvent(6));
    // Together with the exception on a missing draw, this proves that exactly the scripted number
    // was taken, including the slot draw for two cards whose result can only be 0.
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(Hand(c.player), c.after);
    std::vector<std::string> expected{c.player == 0 ? "ヴォル「おっ、ピコットみたいなサルだ」"
                                                    : "ミト「真っ白なおサルさんだ！可愛いな～」"};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(messages, expected);
    // The hand's size is enough to tell the outcomes apart, since the monkey adds or removes one
    // card at most.
    const bool theft = c.after.size() < c.hand.size();
    const bool gift = c.after.size() > c.hand.size();
    EXPECT_EQ(sounds, theft  ? std::vector<std::string>{"e_attack"}
                      : gift ? std::vector<std::string>{"good"}
                             : std::vector<std::string>{});
  }
}

// ---- the squirrel ----

struct SquirrelCase {
  const char* what;
  int player;
  bool computerA;  // player 0 played by the computer
  std::vector<int> hand;
  std::vector<double> draws;
  int answer;  // the person's button, -1 when nobody asks a person
  // Whether the question box appears at all. It is shown for the computer's choice too, but not to
  // a player without an acorn.
  bool prompt;
  std::vector<int> after;
  std::vector<std::string> messages;
};

// The computer's choice takes no draw: as B it gives the acorn and as A it keeps it. The one draw
// comes after giving and decides the thanks, where r = 7 still brings an apple and r = 8 brings
// nothing. The acorn leaves the hand first, so the apple goes to the end: {Rock, Acorn} becomes
// {Rock, Apple}.
TEST_F(EventFixture, SquirrelBranches) {
  const SquirrelCase cases[] = {
      {"A without an acorn: no prompt",
       0,
       false,
       {Fire},
       {},
       -1,
       false,
       {Fire},
       {"ヴォル「おっ！リスがいるぜ」", "ヴォル「しいの実持ってたらやるんだけどな」"}},
      {"B without an acorn",
       1,
       false,
       {},
       {},
       -1,
       false,
       {},
       {"ミト「わー！リスだぁ」", "ミト「しいの実持ってたらあげるんだけど・・」"}},
      {"A declines",
       0,
       false,
       {Rock, Acorn},
       {},
       1,
       true,
       {Rock, Acorn},
       {"ヴォル「おっ！リスがいるぜ」", "ヴォル「エサは自分で探せよ」"}},
      {"A gives the first acorn, r 8: nothing back",
       0,
       false,
       {Rock, Fire, Acorn, Acorn},
       {ScriptedRng::For(7, 9)},
       0,
       true,
       {Rock, Fire, Acorn},
       {"ヴォル「おっ！リスがいるぜ」", "リスに しいの実をあげました"}},
      {"A gives, r 7: an apple falls",
       0,
       false,
       {Rock, Acorn},
       {ScriptedRng::For(6, 9)},
       0,
       true,
       {Rock, Apple},
       {"ヴォル「おっ！リスがいるぜ」", "リスに しいの実をあげました",
        "ヴォル「何か落ちてきたぞ！・・・リンゴだ！ラッキー」", "りんごを手に入れました"}},
      {"the computer as B gives",
       1,
       false,
       {Acorn},
       {ScriptedRng::For(0, 9)},
       -1,
       true,
       {Apple},
       {"ミト「わー！リスだぁ」", "リスに しいの実をあげました",
        "ミト「リンゴが落ちてきた！リスがお礼にくれたのかな？」", "りんごを手に入れました"}},
      {"the computer as A keeps its acorn",
       0,
       true,
       {Acorn},
       {},
       -1,
       true,
       {Acorn},
       {"ヴォル「おっ！リスがいるぜ」", "ヴォル「エサは自分で探せよ」"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The checks for the prompt and for the last call read this log, so a prompt left from an
    // earlier case would be taken for this one's.
    log.clear();
    // Set in both directions for each case, so that a case with the computer as A doesn't change
    // who plays A in the next.
    s.players[0].controller = c.computerA ? Computer : Person;
    Ready(c.player, 34, c.hand);
    for (double d : c.draws) rng.draws.push_back(d);
    person.steps.clear();
    if (c.answer >= 0) person.steps.push_back(Answer(c.answer));
    Finish(g.FieldEvent(13));
    EXPECT_TRUE(rng.draws.empty());
    // An answer still queued would mean that the question never reached the person.
    EXPECT_TRUE(person.steps.empty());
    EXPECT_EQ(Hand(c.player), c.after);
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(Logged("Show Answer0"), c.prompt);
    EXPECT_EQ(log.back(), "HideEventPicture");
  }
}

// ---- the shining spring ----

struct SpringCase {
  const char* what;
  int player;
  std::vector<double> draws;  // the computer's answer R(1) first, drawn for a person too
  int answer;                 // the person's button, -1 for the computer
  int hp;
  std::vector<int> after;
  const char* last;
  std::vector<std::string> sounds;
};

// The computer accepts on a first draw of 0 and declines on 1. For a person that draw is taken but
// has no effect: each of A's cases pairs its button with the opposite draw, so obeying the draw
// would fail. After accepting, R(9) of 0 or 1 traps the hand and 2 or more finds an item, and only
// then does R(13) pick it, 0 being an acorn and 13 a silver coin.
TEST_F(EventFixture, ShiningSpringBranches) {
  const SpringCase cases[] = {
      {"A declines", 0, {0.0}, 1, 150, {}, "ヴォル「君子危うきに近寄らずって言うしな」", {}},
      {"A is stuck",
       0,
       {0.9, ScriptedRng::For(1, 9)},
       0,
       135,
       {},
       "ヴォル「ん？手が抜けない！」\\HPが15減りました",
       {"bad"}},
      {"A finds an acorn",
       0,
       {0.9, ScriptedRng::For(2, 9), 0.0},
       0,
       150,
       {Acorn},
       "しいの実を手に入れました",
       {"good"}},
      {"the computer as B declines",
       1,
       {ScriptedRng::For(1, 1)},
       -1,
       200,
       {},
       "ミト「怪しいね・・やめとこう」",
       {}},
      {"the computer as B is stuck",
       1,
       {0.0, ScriptedRng::For(0, 9)},
       -1,
       180,
       {},
       "ミト「あれ？手が抜けない！」\\HPが20減りました",
       {"bad"}},
      {"the computer as B finds a silver coin",
       1,
       {0.0, ScriptedRng::For(9, 9), ScriptedRng::For(13, 13)},
       -1,
       200,
       {SilverCoin},
       "銀貨を手に入れました",
       {"good"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    sounds.clear();
    Ready(c.player, 34);
    // Being stuck costs hit points that would otherwise carry over to the next case. From the full
    // value A goes from 150 to 135 and B from 200 to 180.
    s.players[c.player].hp = s.players[c.player].maxHp;
    for (double d : c.draws) rng.draws.push_back(d);
    person.steps.clear();
    if (c.answer >= 0) person.steps.push_back(Answer(c.answer));
    Finish(g.FieldEvent(9));
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_TRUE(person.steps.empty());
    EXPECT_EQ(messages.front(), "小さな泉の底で何かが光っています");
    EXPECT_EQ(messages.back(), c.last);
    EXPECT_EQ(s.players[c.player].hp, c.hp);
    EXPECT_EQ(Hand(c.player), c.after);
    EXPECT_EQ(sounds, c.sounds);
  }
}

TEST_F(EventFixture, SpringItemIsShownHalfASecondBeforeItIsTaken) {
  Ready(1, 27);
  // In order: the computer accepts, R(9) = 5 finds something, and R(13) = 4 makes it a rock, the
  // same 4 that ShowFoundCard logs.
  rng.draws = {0.0, ScriptedRng::For(5, 9), ScriptedRng::For(4, 13)};  // rock
  Finish(g.FieldEvent(9));
  EXPECT_TRUE(Logged("ShowFoundCard 4 27 1"));
  const auto shown = std::find(log.begin(), log.end(), "ShowFoundCard 4 27 1");
  const auto taken = std::find(log.begin(), log.end(), "msg 岩を手に入れました");
  // The searches below run from shown up to taken, which is a valid range only in this order, so
  // the test has to stop here if it doesn't hold.
  ASSERT_LT(shown, taken);
  // std::find returns the end of its range when nothing matches, so a result other than taken
  // means that the sound came between showing the card and the message.
  EXPECT_NE(std::find(shown, taken, "sound good"), taken);
  EXPECT_NE(std::find(shown, taken, "HideFoundCard"), taken);
}

// ---- hot spring and mushroom ----

struct HpCase {
  const char* what;
  int event;
  int player;
  int hp;
  std::vector<double> draws;
  int after;
  std::vector<std::string> messages;
  const char* sound;
};

// Shares are rounded down: B at 199 loses 19, not 20, and the mushroom takes 7 from 150, where a
// twentieth is 7.5. From r = 7 on the mushroom heals half the current hit points, but no more than
// are missing: 60 gains 30, while 120 would gain 60 and gets 30, reaching A's 150.
TEST_F(EventFixture, HotSpringAndMushroomHp) {
  const HpCase cases[] = {
      {"A bathes",
       1,
       0,
       40,
       {},
       150,
       {"温泉が湧いています", "ヴォル「せっかくだから入っていこうっと」\\HPが全回復しました"},
       "good"},
      {"A bathes at full hp",
       1,
       0,
       150,
       {},
       150,
       {"温泉が湧いています", "ヴォル「せっかくだから入っていこうっと」\\HPが全回復しました"},
       "good"},
      {"B rusts a tenth",
       1,
       1,
       199,
       {},
       180,
       {"温泉が湧いています", "ミト「うわー！錆びる、錆びるー！」\\HPが19減りました"},
       "bad"},
      {"mushroom r 6 hurts a twentieth",
       2,
       0,
       150,
       {ScriptedRng::For(5, 9)},
       143,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「イタタ！舌がヒリヒリするー」\\HPが7減りました"},
       "bad"},
      // Status-down cells can take the maximum, and the hit points with it,
      // below 0: a share of them is no loss (it would raise them).
      {"B rusts nothing of hit points below 0",
       1,
       1,
       -20,
       {},
       -20,
       {"温泉が湧いています", "ミト「うわー！錆びる、錆びるー！」\\HPが0減りました"},
       "bad"},
      {"mushroom hurts nothing of hit points below 0",
       2,
       0,
       -45,
       {ScriptedRng::For(5, 9)},
       -45,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「イタタ！舌がヒリヒリするー」\\HPが0減りました"},
       "bad"},
      {"mushroom under 20 hp hurts 0",
       2,
       0,
       19,
       {ScriptedRng::For(0, 9)},
       19,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「イタタ！舌がヒリヒリするー」\\HPが0減りました"},
       "bad"},
      {"mushroom r 7 at full hp heals 0",
       2,
       0,
       150,
       {ScriptedRng::For(6, 9)},
       150,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「もぐもぐ・・うん、うまい！」\\HPが0回復しました"},
       "good"},
      {"mushroom heals half the hp",
       2,
       0,
       60,
       {ScriptedRng::For(9, 9)},
       90,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「もぐもぐ・・うん、うまい！」\\HPが30回復しました"},
       "good"},
      {"mushroom heals at most the missing hp",
       2,
       0,
       120,
       {ScriptedRng::For(7, 9)},
       150,
       {"怪しい色のキノコが生えています", "ヴォル「うまそーなキノコ！いただきまーす」",
        "ヴォル「もぐもぐ・・うん、うまい！」\\HPが30回復しました"},
       "good"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    sounds.clear();
    Ready(c.player, 34);
    s.players[c.player].hp = static_cast<int16_t>(c.hp);
    for (double d : c.draws) rng.draws.push_back(d);
    Finish(g.FieldEvent(c.event));
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(s.players[c.player].hp, c.after);
    EXPECT_EQ(messages, c.messages);
    // Exactly one sound is expected even when the hit points don't change: losing 0 still sounds
    // bad and healing 0 still sounds good.
    EXPECT_EQ(sounds, (std::vector<std::string>{c.sound}));
  }
}

// ---- conditions ----

TEST_F(EventFixture, CatFlowerAndSwampSetConditions) {
  // The cat and the flower take no draw and last one turn. The swamp lasts R(2) + 1 turns, so the
  // two draws here reach both ends, 1 and 3.
  const struct {
    int event, player;
    std::vector<double> draws;
    int condition, turns;
    const char* last;
  } cases[] = {
      {3, 1, {}, CondAsleep, 1, "ミト「わぁ！可愛い～」\\ミトは猫に夢中です"},
      {4, 0, {}, CondAsleep, 1, "ヴォルは眠り込んでしまいました"},
      {5,
       0,
       {ScriptedRng::For(0, 2)},
       CondSwamp,
       1,
       "泥沼にはまってしまいました\\しばらくの間1ずつしか進めません"},
      {5,
       1,
       {ScriptedRng::For(2, 2)},
       CondSwamp,
       3,
       "泥沼にはまってしまいました\\しばらくの間1ずつしか進めません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    Ready(c.player, 34);
    // The old condition and its 4 turns must be overwritten. Adding the new turns, or keeping the
    // longer count, would show in the checks below.
    s.players[c.player].condition = CondDetourFire;  // replaced
    s.players[c.player].conditionTurns = 4;
    for (double d : c.draws) rng.draws.push_back(d);
    Finish(g.FieldEvent(c.event));
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(s.players[c.player].condition, c.condition);
    EXPECT_EQ(s.players[c.player].conditionTurns, c.turns);
    EXPECT_EQ(messages.back(), c.last);
    // The log is not cleared between cases, but the four of them expect four different lines, so a
    // line from an earlier case can't satisfy a later one.
    EXPECT_TRUE(Logged("DrawPieceOnCell " + std::to_string(c.player) +
                       (c.condition == CondAsleep ? " 12 8" : " 11 7")));
  }
}

// ---- the bird and the rabbit ----

TEST_F(EventFixture, BirdCarriesAPastEverythingWithoutEffect) {
  // The flight goes from 55 to 55 + 10 = 65, over the boss the fixture puts on 58 and the item on
  // 60. Neither these nor the enemy on the landing cell may act: no card is gained and no battle
  // is left pending. The background still has to follow the piece, from back2b to back3.
  Ready(0, 55);
  s.currentBackground = "back2b";
  s.board[60] = CellItem;   // passed
  s.board[65] = CellEnemy;  // reached
  rng.PushR(9, 9);          // 10 cells, over the strong enemy on 58
  Finish(g.FieldEvent(7));
  EXPECT_TRUE(rng.draws.empty());
  EXPECT_EQ(s.players[0].position, 65);
  EXPECT_EQ(s.players[0].cardCount, 0);
  EXPECT_EQ(s.battlePending[0], 0);
  EXPECT_EQ(s.currentBackground, "back3");
  EXPECT_EQ(sounds, (std::vector<std::string>{"s_ibent7", "s_ibent7"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"ヴォル「ん？」", "ヴォル「わー！」",
                                                "ヴォル「デカい鳥だったなぁ・・\\俺が小さいんじゃな"
                                                "くて、あの鳥がデカかったんだよな、うん」"}));
  // The piece vanishes with the bird (pose -1 after the view is restored),
  // then stands again at its new cell.
  const auto restored = std::find(log.begin(), log.end(), "RestoreView");
  // The next line reads the entry after this one, so the test must stop if the view was never
  // restored.
  ASSERT_NE(restored, log.end());
  EXPECT_EQ(*(restored + 1), "DrawPieceOnCell 0 -1 0");
  EXPECT_TRUE(Logged("ShowEventPicture 7 55 0"));   // the bird
  EXPECT_TRUE(Logged("ShowEventPicture 71 55 0"));  // carrying the piece
  EXPECT_TRUE(Logged("DrawPieceOnCell 0 0 0"));
  // The picture is taken down last, after the piece has been drawn on its new cell.
  EXPECT_EQ(log.back(), "HideEventPicture");
}

TEST_F(EventFixture, RabbitLeadsBAhead) {
  Ready(1, 31);
  s.currentBackground = "back2";
  rng.PushR(0, 9);  // one cell
  // The headless host keeps its own game time, so the length of the event can be compared exactly.
  const long long start = host.now();
  Finish(g.FieldEvent(8));
  EXPECT_EQ(s.players[1].position, 32);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"ミト「ウサギだ！僕についてこいって言ってるみたい」",
                                      "ミト「近道できたみたいだ」"}));
  // Two messages (25 and 13 characters) and the one-second pause.
  EXPECT_EQ(host.now() - start, (25 * 100 + 505) + 1000 + (13 * 100 + 505));
}

}  // namespace
}  // namespace perna::test
