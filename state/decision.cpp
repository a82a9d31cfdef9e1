// SPDX-License-Identifier: GPL-3.0-or-later
// A person's decisions as values, and the one entry that applies an answer
// only when the rules allow it.
#include "state/decision.h"

#include <algorithm>

#include "state/game.h"

namespace perna {

// Derives the open decision from the game state, lists the inputs a person may give to it, and
// routes a matching one to its handler. Decide goes through Pending, which goes through
// OpenDecision, and the list is rebuilt on each call. An input taken from an earlier list is
// therefore refused once it no longer equals a current option.
std::optional<Wait> Game::OpenDecision() const {
  // A box is modal: no choice or question is open beside it.
  if (s.box.kind == Box::TurnMenu) return Wait::TurnMenu;
  if (s.box.kind == Box::BattleCommandBox) return Wait::BattleCommandBox;
  if (s.choiceState == ChoiceWaiting) return s.questionOpen ? Wait::Question : Wait::CardChoice;
  return std::nullopt;
}

std::optional<PendingDecision> Game::Pending() const {
  const std::optional<Wait> open = OpenDecision();
  if (!open) return std::nullopt;
  const auto person = [this](int p) { return s.players[p].controller == Person; };
  // Player 0 is only a placeholder: each branch that offers an option first sets who is asked.
  PendingDecision d{*open, 0, {}};
  const auto offer = [this, &d](Input::Kind kind, int player, int value = 0, int mode = 0) {
    d.options.push_back(Input{kind, s.turnNumber, player, value, mode});
  };
  switch (*open) {
    case Wait::TurnMenu: {
      // The computer's menu has every button disabled.
      const int p = d.player = s.currentPlayer;
      const auto& on = s.box.enabled;
      // Buttons count from 1 but the enabled flags from 0, so MenuDice, 1, reads flag 0.
      if (on[MenuDice - 1]) offer(Input::Kind::Menu, p, MenuDice);
      if (on[MenuCard - 1]) offer(Input::Kind::Menu, p, MenuCard);
      if (on[MenuSave - 1]) offer(Input::Kind::Save, p);
      if (on[MenuSettings - 1]) {
        // The box's "OK" with nothing changed is no input.
        for (int sound = 0; sound <= 1; ++sound) {
          for (int speed = 1; speed <= kMessageSpeedCount; ++speed) {
            // Value carries the sound and mode the speed, the order Decide hands to
            // ChangeSettings. With sound 1 and speed 1, five of the six pairs are offered.
            if (sound != s.soundOn || speed != s.messageSpeed) {
              offer(Input::Kind::Settings, p, sound, speed);
            }
          }
        }
      }
      if (on[MenuQuit - 1]) offer(Input::Kind::Quit, p);
      break;
    }
    case Wait::BattleCommandBox: {
      // The participant asked in a battle comes from battleAsked, which need not be the current
      // player.
      const int p = d.player = s.battleAsked;
      for (int b = CommandAttack; b <= CommandCard; ++b) {
        if (s.box.enabled[b - 1]) offer(Input::Kind::Command, p, b);
      }
      break;
    }
    case Wait::CardChoice: {
      const int c = s.chooser;
      if (person(c)) {
        d.player = c;
        const PlayerState& hand = s.players[c];
        for (int i = 0; i < hand.cardCount; ++i) {
          // The value is the slot in the hand, not the item id. If slot 1 of three cannot be
          // picked, the options keep 0 and 2.
          if (Pickable(s.cardMode, hand.cards[i])) offer(Input::Kind::Card, c, i, s.cardMode);
        }
        // Offered whatever the hand holds, so a person with no pickable card still has an answer.
        offer(Input::Kind::Cancel, c, 0, s.cardMode);
      } else if (s.cardMode == CardDiscard && person(1 - c)) {
        // The person watching may refuse the computer's discard.
        d.player = 1 - c;
        offer(Input::Kind::Cancel, c, 0, s.cardMode);
      }
      break;
    }
    case Wait::Question:
      if (person(s.currentPlayer)) {
        d.player = s.currentPlayer;
        offer(Input::Kind::Answer, d.player, 0);
        offer(Input::Kind::Answer, d.player, 1);
      }
      break;
    case Wait::BattlePhase:
      break;
  }
  // An empty list means that no person decides, as when the computer faces a question or picks a
  // card to use.
  if (d.options.empty()) return std::nullopt;
  return d;
}

std::optional<PendingDecision> Game::PendingFor(Wait what) const {
  // With nothing open the empty optional equals no Wait, so this returns too.
  if (OpenDecision() != what) return std::nullopt;
  return Pending();
}

bool Game::Decide(const Input& in) {
  const std::optional<PendingDecision> d = Pending();
  if (!d || std::find(d->options.begin(), d->options.end(), in) == d->options.end()) return false;
  switch (in.kind) {
    case Input::Kind::Menu:
      OnTurnMenuChosen(in.value);
      break;
    case Input::Kind::Save:
      GameSaved();
      break;
    case Input::Kind::Settings:
      ChangeSettings(in.value, in.mode);
      break;
    case Input::Kind::Quit:
      // Quit has its own input kind but shares the menu's handler, so the button number is
      // supplied here.
      OnTurnMenuChosen(MenuQuit);
      break;
    case Input::Kind::Command:
      OnBattleCommandChosen(in.value);
      break;
    case Input::Kind::Card:
      OnCardClicked(in.value);
      break;
    case Input::Kind::Cancel:
      OnCardChoiceCancelled();
      break;
    case Input::Kind::Answer:
      OnAnswerChosen(in.value);
      break;
  }
  return true;
}

}  // namespace perna
