// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fixture.h"

namespace perna::test {
namespace {

auto Click(int slot) {
  return [slot](Game& g, Wait w) {
    if (w != Wait::CardChoice && w != Wait::Question) return false;
    g.OnCardClicked(slot);
    return true;
  };
}
struct ChoiceFixture : GameFixture {
  // A choice waiting for player p's hand, as its opening leaves it.
  void Waiting(int p, int mode) {
    s.chooser = static_cast<int16_t>(p);
    s.cardMode = static_cast<int16_t>(mode);
    s.choiceState = ChoiceWaiting;
    g.ShowHand(p);
  }
};

// Which cards a click takes in each mode, and what taking them does.
TEST_F(ChoiceFixture, EachModeTakesOnlyItsCards) {
  const std::set<int> board = {Acorn, Apple, Move1, Move2, Move3, Move4, Move5, Move6};
  const std::set<int> battle = {Acorn, Apple, Fire, Water, Rock, Metal};
  for (int mode : {CardUseBoard, CardUseBattle, CardDiscard}) {
    for (int item = 0; item < kItemCount; ++item) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " item " + std::to_string(item));
      const bool pickable = mode == CardDiscard ||
                            (mode == CardUseBoard ? board.count(item) : battle.count(item)) > 0;
      SetHand(0, {GoldCoin, item, SilverCoin});
      sounds.clear();
      s.battleCardSlot = {7, 7};
      s.chosenItem = -1;
      Waiting(0, mode);
      EXPECT_EQ(g.CardRaisedOnHover(1), pickable)
          << "a card is raised exactly when it may be picked";
      g.OnCardClicked(1);
      if (!pickable) {
        EXPECT_EQ(s.choiceState, ChoiceWaiting) << "the choice stays open";
        EXPECT_EQ(Hand(0), (std::vector<int>{GoldCoin, item, SilverCoin}));
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(s.chosenItem, -1);
        continue;
      }
      EXPECT_EQ(s.choiceState, ChoiceDone);
      EXPECT_EQ(s.chosenItem, item);
      EXPECT_EQ(s.messageSkip, 1);
      if (mode == CardUseBattle) {
        EXPECT_EQ(s.battleCardSlot[0], 1);
        EXPECT_EQ(Hand(0), (std::vector<int>{GoldCoin, item, SilverCoin})) << "kept until used";
        EXPECT_TRUE(sounds.empty());
      } else {
        EXPECT_EQ(Hand(0), (std::vector<int>{GoldCoin, SilverCoin}));
        EXPECT_EQ(sounds, (std::vector<std::string>{"card"}));
      }
    }
  }
}

TEST_F(ChoiceFixture, ClicksWithoutAWaitingChoiceDoNothing) {
  SetHand(0, {Acorn, Move2});
  for (int state : {ChoiceDone, ChoiceCancelled}) {
    Waiting(0, CardUseBoard);
    s.choiceState = static_cast<int16_t>(state);
    g.OnCardClicked(0);
    g.OnCardChoiceCancelled();
    EXPECT_EQ(s.choiceState, state);
    EXPECT_EQ(Hand(0), (std::vector<int>{Acorn, Move2}));
  }
  EXPECT_TRUE(sounds.empty());
}

// The question's own choiceState is 1 too: a card click must not answer it.
TEST_F(ChoiceFixture, CardClickDuringAQuestionIsIgnored) {
  SetHand(0, {Acorn, Move2});
  s.cardMode = CardUseBoard;  // left from an earlier choice
  s.chooser = 0;
  person.steps = {Click(0), Answer(1)};
  EXPECT_EQ(FinishWith(g.AskQuestion(Text("手を入れる"), Text("やめておく"), 0)), ChoiceCancelled);
  EXPECT_TRUE(person.steps.empty());
  EXPECT_EQ(Hand(0), (std::vector<int>{Acorn, Move2}));
  EXPECT_TRUE(sounds.empty());
  EXPECT_FALSE(s.questionOpen);
}

TEST_F(ChoiceFixture, HoverFollowsTheHandTheRowShows) {
  SetHand(0, {Move1, Acorn});
  SetHand(1, {Water, Move1});
  s.cardMode = CardUseBattle;
  s.chooser = 1;  // the last choice was player 1's
  s.choiceState = ChoiceDone;
  g.ShowStatus(0);  // the next turn shows player 0
  EXPECT_FALSE(g.CardRaisedOnHover(0));
  EXPECT_TRUE(g.CardRaisedOnHover(1));
  EXPECT_FALSE(g.CardRaisedOnHover(2)) << "no card in that slot";
  g.ShowStatus(1);
  EXPECT_TRUE(g.CardRaisedOnHover(0));
  EXPECT_FALSE(g.CardRaisedOnHover(1));
  s.cardMode = CardUseBoard;  // any time, with the last mode
  EXPECT_FALSE(g.CardRaisedOnHover(0));
  EXPECT_TRUE(g.CardRaisedOnHover(1));
}

TEST_F(ChoiceFixture, PersonChoiceOpensAndCloses) {
  SetHand(0, {Rock, GoldCoin, Move4});
  person.steps = {Click(0), Click(1), Click(2)};  // the rock and the coin do nothing
  EXPECT_EQ(FinishWith(g.OpenCardChoice(0, CardUseBoard)), ChoiceDone);
  EXPECT_TRUE(person.steps.empty());
  EXPECT_EQ(s.chosenItem, Move4);
  EXPECT_EQ(Hand(0), (std::vector<int>{Rock, GoldCoin}));
  EXPECT_EQ(messages, (std::vector<std::string>{"使用するカードをクリックしてください"}));
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCard));
  const auto shown = std::find(log.begin(), log.end(), "Show CancelCard");
  const auto hidden = std::find(log.begin(), log.end(), "Hide CancelCard");
  EXPECT_LT(shown, hidden);
  EXPECT_NE(hidden, log.end());
}

