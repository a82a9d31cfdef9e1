// SPDX-License-Identifier: GPL-3.0-or-later
// The turn menu: dice, card, save, settings, quit.
#include "state/game.h"
#include "state/timing.h"

namespace perna {

// Runs the turn menu and leaves the result in s.menuChoice, which PlayingTurn reads once
// OpenTurnMenu is done. A person's click arrives through OnTurnMenuChosen; for a computer player a
// timer leads to OnComputerMenuTimer, which asks the player's mind and falls back on
// ComputerMenuChoice. Accept chains and records inputs, while AskMind records the minds' answers.
Task<> Game::OpenTurnMenu(bool cardEnabled, bool saveEnabled) {
  s.box.kind = Box::TurnMenu;
  s.box.enabled = {true, cardEnabled, saveEnabled, true, true};
  if (s.players[s.currentPlayer].controller == Computer) {
    // With every button off, OnTurnMenuChosen turns clicks away during a computer's turn.
    s.box.enabled = {};
    StartTimer(Timer::ComputerMenu, timing::kComputerBox);
    if (ComputerMind* mind = minds[s.currentPlayer]) mind->Foresee(*this, Decision::TurnMenu);
  }
  if (onCheckpoint) onCheckpoint("menu");
  co_await host.RunBox(s.box, Pieces());
}

void Game::OnTurnMenuChosen(int button) {
  if (s.box.kind != Box::TurnMenu || button < 1 || button > 5 || !s.box.enabled[button - 1]) {
    return;
  }
  switch (button) {
    case MenuDice:
    case MenuCard:
      Accept(Input::Kind::Menu, s.currentPlayer, button);
      s.menuChoice = static_cast<int16_t>(button);
      host.StopTimer(Timer::ComputerMenu);
      s.box.kind = Box::None;
      host.CloseBox(Box::TurnMenu);
      break;
    // Save and settings leave the box open, so the player still has to choose dice or card.
    case MenuSave:
      host.OpenSaveScreen();
      break;
    case MenuSettings:
      host.OpenSettings();
      break;
    case MenuQuit:
      Accept(Input::Kind::Quit, s.currentPlayer);
      host.Quit();
      break;
  }
}

void Game::ChangeSettings(int soundOn, int messageSpeed) {
  if (soundOn == s.soundOn && messageSpeed == s.messageSpeed) return;
  s.soundOn = static_cast<int16_t>(soundOn);
  s.messageSpeed = static_cast<int16_t>(messageSpeed);
  Accept(Input::Kind::Settings, s.currentPlayer, soundOn, messageSpeed);
}

void Game::GameSaved() {
  Accept(Input::Kind::Save, s.currentPlayer);
  PlayEffectSound("info");
}

void Game::Accept(Input::Kind kind, int player, int value, int mode) {
  const Input in{kind, s.turnNumber, player, value, mode};
  // Each link builds on the one before, so the order of inputs counts; EndTurn puts the chain in
  // its digest.
  inputChain_ = ChainInput(inputChain_, in);
  if (turnStart_) turnStart_->inputs.push_back(in);
  if (onInput) onInput(in);
}

bool Game::AskMind(int p, Decision kind) {
  ComputerMind* mind = minds[p];
  if (!mind) return false;
  bool took = false;
  switch (kind) {
    case Decision::TurnMenu:
      took = mind->ChooseTurnMenu(*this);
      break;
    case Decision::BattleCommand:
      took = mind->ChooseBattleCommand(*this);
      break;
    case Decision::Discard:
      took = mind->ChooseDiscard(*this);
      break;
    case Decision::Answer:
      took = mind->ChooseAnswer(*this);
      break;
  }
  // A refusal is recorded too, with took false.
  if (turnStart_) {
    turnStart_->mindCalls.push_back(
        {p, kind, took, s.menuChoice, s.computerCardSlot, s.computerAnswer});
  }
  return took;
}

void Game::ComputerMenuChoice() {
  const int p = s.currentPlayer;
  const PlayerState& P = s.players[p];
  // Whole-number halves: with a maximum of 45, healing starts at 21, not 22.
  if (P.hp < P.maxHp / 2) {
    int slot = FindCard(p, Acorn);
    if (slot == -1) slot = FindCard(p, Apple);
    if (slot != -1) {
      s.computerCardSlot = static_cast<int16_t>(slot);
      s.menuChoice = MenuCard;
    } else {
      s.menuChoice = MenuDice;
    }
    return;
  }
  // A swamp turn without a card moves one cell, but a move card goes its full distance. The
  // smallest is tried first, unless the next cell is worth landing on.
  if (P.condition == CondSwamp) {
    const int ahead = s.CellAt(P.position + 1);
    if (ahead != CellItem && ahead != CellStatUp) {
      for (int id = Move2; id <= Move6; ++id) {
        const int slot = FindCard(p, id);
        if (slot != -1) {
          s.computerCardSlot = static_cast<int16_t>(slot);
          s.menuChoice = MenuCard;
          return;
        }
      }
    }
  }
  s.menuChoice = MenuDice;
}

void Game::OnComputerMenuTimer() {
  host.StopTimer(Timer::ComputerMenu);
  // The box may have gone before the timer came due.
  if (s.box.kind != Box::TurnMenu) return;
  if (!AskMind(s.currentPlayer, Decision::TurnMenu)) ComputerMenuChoice();
  s.box.kind = Box::None;
  host.CloseBox(Box::TurnMenu);
}

}  // namespace perna
