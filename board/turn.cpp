// SPDX-License-Identifier: GPL-3.0-or-later
// The turn controller: one game turn after another, from the first to the goal.
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/timing.h"

namespace perna {

Task<> Game::GameStart() {
  DrawBackground(s.currentPlayer);
  ShowStatus(s.currentPlayer);
  host.ShowMainScreen();
  host.SetBusyCursor(false);
  if (s.tutorialOn == 1) {
    co_await ShowMessage(T("二人は錬金術の特別な材料『蒼い鈴蘭』を探しに無人島にやってきました"));
    co_await ShowMessage(T("ミト「資料によると洞窟の奥に『蒼い鈴蘭』が咲いてるらしいよ」"));
    co_await ShowMessage(
        T("ヴォル「そーだ！修行がてら勝負しないか？\\どっちが先に『蒼い鈴蘭』を見つけるか」"));
    co_await ShowMessage(T("ミト「うん、いいね！やろう！」"));
  }
  co_await NextTurn();
}

void Game::MarkTurnStart(std::function<Task<>(Game&)> step) {
  if (!keepTurnStart) return;
  turnStart_ = TurnStart{s, rng.Clone(), Carry(), std::move(step), {}, {}};
}

Task<> Game::OnNextTurnTimer() {
  host.StopTimer(Timer::NextTurn);
  co_await NextTurn();
}

void Game::OnBackToTitle() {
  // Clearing gameOver makes a second click do nothing.
  if (!s.gameOver) return;
  s.gameOver = false;
  host.SetButtonVisible(Button::BackToTitle, false);
  host.ReturnToTitle();
}

Task<> Game::LostTurn(int p) {
  PlayerState& P = s.players[p];
  if (P.condition == CondAsleep) {
    RedrawPieces(PoseResting, BubbleSleepOrDelight);
    host.RefreshBoard();
    if (P.character == 0) {
      ShowEventPicture(EventFlower);
      co_await ShowMessage(T("ヴォルは眠っています"));
    } else {
      ShowEventPicture(EventCat);
      co_await ShowMessage(T("ミトは猫に夢中です"));
    }
    ShowEventPicture(kNoEventPicture);
  } else {
    // The obstacle walked around, in the order of the detour conditions.
    ShowEventPicture(EventFireWall + (P.condition - CondDetourFire));
    RedrawPieces(PoseStanding, BubbleDisappointment);
    host.RefreshBoard();
    // Named, not a temporary of a conditional inside co_await: GCC 12
    // destroys such a temporary twice.
    const Text detour =
        P.character == 0 ? T("ヴォルは回り道をしています") : T("ミトは回り道をしています");
    co_await ShowMessage(detour);
    ShowEventPicture(kNoEventPicture);
  }
  --P.conditionTurns;
  if (P.conditionTurns == 0) P.condition = CondNone;
}

Task<> Game::ApplyBoardCard(int p) {
  PlayerState& P = s.players[p];
  const int item = s.chosenItem;
  if (item == Acorn || item == Apple) {
    int heal = P.maxHp - P.hp;
    if (item == Acorn && P.maxHp / 5 < heal) heal = P.maxHp / 5;
    AddStat(p, StatHp, heal);
    ShowStatus(p);
    // Named, not a temporary of a conditional inside co_await: GCC 12
    // destroys such a temporary twice.
    const Text healed = item == Acorn ? F("HPが%d回復しました", heal) : T("HPが全回復しました");
    co_await ShowMessage(healed);
    s.battlePending[p] = 0;
    co_return;
  }
  s.stepsToMove = static_cast<int16_t>(item - 5);
  co_await ShowMessage(F("%dマス進みます", s.stepsToMove));
  co_await MovePiece();
  co_await ResolveCell();
}

Task<> Game::PlayingTurn(int p) {
  PlayerState& P = s.players[p];
  // Not for (;;): GCC 12 miscompiles a coroutine whose endless loop awaits
  // in a condition.
  for (bool menu = true; menu;) {
    RedrawPieces(PoseStanding, BubbleUrge);
    host.RefreshBoard();
    co_await ShowMessage(F("%sの番です", CharacterName(P.character)));
    co_await OpenTurnMenu(P.cardCount != 0,
                          s.battleCarriedOver[0] != 1 && s.battleCarriedOver[1] != 1);
    RedrawPieces(PoseStanding, BubbleRestore);
    host.RefreshBoard();
    if (s.menuChoice == MenuDice) break;
    // Card: a cancel brings the menu back.
    const int card = co_await OpenCardChoice(p, CardUseBoard);
    if (card == ChoiceCancelled) continue;
    co_await ApplyBoardCard(p);
    co_return;
  }
  if (P.condition == CondSwamp) {
    s.stepsToMove = 1;
    --P.conditionTurns;
    if (P.conditionTurns == 0) P.condition = CondNone;
  } else {
    co_await RollDice();
  }
  co_await MovePiece();
  co_await ResolveCell();
}

Task<> Game::NextTurn() {
  if (keepTurnStart) MarkTurnStart([](Game& g) { return g.NextTurn(); });
  const int p = s.currentPlayer;
  DrawBackground(p);
  ShowStatus(p);
  PlayEffectSound("info");
  if (s.battleCarriedOver[p] != 1) {
    const int cond = s.players[p].condition;
    if (cond >= CondAsleep && cond <= CondDetourIce) {
      co_await LostTurn(p);
    } else {
      co_await PlayingTurn(p);
    }
    ShowStatus(s.currentPlayer);
  }
  co_await PassTurn();
}

Task<> Game::PassTurn() {
  if (s.turnNumber < kTurnCeiling) ++s.turnNumber;
  s.currentPlayer = s.currentPlayer == 1 ? 0 : 1;
  // True once both have gone: with firstPlayer 0, the change from 0 to 1 skips the battles and the
  // change from 1 to 0 holds them.
  if (s.currentPlayer == s.firstPlayer) co_await BattlePhase();
  co_await EndTurn();
}

// Not a coroutine: most turns end with the next one's timer.
Task<> Game::EndTurn() {
  if (onCheckpoint) onCheckpoint("turn");
  if (onTurnEnded) onTurnEnded(s.turnNumber, TurnDigest(s, rng.draws(), inputChain_));
  for (int c = 0; c < 2; ++c) {
    if (s.CellAt(s.players[c].position) == CellGoal) return AtGoal(c);
  }
  StartTimer(Timer::NextTurn, timing::kNextTurn);
  return {};
}

Task<> Game::AtGoal(int c) {
  const PlayerState& W = s.players[c];
  if (s.players[0].position == s.players[1].position) {
    co_await ShowMessage(T("同時にゴールしました"));
    co_await ShowMessage(
        T("ミト「引き分けだね」\\ヴォル「目的の『蒼い鈴蘭』は見つけたし、まぁいっか」"));
  } else {
    if (W.controller != Person) {
      PlayEffectSound("info");
      // The last battle may still be on the board view: show who won.
      ShowWinnerAtGoal(c);
    } else {
      PlayEffectSound("good");
      host.ShowEnding(W.character);
      host.RefreshBoard();
    }
    co_await ShowMessage(F("%sがゴールしました", CharacterName(W.character)));
    const Text cheer = W.character == 0 ? T("ヴォル「『蒼い鈴蘭』を見つけたぜ！やりぃ！」")
                                        : T("ミト「これが『蒼い鈴蘭』かぁ！やったね！」");
    co_await ShowMessage(cheer);
  }
  s.gameOver = true;
  host.SetButtonVisible(Button::BackToTitle, true);
}

}  // namespace perna
