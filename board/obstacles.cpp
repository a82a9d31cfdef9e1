// SPDX-License-Identifier: GPL-3.0-or-later
// Obstacles (the fire wall, the chasm and the icicle): cleared by alchemy with the right material
// card, or walked around at the cost of one to five turns.
#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

struct ObstacleText {
  const char* describe;
  const char* regret[2];
  const char* question[2];
  const char* cleared;
};

// By n - EventFireWall; [0] character A, [1] character B.
constexpr ObstacleText kObstacles[3] = {
    {"燃え盛る炎が道をふさいでいます",
     {"ヴォル「水があれば火を消せるのになぁ」", "ミト「水があれば火を消せるんだけど・・」"},
     {"ヴォル「水を使えば練成で火を消せるぜ」\\水を使いますか？",
      "ミト「水を使えば練成で火を消せるよ」\\水を使いますか？"},
     "炎の壁は消え去りました"},
    {"地割れがあって前に進めません",
     {"ヴォル「岩か金属があれば橋を練成できるのになぁ」",
      "ミト「岩か金属があれば橋をかけられるけど・・」"},
     {"ヴォル「岩か金属で橋を練成できるぜ」\\岩か金属を使いますか？",
      "ミト「岩か金属で橋を練成できるよ」\\岩か金属を使いますか？"},
     "橋を架けて渡りました"},
    {"大きな氷柱が道をふさいでいます",
     {"ヴォル「火があれば氷を溶かせるのになぁ」", "ミト「火があれば氷を溶かせるんだけど・・」"},
     {"ヴォル「火を使えば練成で氷を溶かせるぜ」\\火を使いますか？",
      "ミト「火を使えば練成で氷を溶かせるよ」\\火を使いますか？"},
     "氷柱は消え去りました"},
};

}  // namespace

void Game::Obstacle(int n) {
  if (n < EventFireWall || n > EventIcicle) return;
  const int cp = s.currentPlayer;
  PlayerState& P = s.players[cp];
  const int who = P.character == 0 ? 0 : 1;
  const ObstacleText& text = kObstacles[n - EventFireWall];

  ShowEventPicture(n);
  if (n == EventFireWall) {
    RedrawPieces(1, PoseHurt, BubbleNone);
  } else {
    RedrawPieces(1, PoseStanding, BubbleDisappointment);
  }
  host.RefreshBoard();
  int slot = -1;
  if (n == EventFireWall) PlayEffectSound("s_ibent10");
  ShowMessage(text.describe);
  switch (n) {
    case EventFireWall:
      slot = FindCard(cp, Water);
      break;
    case EventChasm:
      slot = FindCard(cp, Rock);  // a rock is used before a metal
      if (slot == -1) slot = FindCard(cp, Metal);
      break;
    case EventIcicle:
      slot = FindCard(cp, Fire);
      break;
  }

  bool clear = false;
  if (slot == -1) {
    ShowMessage(text.regret[who]);
  } else {
    clear = AskQuestion("使う", "使わない", 0, text.question[who]) == ChoiceDone;
  }

  if (!clear) {
    PlayEffectSound("bad");
    host.RestoreView();
    RedrawPieces(1, PoseStanding, BubbleDisappointment);
    host.RefreshBoard();
    ShowMessage("回り道をする事にしました");
    P.condition = static_cast<int16_t>(CondDetourFire + (n - EventFireWall));
    P.conditionTurns = static_cast<int16_t>(R(4) + 1);
    return;
  }

  RemoveCard(cp, slot);
  host.ShowHand(cp);
  host.RestoreView();
  RedrawPieces(1, PoseReady, BubbleSettingOff);
  host.RefreshBoard();
  SleepNoEvents(timing::kAlchemyReady);
  RedrawPieces(1, PoseReady, BubbleRestore);
  host.RestoreView();
  RedrawPieces(1, PoseAlchemy1, BubbleNone);
  host.RefreshBoard();
  SleepNoEvents(timing::kAlchemyStage1);
  if (who == 0) PlayEffectSound("alchemy1");
  RedrawPieces(1, PoseAlchemy2, BubbleNone);
  host.RefreshBoard();
  SleepNoEvents(timing::kAlchemyStage2);
  PlayEffectSound("alchemy2");
  RedrawPieces(1, PoseAlchemy3, BubbleNone);
  host.RefreshBoard();
  SleepNoEvents(timing::kAlchemyStage3);
  ShowEventPicture(kNoEventPicture);
  host.RestoreView();
  RedrawPieces(1, PoseStanding, BubbleJoy);
  host.RefreshBoard();
  PlayEffectSound("good");
  ShowMessage(text.cleared);
}

}  // namespace perna
