// Choosing a card from a hand (to use it, or to throw it away), and the
// two-button questions of the field events.
#include "state/game.h"
#include "state/timing.h"

namespace perna {

int Game::OpenCardChoice(int chooser, int mode) {
  const bool computer = s.players[chooser].controller == Computer;
  s.chooser = static_cast<int16_t>(chooser);
  if (computer) {
    host.SetCardsEnabled(false);
    // During a computer's discard a person may still say "やめる".
    if (mode != CardDiscard) host.SetButtonEnabled(Button::CardCancel, false);
    host.StartTimer(Timer::ComCard, timing::kComCard);
  }
  s.cardMode = static_cast<int16_t>(mode);
  host.SetButtonVisible(Button::CardCancel, true);
  s.choiceState = ChoiceWaiting;
  ShowMessage(mode == CardDiscard ? "カードがいっぱいです\\捨てるカードをクリックしてください"
                                  : "使用するカードをクリックしてください");
  host.WaitUntil([this] { return s.choiceState != ChoiceWaiting; }, Wait::CardChoice);
  if (computer) {
    host.SetCardsEnabled(true);
    if (mode != CardDiscard) host.SetButtonEnabled(Button::CardCancel, true);
  }
  host.SetButtonVisible(Button::CardCancel, false);
  return s.choiceState;
}

// Steps 3 to 6 of a card click, shared by the mouse and the computer's timer.
static void PickCard(Game& g, int index) {
  GameState& s = g.s;
  const int chooser = s.chooser;
  PlayerState& hand = s.players[chooser];
  if (index < 0 || index >= hand.cardCount) return;
  const int item = hand.cards[index];
  if (!Game::Pickable(s.cardMode, item)) return;
  s.chosenItem = static_cast<int16_t>(item);
  if (s.cardMode == CardUseBattle) {
    s.battleCardSlot[chooser] = static_cast<int16_t>(index);
  } else {
    g.PlayEffectSound("card");
    g.RemoveCard(chooser, index);
    g.host.ShowHand(chooser);
  }
  s.messageSkip = 1;
  s.choiceState = ChoiceDone;
}

void Game::card_Click(int index) {
  if (s.choiceState != ChoiceWaiting) return;
  if (s.selectVisible) return;  // a question is open
  PickCard(*this, index);
}

bool Game::card_MouseMove(int index) const {
  // The row shows the hand last passed to ShowHand, which outside a choice
  // need not be the last chooser's. Works at any time, with the last cardMode.
  int shown = host.ShownHand();
  if (shown < 0 || shown > 1) shown = s.choiceState == ChoiceWaiting ? s.chooser : s.currentPlayer;
  const PlayerState& hand = s.players[shown];
  if (index < 0 || index >= hand.cardCount) return false;
  return Pickable(s.cardMode, hand.cards[index]);
}

void Game::cmd_CardCancel_Click() {
  // "やめる" is only shown while a card choice waits.
  if (s.choiceState != ChoiceWaiting || s.selectVisible) return;
  host.SetButtonVisible(Button::CardCancel, false);
  // A computer's pending click must not land after the choice has ended.
  host.StopTimer(Timer::ComCard);
  s.messageSkip = 1;
  s.choiceState = ChoiceCancelled;
}

void Game::tm_Com_Card_Timer() {
  host.StopTimer(Timer::ComCard);
  if (s.choiceState != ChoiceWaiting) return;
  PickCard(*this, s.comCardSlot);
}

int Game::AskQuestion(std::string_view first, std::string_view second, int comAnswer,
                      std::string_view question) {
  const bool computer = s.players[s.currentPlayer].controller == Computer;
  host.SetSelectCaptions(first, second);
  if (computer) {
    host.SetButtonEnabled(Button::Select0, false);
    host.SetButtonEnabled(Button::Select1, false);
    s.comSelectChoice = static_cast<int16_t>(comAnswer);
    host.StartTimer(Timer::ComSelect, timing::kComSelect);
  }
  host.SetButtonVisible(Button::Select0, true);
  host.SetButtonVisible(Button::Select1, true);
  s.selectVisible = true;
  s.choiceState = ChoiceWaiting;
  if (!question.empty()) ShowMessage(question);
  host.WaitUntil([this] { return s.choiceState != ChoiceWaiting; }, Wait::Question);
  host.SetButtonVisible(Button::Select0, false);
  host.SetButtonVisible(Button::Select1, false);
  s.selectVisible = false;
  if (computer) {
    host.SetButtonEnabled(Button::Select0, true);
    host.SetButtonEnabled(Button::Select1, true);
  }
  return s.choiceState;
}

void Game::cmd_Select_Click(int index) {
  if (!s.selectVisible || s.choiceState != ChoiceWaiting) return;
  host.SetButtonVisible(Button::Select0, false);
  host.SetButtonVisible(Button::Select1, false);
  s.selectVisible = false;
  s.choiceState = index == 0 ? ChoiceDone : ChoiceCancelled;
}

void Game::tm_Com_Select_Timer() {
  host.StopTimer(Timer::ComSelect);
  if (!s.selectVisible || s.choiceState != ChoiceWaiting) return;
  s.choiceState = s.comSelectChoice == 0 ? ChoiceDone : ChoiceCancelled;
}

}  // namespace perna
