// SPDX-License-Identifier: GPL-3.0-or-later
// Field events: the small scenes that may happen on an empty cell.
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/geometry.h"
#include "state/timing.h"

namespace perna {
namespace {

bool OnCoast(const std::string& background) {
  return background == "back1" || background == "back1b";
}

}  // namespace

void Game::ChooseFieldEvent() {
  const PlayerState& P = s.players[s.currentPlayer];
  if (P.position % 10 == 9) return;
  const bool a = P.character == 0;
  const bool cave = s.currentBackground == "back4";
  const bool coast = OnCoast(s.currentBackground);
  // A draw that names an event this player cannot meet here is drawn again.
  for (;;) {
    const int r = R(19) + 1;
    bool ok = false;
    switch (r) {
      case EventHotSpring:
      case EventSwamp:
      case EventWhiteMonkey:
        ok = true;
        break;
      case EventMushroom:
      case EventFlower:
        ok = a;
        break;
      case EventCat:
        ok = !a;
        break;
      case EventBigBird:
        ok = !cave && a;
        break;
      case EventRabbit:
        ok = !cave && !a;
        break;
      case EventShiningSpring:
        ok = !coast && P.cardCount < kHandSize;
        break;
      case EventFireWall:
      case EventChasm:
      case EventIcicle:
      case EventSquirrel:
        ok = !coast;
        break;
      default:
        return;  // 14..20: nothing happens
    }
    if (ok) {
      FieldEvent(r);
      return;
    }
  }
}

void Game::ShowEventPicture(int n) {
  host.HideEventPicture();
  if (n == kNoEventPicture) return;
  const Size size = host.LoadEventPicture(n);
  const PlayerState& P = s.players[s.currentPlayer];
  const int c = geometry::CellLeft(P.position);
  const bool obstacle = n >= EventFireWall && n <= EventIcicle;
  int x = c - size.w;
  int y = 0;
  if (P.character == 0) {
    if (n == EventBigBird) {
      x = c + 44;
      y = 40;
    } else if (n == kBigBirdFlyingPicture) {
      x = c;
      y = 0;
    } else {
      y = obstacle ? geometry::PieceFoot(0) - size.h : geometry::PieceFoot(0) + 5;
    }
  } else {
    y = obstacle ? geometry::PieceFoot(1) - size.h : geometry::PieceFoot(1) + 5;
  }
  host.ShowEventPictureAt(x, y);
}

void Game::ShowFoundCardFor(int item) {
  const PlayerState& P = s.players[s.currentPlayer];
  host.ShowFoundCard(item, geometry::FoundCardLeft(P.position),
                     geometry::FoundCardTop(P.character));
}

void Game::TakeItem(int item) {
  const int cp = s.currentPlayer;
  host.HideFoundCard();
  AddCard(cp, item);
  host.ShowHand(cp);
  ShowMessage(ItemName(item) + "を手に入れました");
}

void Game::FieldEvent(int n) {
  if (n < 1 || n > kFieldEventCount) return;
  fieldEvent = n;
  const int cp = s.currentPlayer;
  PlayerState& P = s.players[cp];
  const bool a = P.character == 0;
  ++counters.events[a ? 0 : 1][n - 1];
  auto showPose = [this](int pose, int bubble) {
    RedrawPieces(1, pose, bubble);
    host.RefreshBoard();
  };
  auto hpChange = [&](int delta) {
    AddStat(cp, StatHp, delta);
    host.ShowStatus(cp);
  };

  switch (n) {
    case EventHotSpring:
      ShowEventPicture(EventHotSpring);
      ShowMessage("温泉が湧いています");
      if (!a) {
        PlayEffectSound("bad");
        showPose(PoseHurt, BubblePain);
        const int loss = P.hp / 10;
        hpChange(-loss);
        ShowMessage("ミト「うわー！錆びる、錆びるー！」\\HPが" + std::to_string(loss) +
                    "減りました");
      } else {
        PlayEffectSound("good");
        showPose(PoseStanding, BubbleJoy);
        hpChange(P.maxHp - P.hp);
        ShowMessage("ヴォル「せっかくだから入っていこうっと」\\HPが全回復しました");
      }
      break;

    case EventMushroom: {
      ShowEventPicture(EventMushroom);
      ShowMessage("怪しい色のキノコが生えています");
      showPose(PoseStanding, BubbleJoy);
      ShowMessage("ヴォル「うまそーなキノコ！いただきまーす」");
      if (R(9) + 1 < 7) {
        PlayEffectSound("bad");
        RedrawPieces(1, PoseStanding, BubbleRestore);
        showPose(PoseHurt, BubblePain);
        const int loss = P.hp / 20;
        hpChange(-loss);
        ShowMessage("ヴォル「イタタ！舌がヒリヒリするー」\\HPが" + std::to_string(loss) +
                    "減りました");
      } else {
        PlayEffectSound("good");
        int gain = P.hp / 2;
        if (gain > P.maxHp - P.hp) gain = P.maxHp - P.hp;
        hpChange(gain);
        ShowMessage("ヴォル「もぐもぐ・・うん、うまい！」\\HPが" + std::to_string(gain) +
                    "回復しました");
      }
      break;
    }

    case EventCat:
      ShowEventPicture(EventCat);
      showPose(PoseResting, BubbleSleepOrDelight);
      ShowMessage("ミト「わぁ！可愛い～」\\ミトは猫に夢中です");
      P.condition = CondAsleep;
      P.conditionTurns = 1;
      break;

    case EventFlower:
      ShowEventPicture(EventFlower);
      ShowMessage("ヴォル「キレイな花だな！・・・あれ？眠くなってきた・・」");
      showPose(PoseResting, BubbleSleepOrDelight);
      ShowMessage("ヴォルは眠り込んでしまいました");
      P.condition = CondAsleep;
      P.conditionTurns = 1;
      break;

    case EventSwamp:
      PlayEffectSound("bad");
      ShowEventPicture(EventSwamp);
      showPose(PoseHurt, BubblePain);
      ShowMessage("泥沼にはまってしまいました\\しばらくの間1ずつしか進めません");
      P.condition = CondSwamp;
      P.conditionTurns = static_cast<int16_t>(R(2) + 1);
      break;

    case EventWhiteMonkey: {
      ShowEventPicture(EventWhiteMonkey);
      ShowMessage(a ? "ヴォル「おっ、ピコットみたいなサルだ」"
                    : "ミト「真っ白なおサルさんだ！可愛いな～」");
      const int r = R(9) + 1;
      const int m = P.cardCount;
      if (r < 4 && m > 0) {
        PlayEffectSound("e_attack");
        showPose(PoseHurt, BubblePain);
        // The first card of a hand of two or more is never taken.
        const int slot = m >= 2 ? R(m - 2) + 1 : 0;
        const int item = P.cards[slot];
        RemoveCard(cp, slot);
        host.ShowHand(cp);
        ShowMessage(ItemName(item) + "を盗まれました");
      } else if ((r < 7 && m < kHandSize) || m == 0) {
        ShowFoundCardFor(Apple);
        showPose(PoseStanding, BubbleJoy);
        ShowMessage("サルが" + ItemName(Apple) + "をくれました");
        PlayEffectSound("good");
        TakeItem(Apple);
      }
      break;
    }

    case EventBigBird:
      PlayEffectSound("s_ibent7");
      ShowEventPicture(EventBigBird);
      ShowMessage("ヴォル「ん？」");
      host.RestoreView();
      RedrawPieces(1, PoseNone, BubbleNone);
      ShowEventPicture(kBigBirdFlyingPicture);
      host.RefreshBoard();
      PlayEffectSound("s_ibent7");
      ShowMessage("ヴォル「わー！」");
      ShowEventPicture(kNoEventPicture);
      SleepNoEvents(timing::kJumpPause);
      // The cells passed and reached have no effect.
      P.position = static_cast<int16_t>(P.position + R(9) + 1);
      DrawBackground(cp);
      showPose(PoseStanding, BubbleNone);
      ShowMessage(
          "ヴォル「デカい鳥だったなぁ・・\\俺が小さいんじゃなくて、あの鳥がデカかったんだよな、うん"
          "」");
      break;

    case EventRabbit:
      ShowEventPicture(EventRabbit);
      ShowMessage("ミト「ウサギだ！僕についてこいって言ってるみたい」");
      ShowEventPicture(kNoEventPicture);
      host.RestoreView();
      RedrawPieces(1, PoseNone, BubbleNone);
      SleepNoEvents(timing::kJumpPause);
      P.position = static_cast<int16_t>(P.position + R(9) + 1);
      DrawBackground(cp);
      showPose(PoseStanding, BubbleNone);
      ShowMessage("ミト「近道できたみたいだ」");
      break;

    case EventShiningSpring: {
      ShowEventPicture(EventShiningSpring);
      ShowMessage("小さな泉の底で何かが光っています");
      if (AskQuestion("手を入れる", "やめておく", R(1)) == ChoiceCancelled) {
        ShowMessage(a ? "ヴォル「君子危うきに近寄らずって言うしな」"
                      : "ミト「怪しいね・・やめとこう」");
        break;
      }
      if (R(9) + 1 < 3) {
        showPose(PoseHurt, BubblePain);
        const int loss = P.hp / 10;
        hpChange(-loss);
        PlayEffectSound("bad");
        ShowMessage(
            std::string(a ? "ヴォル「ん？手が抜けない！」" : "ミト「あれ？手が抜けない！」") +
            "\\HPが" + std::to_string(loss) + "減りました");
      } else {
        const int item = R(13);
        ShowFoundCardFor(item);
        showPose(PoseStanding, BubbleJoy);
        SleepNoEvents(timing::kSpringItemPause);
        PlayEffectSound("good");
        TakeItem(item);
      }
      break;
    }

    case EventFireWall:
    case EventChasm:
    case EventIcicle:
      Obstacle(n);
      break;

    case EventSquirrel: {
      ShowEventPicture(EventSquirrel);
      ShowMessage(a ? "ヴォル「おっ！リスがいるぜ」" : "ミト「わー！リスだぁ」");
      const int slot = FindCard(cp, Acorn);
      if (slot == -1) {
        ShowMessage(a ? "ヴォル「しいの実持ってたらやるんだけどな」"
                      : "ミト「しいの実持ってたらあげるんだけど・・」");
        break;
      }
      if (AskQuestion("しいの実をあげる", "やめておく", a ? 1 : 0) == ChoiceCancelled) {
        ShowMessage(a ? "ヴォル「エサは自分で探せよ」" : "ミト「頑張って餌を探してね」");
        break;
      }
      RemoveCard(cp, slot);
      host.ShowHand(cp);
      ShowMessage("リスに しいの実をあげました");
      if (R(9) + 1 >= 8) break;
      ShowEventPicture(kNoEventPicture);
      showPose(PoseHurt, BubblePain);
      ShowFoundCardFor(Apple);
      ShowMessage(a ? "ヴォル「何か落ちてきたぞ！・・・リンゴだ！ラッキー」"
                    : "ミト「リンゴが落ちてきた！リスがお礼にくれたのかな？」");
      host.RestoreView();
      showPose(PoseStanding, BubbleJoy);
      PlayEffectSound("good");
      TakeItem(Apple);
      break;
    }
  }
  ShowEventPicture(kNoEventPicture);
}

}  // namespace perna
