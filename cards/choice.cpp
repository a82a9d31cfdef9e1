// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a card from a hand (to use it, or to throw it away), and the
// two-button questions of the field events.
#include "state/game.h"
#include "state/timing.h"

namespace perna {

Task<int> Game::OpenCardChoice(int chooser, int mode) {
  const bool computer = s.players[chooser].controller == Computer;
  s.chooser = static_cast<int16_t>(chooser);
  if (computer) {
    host.SetCardsEnabled(false);
    // During a computer's discard a person may still say "やめる".
    if (mode != CardDiscard) host.SetButtonEnabled(Button::CancelCard, false);
    StartTimer(Timer::ComputerCard, timing::kComputerCard);
    if (mode == CardDiscard && minds[chooser]) minds[chooser]->Foresee(*this, Decision::Discard);
  }
  s.cardMode = static_cast<int16_t>(mode);
  host.SetButtonVisible(Button::CancelCard, true);
  s.choiceState = ChoiceWaiting;
  // Named, not a temporary of a conditional inside co_await (GCC 12).
  const Text prompt = mode == CardDiscard
                          ? T("カードがいっぱいです\\捨てるカードをクリックしてください")
                          : T("使用するカードをクリックしてください");
  co_await ShowMessage(prompt);
  co_await host.WaitUntil([this] { return s.choiceState != ChoiceWaiting; }, Wait::CardChoice);
  if (computer) {
    host.SetCardsEnabled(true);
    if (mode != CardDiscard) host.SetButtonEnabled(Button::CancelCard, true);
  }
  host.SetButtonVisible(Button::CancelCard, false);
  co_return s.choiceState;
}

// A click on card `index` of the chooser's hand, by the mouse or the
// computer's timer: the card is taken if the choice's mode allows it, out of
// the hand at once on the board and in a discard, marked for its action in a
// battle. Returns whether it was taken.
static bool PickCard(Game& g, int index) {
  GameState& s = g.s;
  const int chooser = s.chooser;
  PlayerState& hand = s.players[chooser];
  if (index < 0 || index >= hand.cardCount) return false;
  const int item = hand.cards[index];
  if (!Game::Pickable(s.cardMode, item)) return false;
  s.chosenItem = static_cast<int16_t>(item);
  if (s.cardMode == CardUseBattle) {
    s.battleCardSlot[chooser] = static_cast<int16_t>(index);
  } else {
    g.PlayEffectSound("card");
    g.RemoveCard(chooser, index);
    g.ShowHand(chooser);
  }
  s.messageSkip = 1;
  s.choiceState = ChoiceDone;
  return true;
}

void Game::OnCardClicked(int index) {
  if (s.choiceState != ChoiceWaiting) return;
  if (s.questionOpen) return;  // a question is open
  const int chooser = s.chooser;
  const int mode = s.cardMode;
  if (PickCard(*this, index)) Accept(Input::Kind::Card, chooser, index, mode);
}

bool Game::CardRaisedOnHover(int index) const {
  // The row shows the hand last passed to ShowHand, which outside a choice
  // need not be the last chooser's. Works at any time, with the last cardMode.
  int shown = shownHand_;
  if (shown < 0 || shown > 1) shown = s.choiceState == ChoiceWaiting ? s.chooser : s.currentPlayer;
  const PlayerState& hand = s.players[shown];
  if (index < 0 || index >= hand.cardCount) return false;
  return Pickable(s.cardMode, hand.cards[index]);
}

void Game::OnCardChoiceCancelled() {
  // "やめる" is only shown while a card choice waits.
  if (s.choiceState != ChoiceWaiting || s.questionOpen) return;
  Accept(Input::Kind::Cancel, s.chooser, 0, s.cardMode);
  host.SetButtonVisible(Button::CancelCard, false);
  // A computer's pending click must not land after the choice has ended.
  host.StopTimer(Timer::ComputerCard);
  s.messageSkip = 1;
  s.choiceState = ChoiceCancelled;
}

void Game::OnComputerCardTimer() {
  host.StopTimer(Timer::ComputerCard);
  if (s.choiceState != ChoiceWaiting) return;
  if (s.cardMode == CardDiscard) AskMind(s.chooser, Decision::Discard);
  PickCard(*this, s.computerCardSlot);
}

Task<int> Game::AskQuestion(const Text& first, const Text& second, int comAnswer,
                            const Text& question) {
  const bool computer = s.players[s.currentPlayer].controller == Computer;
  host.SetAnswerCaptions(first.shown(), second.shown());
  usualAnswer = comAnswer;
  if (computer) {
    host.SetButtonEnabled(Button::Answer0, false);
    host.SetButtonEnabled(Button::Answer1, false);
    s.computerAnswer = static_cast<int16_t>(comAnswer);
    StartTimer(Timer::ComputerAnswer, timing::kComputerAnswer);
    if (minds[s.currentPlayer]) minds[s.currentPlayer]->Foresee(*this, Decision::Answer);
  }
  host.SetButtonVisible(Button::Answer0, true);
  host.SetButtonVisible(Button::Answer1, true);
  s.questionOpen = true;
  s.choiceState = ChoiceWaiting;
  if (!question.empty()) co_await ShowMessage(question);
  co_await host.WaitUntil([this] { return s.choiceState != ChoiceWaiting; }, Wait::Question);
  host.SetButtonVisible(Button::Answer0, false);
  host.SetButtonVisible(Button::Answer1, false);
  s.questionOpen = false;
  if (computer) {
    host.SetButtonEnabled(Button::Answer0, true);
    host.SetButtonEnabled(Button::Answer1, true);
  }
  co_return s.choiceState;
}

void Game::OnAnswerChosen(int index) {
  if (!s.questionOpen || s.choiceState != ChoiceWaiting) return;
  Accept(Input::Kind::Answer, s.currentPlayer, index == 0 ? 0 : 1);
  host.SetButtonVisible(Button::Answer0, false);
  host.SetButtonVisible(Button::Answer1, false);
  s.questionOpen = false;
  s.choiceState = index == 0 ? ChoiceDone : ChoiceCancelled;
}

void Game::OnComputerAnswerTimer() {
  host.StopTimer(Timer::ComputerAnswer);
  if (!s.questionOpen || s.choiceState != ChoiceWaiting) return;
  AskMind(s.currentPlayer, Decision::Answer);
  s.choiceState = s.computerAnswer == 0 ? ChoiceDone : ChoiceCancelled;
}

}  // namespace perna