// The computer's click comes after two seconds and cuts the prompt's reading
// pause short (18 characters take 1.8 s, the pause another 0.5 s).
TEST_F(ChoiceFixture, ComputerClicksAfterTwoSecondsAndCutsThePrompt) {
  s.currentPlayer = 1;
  SetHand(1, {Rock, Acorn});
  s.computerCardSlot = 1;
  EXPECT_EQ(FinishWith(g.OpenCardChoice(1, CardUseBoard)), ChoiceDone);
  EXPECT_EQ(host.now(), 2000);
  EXPECT_EQ(s.chosenItem, Acorn);
  EXPECT_EQ(Hand(1), (std::vector<int>{Rock}));
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCard));
}

TEST_F(ChoiceFixture, ComputerBattlePickKeepsTheCard) {
  s.currentPlayer = 1;
  SetHand(1, {Move1, Water});
  s.computerCardSlot = 1;
  EXPECT_EQ(FinishWith(g.OpenCardChoice(1, CardUseBattle)), ChoiceDone);
  EXPECT_EQ(s.battleCardSlot[1], 1);
  EXPECT_EQ(s.chosenItem, Water);
  EXPECT_EQ(Hand(1), (std::vector<int>{Move1, Water}));
}

// In a joint battle the partner picks from the partner's own hand.
TEST_F(ChoiceFixture, ChooserIsNotAlwaysTheCurrentPlayer) {
  s.currentPlayer = 0;
  s.players[1].controller = Person;
  SetHand(0, {Acorn, Apple});
  SetHand(1, {Fire, Apple});
  s.battleCardSlot = {5, 5};
  person.steps = {Click(1)};
  EXPECT_EQ(FinishWith(g.OpenCardChoice(1, CardUseBattle)), ChoiceDone);
  EXPECT_EQ(s.battleCardSlot[1], 1);
  EXPECT_EQ(s.battleCardSlot[0], 5);
  EXPECT_EQ(s.chosenItem, Apple);
  person.steps = {Click(0)};
  EXPECT_EQ(FinishWith(g.OpenCardChoice(1, CardDiscard)), ChoiceDone);
  EXPECT_EQ(Hand(1), (std::vector<int>{Apple}));
  EXPECT_EQ(Hand(0), (std::vector<int>{Acorn, Apple}));
}

// "やめる" during the computer's discard ends the choice for good: the
// computer's pending click must not land in the next choice.
TEST_F(ChoiceFixture, CancelOfTheComputersDiscardStopsItsClick) {
  const std::vector<int> full = {Acorn, Apple, Fire,  Water, Rock,
                                 Metal, Move1, Move2, Acorn, Apple};
  s.currentPlayer = 1;
  SetHand(1, full);
  s.computerCardSlot = 0;
  s.messageSpeed = 3;  // the prompt is done within the computer's two seconds
  person.steps = {Cancel()};
  EXPECT_EQ(FinishWith(g.OpenCardChoice(1, CardDiscard)), ChoiceCancelled);
  EXPECT_LT(host.now(), 2000);
  EXPECT_EQ(Hand(1), full);
  EXPECT_FALSE(host.TimerRunning(Timer::ComputerCard));

  // Next the person's own choice, typed slowly past the computer's due time.
  s.currentPlayer = 0;
  s.messageSpeed = 1;
  SetHand(0, {Acorn});
  person.steps = {Cancel()};
  EXPECT_EQ(FinishWith(g.OpenCardChoice(0, CardUseBoard)), ChoiceCancelled);
  EXPECT_GT(host.now(), 2000);
  EXPECT_EQ(Hand(0), (std::vector<int>{Acorn}));
  EXPECT_EQ(Hand(1), full);
  EXPECT_TRUE(sounds.empty());
}

struct ComAnswerCase {
  int comAnswer;
  int result;
};

TEST_F(ChoiceFixture, ComputerAnswersAQuestionAfterOneSecond) {
  s.currentPlayer = 1;
  for (const ComAnswerCase c : {ComAnswerCase{0, ChoiceDone}, ComAnswerCase{1, ChoiceCancelled}}) {
    const long long start = host.now();
    log.clear();
    EXPECT_EQ(FinishWith(g.AskQuestion(Text("使う"), Text("使わない"), c.comAnswer)), c.result);
    EXPECT_EQ(host.now() - start, 1000);
    EXPECT_FALSE(s.questionOpen);
    EXPECT_FALSE(host.TimerRunning(Timer::ComputerAnswer));
    EXPECT_EQ(log.back(), "Hide Answer1");
  }
}

TEST_F(ChoiceFixture, PersonAnswersAndLateClicksAreIgnored) {
  person.steps = {Answer(0)};
  EXPECT_EQ(FinishWith(g.AskQuestion(Text("しいの実をあげる"), Text("やめておく"), 1)), ChoiceDone);
  // A second click after the question closed changes nothing.
  g.OnAnswerChosen(1);
  g.OnComputerAnswerTimer();
  EXPECT_EQ(s.choiceState, ChoiceDone);
}

}  // namespace
}  // namespace perna::test
