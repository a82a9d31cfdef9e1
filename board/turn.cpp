// SPDX-License-Identifier: GPL-3.0-or-later
// The turn controller: one game turn after another, from the first to the goal.
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/timing.h"

namespace perna {

void Game::GameStart() {
  DrawBackground(s.currentPlayer);
  ShowStatus(s.currentPlayer);
  host.ShowMainScreen();
  host.SetBusyCursor(false);
  if (s.tutorialOn == 1) {
    ShowMessage("二人は錬金術の特別な材料『蒼い鈴蘭』を探しに無人島にやってきました");
    ShowMessage("ミト「資料によると洞窟の奥に『蒼い鈴蘭』が咲いてるらしいよ」");
    ShowMessage("ヴォル「そーだ！修行がてら勝負しないか？\\どっちが先に『蒼い鈴蘭』を見つけるか」");
    ShowMessage("ミト「うん、いいね！やろう！」");
  }
  NextTurn();
}

void Game::OnNextTurnTimer() {
  host.StopTimer(Timer::NextTurn);
  NextTurn();
}

void Game::OnBackToTitle() {
  if (!s.gameOver) return;
  s.gameOver = false;
  host.SetButtonVisible(Button::BackToTitle, false);
  host.ReturnToTitle();
}

void Game::LostTurn(int p) {
  PlayerState& P = s.players[p];
  if (P.condition == CondAsleep) {
    RedrawPieces(PoseResting, BubbleSleepOrDelight);
    host.RefreshBoard();
    if (P.character == 0) {
      ShowEventPicture(EventFlower);
      ShowMessage("ヴォルは眠っています");
    } else {
      ShowEventPicture(EventCat);
      ShowMessage("ミトは猫に夢中です");
    }
    ShowEventPicture(kNoEventPicture);
  } else {
    // The obstacle walked around, in the order of the detour conditions.
    ShowEventPicture(EventFireWall + (P.condition - CondDetourFire));
    RedrawPieces(PoseStanding, BubbleDisappointment);
    host.RefreshBoard();
    ShowMessage(P.character == 0 ? "ヴォルは回り道をしています" : "ミトは回り道をしています");
    ShowEventPicture(kNoEventPicture);
  }
  --P.conditionTurns;
  if (P.conditionTurns == 0) P.condition = CondNone;
}

void Game::ApplyBoardCard(int p) {
  PlayerState& P = s.players[p];
  const int item = s.chosenItem;
  if (item == Acorn || item == Apple) {
    int heal = P.maxHp - P.hp;
    if (item == Acorn && P.maxHp / 5 < heal) heal = P.maxHp / 5;
    AddStat(p, StatHp, heal);
    ShowStatus(p);
    ShowMessage(item == Acorn ? "HPが" + std::to_string(heal) + "回復しました"
                              : std::string("HPが全回復しました"));
    s.battlePending[p] = 0;
    return;
  }
  s.stepsToMove = static_cast<int16_t>(item - 5);
  ShowMessage(std::to_string(s.stepsToMove) + "マス進みます");
  MovePiece();
  ResolveCell();
}

void Game::PlayingTurn(int p) {
  PlayerState& P = s.players[p];
  for (;;) {
    RedrawPieces(PoseStanding, BubbleUrge);
    host.RefreshBoard();
    ShowMessage(s.characterNames[P.character] + "の番です");
    OpenTurnMenu(P.cardCount != 0, s.battleCarriedOver[0] != 1 && s.battleCarriedOver[1] != 1);
    RedrawPieces(PoseStanding, BubbleRestore);
    host.RefreshBoard();
    if (s.menuChoice == MenuDice) break;
    // Card: a cancel brings the menu back.
    if (OpenCardChoice(p, CardUseBoard) == ChoiceCancelled) continue;
    ApplyBoardCard(p);
    return;
  }
  if (P.condition == CondSwamp) {
    s.stepsToMove = 1;
    --P.conditionTurns;
    if (P.conditionTurns == 0) P.condition = CondNone;
  } else {
    RollDice();
  }
  MovePiece();
  ResolveCell();
}

void Game::NextTurn() {
  const int p = s.currentPlayer;
  DrawBackground(p);
  ShowStatus(p);
  PlayEffectSound("info");
  if (s.battleCarriedOver[p] != 1) {
    const int cond = s.players[p].condition;
    if (cond >= CondAsleep && cond <= CondDetourIce) {
      LostTurn(p);
    } else {
      PlayingTurn(p);
    }
    ShowStatus(s.currentPlayer);
  }
  PassTurn();
}

void Game::PassTurn() {
  if (s.turnNumber < kTurnCeiling) ++s.turnNumber;
  s.currentPlayer = s.currentPlayer == 1 ? 0 : 1;
  if (s.currentPlayer == s.firstPlayer) BattlePhase();
  EndTurn();
}

void Game::EndTurn() {
  if (onCheckpoint) onCheckpoint("turn");
  if (onTurnEnded) onTurnEnded(s.turnNumber, TurnDigest(s, rng.draws(), inputChain_));
  if (WinnerCheck()) return;
  StartTimer(Timer::NextTurn, timing::kNextTurn);
}

bool Game::WinnerCheck() {
  for (int c = 0; c < 2; ++c) {
    const PlayerState& W = s.players[c];
    if (s.CellAt(W.position) != CellGoal) continue;
    if (s.players[0].position == s.players[1].position) {
      ShowMessage("同時にゴールしました");
      ShowMessage("ミト「引き分けだね」\\ヴォル「目的の『蒼い鈴蘭』は見つけたし、まぁいっか」");
    } else {
      if (W.controller != Person) {
        PlayEffectSound("info");
      } else {
        PlayEffectSound("good");
        host.ShowEnding(W.character);
        host.RefreshBoard();
      }
      ShowMessage(s.characterNames[W.character] + "がゴールしました");
      ShowMessage(W.character == 0 ? "ヴォル「『蒼い鈴蘭』を見つけたぜ！やりぃ！」"
                                   : "ミト「これが『蒼い鈴蘭』かぁ！やったね！」");
    }
    s.gameOver = true;
    host.SetButtonVisible(Button::BackToTitle, true);
    return true;
  }
  return false;
}

}  // namespace perna
