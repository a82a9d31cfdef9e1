// Field events: the small scenes that may happen on an empty cell.
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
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
      case 1:
      case 5:
      case 6:
        ok = true;
        break;
      case 2:
      case 4:
        ok = a;
        break;
      case 3:
        ok = !a;
        break;
      case 7:
        ok = !cave && a;
        break;
      case 8:
        ok = !cave && !a;
        break;
      case 9:
        ok = !coast && P.cardCount < 10;
        break;
      case 10:
      case 11:
      case 12:
      case 13:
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
  if (n == -1) return;
  const Size size = host.LoadEventPicture(n);
  const PlayerState& P = s.players[s.currentPlayer];
  const int c = 720 - 80 * (P.position % 10);  // left edge of the piece's cell
  const bool obstacle = n >= 10 && n <= 12;
  int x = c - size.w;
  int y = 0;
  if (P.character == 0) {
    if (n == 7) {
      x = c + 44;
      y = 40;
    } else if (n == 71) {
      x = c;
      y = 0;
    } else {
      y = obstacle ? 220 - size.h : 225;
    }
  } else {
    y = obstacle ? 180 - size.h : 185;
  }
  host.ShowEventPictureAt(x, y);
}

void Game::ShowFoundCardFor(int item) {
  const PlayerState& P = s.players[s.currentPlayer];
  host.ShowFoundCard(item, 725 - 80 * (P.position % 10), P.character == 0 ? 200 : 160);
}

void Game::TakeItem(int item) {
  const int cp = s.currentPlayer;
  host.HideFoundCard();
  AddCard(cp, item);
  host.ShowHand(cp);
  ShowMessage(ItemName(item) + "を手に入れました");
}

