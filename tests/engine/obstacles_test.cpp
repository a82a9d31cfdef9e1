// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>

#include "fixture.h"

namespace perna::test {
namespace {

// Plays the field events 10, 11 and 12 (a wall of fire, a crack and ice) with scripted hands,
// answers and random draws. Ready places the acting player, the test queues the draws and answers
// the event should use, and Finish runs FieldEvent to its end. The tests then read back the hand,
// the condition and the recorded messages, sounds and host calls. Those records grow from event to
// event within one test, which is why the loops clear records before the next case.
struct ObstacleFixture : GameFixture {
  // Sets only whose turn it is, both positions and the hand. The condition, queued draws, answers
  // and records carry over from the case before, so the caller resets what it needs.
  void Ready(int p, std::vector<int> hand) {
    s.currentPlayer = static_cast<int16_t>(p);
    s.players[p].position = 34;
    s.players[1 - p].position = 0;  // on another screen: not drawn
    SetHand(p, hand);
  }
};

struct MaterialCase {
  const char* what;
  int n;
  int player;  // 0: A, a person who says "使う"; 1: B, the computer
  std::vector<int> hand;
  std::vector<int> after;  // equal to hand: no material, a detour
  const char* line;        // the regret line, or the message after clearing
};

TEST_F(ObstacleFixture, MaterialDecidesBetweenClearingAndDetour) {
  const MaterialCase cases[] = {
      {"water puts out the fire",
       10,
       0,
       {Fire, Water, Water},
       {Fire, Water},
       "炎の壁は消え去りました"},
      {"rock before metal for the crack", 11, 0, {Metal, Rock}, {Metal}, "橋を架けて渡りました"},
      {"metal when no rock", 11, 1, {Metal, Fire}, {Fire}, "橋を架けて渡りました"},
      {"fire melts the ice", 12, 1, {Water, Fire, Fire}, {Water, Fire}, "氷柱は消え去りました"},
      {"A without water",
       10,
       0,
       {Fire, Rock, Metal},
       {Fire, Rock, Metal},
       "ヴォル「水があれば火を消せるのになぁ」"},
      {"B without water", 10, 1, {}, {}, "ミト「水があれば火を消せるんだけど・・」"},
      {"A without rock or metal",
       11,
       0,
       {Fire, Water},
       {Fire, Water},
       "ヴォル「岩か金属があれば橋を練成できるのになぁ」"},
      {"B without rock or metal",
       11,
       1,
       {Acorn},
       {Acorn},
       "ミト「岩か金属があれば橋をかけられるけど・・」"},
      {"A without fire", 12, 0, {Water}, {Water}, "ヴォル「火があれば氷を溶かせるのになぁ」"},
      {"B without fire", 12, 1, {Rock}, {Rock}, "ミト「火があれば氷を溶かせるんだけど・・」"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    log.clear();
    Ready(c.player, c.hand);
    // A detour leaves its condition behind; without this reset the CondNone check after a clearing
    // would depend on the order of the cases.
    s.players[c.player].condition = CondNone;
    // An unchanged hand marks a detour: {Fire, Water, Water} to {Fire, Water} is a clearing, {} to
    // {} a detour.
    const bool detour = c.after == c.hand;
    // Only a detour draws. The 2 queued here becomes 2 + 1 = 3 lost turns below.
    if (detour) rng.PushR(2, 4);
    // A's detour cases ask no question and leave the queued answer over, so it is dropped before
    // the next case.
    person.steps.clear();
    if (c.player == 0) person.steps.push_back(Answer(0));
    Finish(g.FieldEvent(c.n));
    EXPECT_TRUE(rng.draws.empty());
    EXPECT_EQ(Hand(c.player), c.after);
    EXPECT_EQ(Logged("Show Answer0"), !detour) << "the question comes only with the material";
    EXPECT_EQ(s.players[c.player].position, 34);
    if (detour) {
      EXPECT_EQ(messages[1], c.line);
      EXPECT_EQ(messages.back(), "回り道をする事にしました");
      // Each obstacle has its own condition: event 10 gives 2, 11 gives 3 and 12 gives 4.
      EXPECT_EQ(s.players[c.player].condition, c.n - 8);
      EXPECT_EQ(s.players[c.player].conditionTurns, 3);
    } else {
      EXPECT_EQ(messages.back(), c.line);
      EXPECT_EQ(s.players[c.player].condition, CondNone);
    }
    EXPECT_EQ(log.back(), "HideEventPicture");
  }
}

TEST_F(ObstacleFixture, DecliningKeepsTheCardAndTakesTheDetour) {
  const struct {
    int n;
    int item;
    int k;  // R(4) = k: k + 1 lost turns
  } cases[] = {{10, Water, 0}, {11, Rock, 4}, {12, Fire, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    messages.clear();
    sounds.clear();
    Ready(0, {c.item});
    // The draw sets the length of the detour: the rock case draws 4 and loses 5 turns.
    rng.PushR(c.k, 4);
    person.steps = {Answer(1)};
    Finish(g.FieldEvent(c.n));
    EXPECT_EQ(Hand(0), (std::vector<int>{c.item}));
    EXPECT_EQ(s.players[0].condition, c.n - 8);
    EXPECT_EQ(s.players[0].conditionTurns, c.k + 1);
    EXPECT_EQ(messages.back(), "回り道をする事にしました");
    EXPECT_EQ(sounds.back(), "bad");
    EXPECT_TRUE(Logged("DrawPieceOnCell 0 0 3"));
  }
}

// The question is typed while the buttons already wait; the computer's answer
// after one second does not cut it short.
TEST_F(ObstacleFixture, QuestionShownWhileThePromptWaits) {
  Ready(1, {Water});
  Finish(g.FieldEvent(10));
  const std::string question = "ミト「水を使えば練成で火を消せるよ」\\水を使いますか？";
  const auto shown = std::find(log.begin(), log.end(), "Show Answer0");
  const auto asked = std::find(log.begin(), log.end(), "msg " + question);
  const auto hidden = std::find(log.begin(), log.end(), "Hide Answer0");
  // Order in the log stands for order in time. A question that was not logged gives end(), which
  // fails the second check, so the count below runs over a valid range.
  ASSERT_LT(shown, asked);
  ASSERT_LT(asked, hidden);
  // The question has 18 characters before the backslash and 8 after it, 26 in all; the backslash
  // itself is not drawn.
  const auto typed =
      std::count_if(asked, hidden, [](const std::string& l) { return l.rfind("char ", 0) == 0; });
  EXPECT_EQ(typed, 26) << "every character of the question is drawn";
  EXPECT_EQ(*(hidden - 1), "char 112 18 ？");
  EXPECT_EQ(s.players[1].cardCount, 0);
}

struct ClearCase {
  int player;
  int n;
  int item;
  std::vector<std::string> sounds;
};

TEST_F(ObstacleFixture, AlchemySequence) {
  const ClearCase cases[] = {
      {0, 12, Fire, {"alchemy1", "alchemy2", "good"}},
      {1, 10, Water, {"s_ibent10", "alchemy2", "good"}},  // B has no first stage sound
      {0, 10, Water, {"s_ibent10", "alchemy1", "alchemy2", "good"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    sounds.clear();
    log.clear();
    Ready(c.player, {c.item});
    person.steps = {Answer(0)};
    Finish(g.FieldEvent(c.n));
    EXPECT_EQ(sounds, c.sounds);
    // The count is not reset between cases, so zero here covers the earlier cases too.
    EXPECT_EQ(rng.used, 0) << "clearing draws nothing";
    // From the answer on: the drawing of the alchemy, with the picture going
    // before the piece stands in joy.
    const std::string p = std::to_string(c.player);
    std::vector<std::string> drawing;
    const auto answered = std::find(log.begin(), log.end(), "Hide Answer1");
    ASSERT_NE(answered, log.end());
    for (auto it = answered; it != log.end(); ++it) {
      // Keeps only piece, view and picture calls, so messages and sounds logged between them do
      // not disturb the compared order.
      if (it->rfind("DrawPieceOnCell", 0) == 0 || *it == "RestoreView" ||
          *it == "HideEventPicture") {
        drawing.push_back(*it);
      }
    }
    const std::string d = "DrawPieceOnCell " + p + " ";
    // HideEventPicture is expected twice: before the piece's last drawing, and again as the event
    // closes.
    EXPECT_EQ(drawing,
              (std::vector<std::string>{"RestoreView", d + "4 4", d + "4 -1", "RestoreView",
                                        d + "8 0", d + "9 0", d + "10 0", "HideEventPicture",
                                        "RestoreView", d + "0 2", "HideEventPicture"}));
    EXPECT_EQ(s.players[c.player].condition, CondNone);
  }
}

// The expected total is 2100 ms of alchemy and 1505 ms of message, 3605 ms from the answer to the
// end of the event.
TEST_F(ObstacleFixture, AlchemyPausesAddUp) {
  Ready(0, {Fire});
  long long atAnswer = -1;
  // Acts only at the question, and reads the clock before it answers, so the time spent typing the
  // question stays out of the sum.
  person.steps = {[&](Game& gm, Wait w) {
    if (w != Wait::Question) return false;
    atAnswer = host.now();
    gm.OnAnswerChosen(0);
    return true;
  }};
  Finish(g.FieldEvent(12));
  // 1000 + 200 + 400 + 500 ms of alchemy, then "氷柱は消え去りました" (10 characters).
  EXPECT_EQ(host.now() - atAnswer, 1000 + 200 + 400 + 500 + (10 * 100 + 505));
}

TEST_F(ObstacleFixture, FireWallHurtsOthersLookDisappointed) {
  for (int n : {10, 11, 12}) {
    log.clear();
    Ready(0, {});
    // With no material the event must take the detour and draw its length; 0 means one lost turn.
    rng.PushR(0, 4);
    Finish(g.FieldEvent(n));
    // The space after the number ends the match there, so 10 cannot match a longer number that
    // begins with 10.
    const auto picture = std::find_if(log.begin(), log.end(), [n](const std::string& l) {
      return l.rfind("ShowEventPicture " + std::to_string(n) + " ", 0) == 0;
    });
    ASSERT_NE(picture, log.end());
    const auto piece = std::find_if(picture, log.end(), [](const std::string& l) {
      return l.rfind("DrawPieceOnCell", 0) == 0;
    });
    ASSERT_NE(piece, log.end());
    EXPECT_EQ(*piece, n == 10 ? "DrawPieceOnCell 0 11 0" : "DrawPieceOnCell 0 0 3") << n;
  }
}

}  // namespace
}  // namespace perna::test
