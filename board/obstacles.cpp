// SPDX-License-Identifier: GPL-3.0-or-later
// Obstacles (the fire wall, the chasm and the icicle): cleared by alchemy with the right material
// card, or walked around at the cost of one to five turns.
#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

// Plays one obstacle for the current player, from the picture to its outcome. Obstacle looks for a
// fitting card and asks whether to use it; ClearObstacle then spends the card, or TakeDetour sets
// a condition that costs turns. The event ids, kObstacles and the detour conditions must keep the
// same consecutive order, because offsets from EventFireWall lead from one to the other.
struct ObstacleText {
  text::Literal describe;
  text::Literal regret[2];
  text::Literal question[2];
  text::Literal cleared;
};

// By n - EventFireWall; [0] character A, [1] character B.
constexpr ObstacleText kObstacles[3] = {
    {N_("燃え盛る炎が道をふさいでいます"),
     {N_("ヴォル「水があれば火を消せるのになぁ」"), N_("ミト「水があれば火を消せるんだけど・・」")},
     {N_("ヴォル「水を使えば練成で火を消せるぜ」\\水を使いますか？"),
      N_("ミト「水を使えば練成で火を消せるよ」\\水を使いますか？")},
     N_("炎の壁は消え去りました")},
    {N_("地割れがあって前に進めません"),
     {N_("ヴォル「岩か金属があれば橋を練成できるのになぁ」"),
      N_("ミト「岩か金属があれば橋をかけられるけど・・」")},
     {N_("ヴォル「岩か金属で橋を練成できるぜ」\\岩か金属を使いますか？"),
      N_("ミト「岩か金属で橋を練成できるよ」\\岩か金属を使いますか？")},
     N_("橋を架けて渡りました")},
    {N_("大きな氷柱が道をふさいでいます"),
     {N_("ヴォル「火があれば氷を溶かせるのになぁ」"),
      N_("ミト「火があれば氷を溶かせるんだけど・・」")},
     {N_("ヴォル「火を使えば練成で氷を溶かせるぜ」\\火を使いますか？"),
      N_("ミト「火を使えば練成で氷を溶かせるよ」\\火を使いますか？")},
     N_("氷柱は消え去りました")},
};

// The hand slot of the card that clears obstacle n, or -1.
int MaterialFor(const Game& g, int player, int n) {
  switch (n) {
    case EventFireWall:
      return g.FindCard(player, Water);
    case EventChasm: {
      const int rock = g.FindCard(player, Rock);  // a rock is used before a metal
      return rock != -1 ? rock : g.FindCard(player, Metal);
    }
    case EventIcicle:
      return g.FindCard(player, Fire);
  }
  return -1;
}

}  // namespace

Task<> Game::Obstacle(int n) {
  // Keeps the index into kObstacles within 0 to 2.
  if (n < EventFireWall || n > EventIcicle) co_return;
  const int cp = s.currentPlayer;
  const int who = s.players[cp].character == 0 ? 0 : 1;
  const ObstacleText& text = kObstacles[n - EventFireWall];

  ShowEventPicture(n);
  if (n == EventFireWall) {
    RedrawPieces(PoseHurt, BubbleNone);
  } else {
    RedrawPieces(PoseStanding, BubbleDisappointment);
  }
  host.RefreshBoard();
  if (n == EventFireWall) PlayEffectSound("s_ibent10");
  co_await ShowMessage(T(text.describe));
  // Without a fitting card no question is asked, and the detour follows the regret line.
  const int slot = MaterialFor(*this, cp, n);
  bool clear = false;
  if (slot == -1) {
    co_await ShowMessage(T(text.regret[who]));
  } else {
    const int answer =
        co_await AskQuestion(T("使う"), T("使わない"), 0, T(text.question[who]));
    // Any answer but ChoiceDone leads to the detour and leaves the card in the hand.
    clear = answer == ChoiceDone;
  }
  if (clear) {
    co_await ClearObstacle(slot, T(text.cleared));
  } else {
    co_await TakeDetour(n);
  }
}

Task<> Game::TakeDetour(int n) {
  PlayerState& P = s.players[s.currentPlayer];
  PlayEffectSound("bad");
  host.RestoreView();
  RedrawPieces(PoseStanding, BubbleDisappointment);
  host.RefreshBoard();
  co_await ShowMessage(T("回り道をする事にしました"));
  // The chasm is one past the fire wall, so it gives CondDetourFire + 1. LostTurn reverses this
  // sum to find the picture to show.
  P.condition = static_cast<int16_t>(CondDetourFire + (n - EventFireWall));
  // R(4) + 1 is 1 to 5, and LostTurn takes one off for each turn lost.
  P.conditionTurns = static_cast<int16_t>(R(4) + 1);
}

// Spends the card before the animation and leaves the player's condition alone, so no turn is
// lost. Each stage is redrawn and refreshed before its pause, or the pause would hold the former
// pose.
Task<> Game::ClearObstacle(int slot, const Text& cleared) {
  const int cp = s.currentPlayer;
  RemoveCard(cp, slot);
  ShowHand(cp);
  host.RestoreView();
  RedrawPieces(PoseReady, BubbleSettingOff);
  host.RefreshBoard();
  co_await SleepNoEvents(timing::kAlchemyReady);
  RedrawPieces(PoseReady, BubbleRestore);
  host.RestoreView();
  RedrawPieces(PoseAlchemy1, BubbleNone);
  host.RefreshBoard();
  co_await SleepNoEvents(timing::kAlchemyStage1);
  if (s.players[cp].character == 0) PlayEffectSound("alchemy1");
  RedrawPieces(PoseAlchemy2, BubbleNone);
  host.RefreshBoard();
  co_await SleepNoEvents(timing::kAlchemyStage2);
  PlayEffectSound("alchemy2");
  RedrawPieces(PoseAlchemy3, BubbleNone);
  host.RefreshBoard();
  co_await SleepNoEvents(timing::kAlchemyStage3);
  // The obstacle stays in view through all three alchemy stages and goes only now, just before the
  // joyful pose.
  ShowEventPicture(kNoEventPicture);
  host.RestoreView();
  RedrawPieces(PoseStanding, BubbleJoy);
  host.RefreshBoard();
  PlayEffectSound("good");
  co_await ShowMessage(cleared);
}

}  // namespace perna