void Game::FieldEvent(int n) {
  if (n < 1 || n > 13) return;
  const int cp = s.currentPlayer;
  PlayerState& P = s.players[cp];
  const bool a = P.character == 0;
  ++counters.events[a ? 0 : 1][n - 1];
  auto pose = [this](int p, int bubble) {
    RedrawPieces(1, p, bubble);
    host.RefreshMain();
  };
  auto hpChange = [&](int delta) {
    AddStat(cp, StatHp, delta);
    host.ShowStatus(cp);
  };

  switch (n) {
    case 1:  // hot spring
      ShowEventPicture(1);
      ShowMessage("温泉が湧いています");
      if (!a) {
        PlayEffectSound("bad");
        pose(11, 7);
        const int loss = P.hp / 10;
        hpChange(-loss);
        ShowMessage("ミト「うわー！錆びる、錆びるー！」\\HPが" + std::to_string(loss) +
                    "減りました");
      } else {
        PlayEffectSound("good");
        pose(0, 2);
        hpChange(P.maxHp - P.hp);
        ShowMessage("ヴォル「せっかくだから入っていこうっと」\\HPが全回復しました");
      }
      break;

    case 2: {  // strange mushroom
      ShowEventPicture(2);
      ShowMessage("怪しい色のキノコが生えています");
      pose(0, 2);
      ShowMessage("ヴォル「うまそーなキノコ！いただきまーす」");
      if (R(9) + 1 < 7) {
        PlayEffectSound("bad");
        RedrawPieces(1, 0, -1);
        pose(11, 7);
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

    case 3:  // cat
      ShowEventPicture(3);
      pose(12, 8);
      ShowMessage("ミト「わぁ！可愛い～」\\ミトは猫に夢中です");
      P.condition = CondAsleep;
      P.conditionTurns = 1;
      break;

    case 4:  // flower
      ShowEventPicture(4);
      ShowMessage("ヴォル「キレイな花だな！・・・あれ？眠くなってきた・・」");
      pose(12, 8);
      ShowMessage("ヴォルは眠り込んでしまいました");
      P.condition = CondAsleep;
      P.conditionTurns = 1;
      break;

    case 5:  // swamp
      PlayEffectSound("bad");
      ShowEventPicture(5);
      pose(11, 7);
      ShowMessage("泥沼にはまってしまいました\\しばらくの間1ずつしか進めません");
      P.condition = CondSwamp;
      P.conditionTurns = static_cast<int16_t>(R(2) + 1);
      break;

    case 6: {  // white monkey
      ShowEventPicture(6);
      ShowMessage(a ? "ヴォル「おっ、ピコットみたいなサルだ」"
                    : "ミト「真っ白なおサルさんだ！可愛いな～」");
      const int r = R(9) + 1;
      const int m = P.cardCount;
      if (r < 4 && m > 0) {
        PlayEffectSound("e_attack");
        pose(11, 7);
        // The first card of a hand of two or more is never taken.
        const int slot = m >= 2 ? R(m - 2) + 1 : 0;
        const int item = P.cards[slot];
        RemoveCard(cp, slot);
        host.ShowHand(cp);
        ShowMessage(ItemName(item) + "を盗まれました");
      } else if ((r < 7 && m < 10) || m == 0) {
        ShowFoundCardFor(Apple);
        pose(0, 2);
        ShowMessage("サルが" + ItemName(Apple) + "をくれました");
        PlayEffectSound("good");
        TakeItem(Apple);
      }
      break;
    }

    case 7:  // big bird
      PlayEffectSound("s_ibent7");
      ShowEventPicture(7);
      ShowMessage("ヴォル「ん？」");
      host.RestoreView();
      RedrawPieces(1, -1, 0);
      ShowEventPicture(71);
      host.RefreshMain();
      PlayEffectSound("s_ibent7");
      ShowMessage("ヴォル「わー！」");
      ShowEventPicture(-1);
      host.SleepNoEvents(timing::kJumpPause);
      // The cells passed and reached have no effect.
      P.position = static_cast<int16_t>(P.position + R(9) + 1);
      DrawBackground(cp);
      pose(0, 0);
      ShowMessage(
          "ヴォル「デカい鳥だったなぁ・・\\俺が小さいんじゃなくて、あの鳥がデカかったんだよな、うん"
          "」");
      break;

    case 8:  // rabbit
      ShowEventPicture(8);
      ShowMessage("ミト「ウサギだ！僕についてこいって言ってるみたい」");
      ShowEventPicture(-1);
      host.RestoreView();
      RedrawPieces(1, -1, 0);
      host.SleepNoEvents(timing::kJumpPause);
      P.position = static_cast<int16_t>(P.position + R(9) + 1);
      DrawBackground(cp);
      pose(0, 0);
      ShowMessage("ミト「近道できたみたいだ」");
      break;

    case 9: {  // shining spring
      ShowEventPicture(9);
      ShowMessage("小さな泉の底で何かが光っています");
      if (AskQuestion("手を入れる", "やめておく", R(1)) == ChoiceCancelled) {
        ShowMessage(a ? "ヴォル「君子危うきに近寄らずって言うしな」"
                      : "ミト「怪しいね・・やめとこう」");
        break;
      }
      if (R(9) + 1 < 3) {
        pose(11, 7);
        const int loss = P.hp / 10;
        hpChange(-loss);
        PlayEffectSound("bad");
        ShowMessage(
            std::string(a ? "ヴォル「ん？手が抜けない！」" : "ミト「あれ？手が抜けない！」") +
            "\\HPが" + std::to_string(loss) + "減りました");
      } else {
        const int item = R(13);
        ShowFoundCardFor(item);
        pose(0, 2);
        host.SleepNoEvents(timing::kSpringItemPause);
        PlayEffectSound("good");
        TakeItem(item);
      }
      break;
    }

    case 10:
    case 11:
    case 12:
      Obstacle(n);
      break;

    case 13: {  // squirrel
      ShowEventPicture(13);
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
      ShowEventPicture(-1);
      pose(11, 7);
      ShowFoundCardFor(Apple);
      ShowMessage(a ? "ヴォル「何か落ちてきたぞ！・・・リンゴだ！ラッキー」"
                    : "ミト「リンゴが落ちてきた！リスがお礼にくれたのかな？」");
      host.RestoreView();
      pose(0, 2);
      PlayEffectSound("good");
      TakeItem(Apple);
      break;
    }
  }
  ShowEventPicture(-1);
}

}  // namespace perna
