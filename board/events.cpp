// SPDX-License-Identifier: GPL-3.0-or-later
// Field events: the small scenes that may happen on an empty cell.
#include <algorithm>
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/task.h"
#include "state/timing.h"

namespace perna {
namespace {

// Plays a random scene for the player whose turn it is. ChooseFieldEvent draws an id until it fits
// the player's character, hand and background or stands for no event; FieldEvent then counts it
// and runs the matching coroutine from kEventScenes. The scenes share one EventScene, through
// which they change the game's own player state between awaited messages, so the order of their
// steps is the order seen on screen. Whatever picture a scene leaves up, FieldEvent takes down at
// the end.
bool OnCoast(const std::string& background) {
  return background == "back1" || background == "back1b";
}

// The player a field event befalls, and what every event does to them.
struct EventScene {
  // Members are initialised in the order they are declared, and P needs cp while a needs P, so the
  // fields below must keep that order.
  EventScene(Game& game, int id)
      : g(game), event(id), cp(game.s.currentPlayer), P(game.s.players[cp]), a(P.character == 0) {}

  Game& g;
  const int event;
  const int cp;
  PlayerState& P;
  const bool a;  // character A; else B

  // The player's own piece in `pose`, the others as they stand.
  void ShowPiece(Pose pose, Bubble bubble) {
    g.RedrawPieces(pose, bubble);
    g.host.RefreshBoard();
  }
  void ChangeHp(int delta) {
    g.AddStat(cp, StatHp, delta);
    g.ShowStatus(cp);
  }
  // The line of whichever character it befalls (a conditional of two
  // references: no temporary inside the co_await).
  Task<> Say(const Text& lineA, const Text& lineB) {
    // The references point at temporaries in the caller's co_await expression, which live until it
    // ends. A Task kept and awaited in a later statement would read dead text.
    const Text& line = a ? lineA : lineB;
    co_await g.ShowMessage(line);
  }
  // A share of the hit points, as an event takes it: none of hit points
  // below 0 (status-down cells can take the maximum there), where a share
  // taken away would raise them, past the maximum too.
  int ShareOfHp(int divisor) const { return std::max(0, P.hp / divisor); }
  // Callers pass a ShareOfHp: 57 hit points at divisor 10 lose 5, and 9 lose 0, so a share cannot
  // take the last hit point.
  Task<> Hurt(int loss, const Text& line) {
    ShowPiece(PoseHurt, BubblePain);
    ChangeHp(-loss);
    co_await g.ShowMessage(F("%s\\HPが%d減りました", line, loss));
  }
  void FallAsleep() {
    P.condition = CondAsleep;
    // LostTurn counts this down and clears the condition at 0, so 1 costs the player one turn.
    P.conditionTurns = 1;
  }
  // The piece leaves the board for a moment.
  void LiftPiece() {
    g.host.RestoreView();
    g.RedrawPieces(PoseNone, BubbleNone);
  }
  // Lands 1 to 10 cells on; the cells passed and reached have no effect.
  Task<> Land(const Text& line) {
    co_await g.SleepNoEvents(timing::kJumpPause);
    // R(n) includes both ends, so R(9) + 1 is 1 to 10. The position changes before the background
    // and the piece are redrawn for it.
    P.position = Saturate16(P.position + g.R(9) + 1);
    g.DrawBackground(cp);
    ShowPiece(PoseStanding, BubbleNone);
    co_await g.ShowMessage(line);
  }
};

// Character B loses a tenth of the hit points; character A gets back exactly what is missing.
Task<> HotSpring(EventScene& e) {
  e.g.ShowEventPicture(EventHotSpring);
  co_await e.g.ShowMessage(T("温泉が湧いています"));
  if (!e.a) {
    e.g.PlayEffectSound("bad");
    co_await e.Hurt(e.ShareOfHp(10), T("ミト「うわー！錆びる、錆びるー！」"));
    co_return;
  }
  e.g.PlayEffectSound("good");
  e.ShowPiece(PoseStanding, BubbleJoy);
  e.ChangeHp(e.P.maxHp - e.P.hp);
  co_await e.g.ShowMessage(T("ヴォル「せっかくだから入っていこうっと」\\HPが全回復しました"));
}

Task<> Mushroom(EventScene& e) {
  e.g.ShowEventPicture(EventMushroom);
  co_await e.g.ShowMessage(T("怪しい色のキノコが生えています"));
  e.ShowPiece(PoseStanding, BubbleJoy);
  co_await e.g.ShowMessage(T("ヴォル「うまそーなキノコ！いただきまーす」"));
  // True for 1 to 6 out of 1 to 10, so six mushrooms in ten hurt.
  if (e.g.R(9) + 1 < 7) {
    e.g.PlayEffectSound("bad");
    // Needs no refresh of its own, since Hurt redraws and refreshes before its message.
    e.g.RedrawPieces(PoseStanding, BubbleRestore);
    co_await e.Hurt(e.ShareOfHp(20), T("ヴォル「イタタ！舌がヒリヒリするー」"));
    co_return;
  }
  e.g.PlayEffectSound("good");
  // Half the present hit points, capped at what is missing: 40 of 50 gains min(20, 10) = 10. The
  // message reports the capped figure.
  const int gain = std::min(e.P.hp / 2, e.P.maxHp - e.P.hp);
  e.ChangeHp(gain);
  co_await e.g.ShowMessage(F("ヴォル「もぐもぐ・・うん、うまい！」\\HPが%d回復しました", gain));
}

// ChooseFieldEvent gives this scene to character B alone and Flower to A alone. LostTurn relies on
// the same pairing when it picks the sleeper's picture by character.
Task<> Cat(EventScene& e) {
  e.g.ShowEventPicture(EventCat);
  e.ShowPiece(PoseResting, BubbleSleepOrDelight);
  co_await e.g.ShowMessage(T("ミト「わぁ！可愛い～」\\ミトは猫に夢中です"));
  e.FallAsleep();
}

Task<> Flower(EventScene& e) {
  e.g.ShowEventPicture(EventFlower);
  co_await e.g.ShowMessage(T("ヴォル「キレイな花だな！・・・あれ？眠くなってきた・・」"));
  e.ShowPiece(PoseResting, BubbleSleepOrDelight);
  co_await e.g.ShowMessage(T("ヴォルは眠り込んでしまいました"));
  e.FallAsleep();
}

Task<> Swamp(EventScene& e) {
  e.g.PlayEffectSound("bad");
  e.g.ShowEventPicture(EventSwamp);
  e.ShowPiece(PoseHurt, BubblePain);
  co_await e.g.ShowMessage(T("泥沼にはまってしまいました\\しばらくの間1ずつしか進めません"));
  e.P.condition = CondSwamp;
  // One to three turns. PlayingTurn counts one off when the player moves without dice; a turn
  // spent on a card leaves the count as it is.
  e.P.conditionTurns = static_cast<int16_t>(e.g.R(2) + 1);
}

Task<> WhiteMonkey(EventScene& e) {
  e.g.ShowEventPicture(EventWhiteMonkey);
  co_await e.Say(T("ヴォル「おっ、ピコットみたいなサルだ」"),
                 T("ミト「真っ白なおサルさんだ！可愛いな～」"));
  // One draw of 1 to 10 settles everything: 1 to 3 steals a card, 4 to 6 gives an apple if the
  // hand has room, and 7 to 10 does nothing. An empty hand gets the apple on any draw.
  const int r = e.g.R(9) + 1;
  const int m = e.P.cardCount;
  if (r < 4 && m > 0) {
    e.g.PlayEffectSound("e_attack");
    e.ShowPiece(PoseHurt, BubblePain);
    // The first card of a hand of two or more is never taken.
    const int slot = m >= 2 ? e.g.R(m - 2) + 1 : 0;
    // Read before RemoveCard, because the message still has to name the card once it has left the
    // hand.
    const int item = e.P.cards[slot];
    e.g.RemoveCard(e.cp, slot);
    e.g.ShowHand(e.cp);
    co_await e.g.ShowMessage(F("%sを盗まれました", ShownItemName(item)));
  } else if ((r < 7 && m < kHandSize) || m == 0) {
    e.g.ShowFoundCardFor(Apple);
    e.ShowPiece(PoseStanding, BubbleJoy);
    co_await e.g.ShowMessage(F("サルが%sをくれました", ShownItemName(Apple)));
    e.g.PlayEffectSound("good");
    co_await e.g.TakeItem(Apple);
  }
}

Task<> BigBird(EventScene& e) {
  e.g.PlayEffectSound("s_ibent7");
  e.g.ShowEventPicture(EventBigBird);
  co_await e.g.ShowMessage(T("ヴォル「ん？」"));
  e.LiftPiece();
  // The piece is already lifted, so one refresh shows the empty cell and the new picture together.
  e.g.ShowEventPicture(kBigBirdFlyingPicture);
  e.g.host.RefreshBoard();
  e.g.PlayEffectSound("s_ibent7");
  co_await e.g.ShowMessage(T("ヴォル「わー！」"));
  e.g.ShowEventPicture(kNoEventPicture);
  co_await e.Land(
      T("ヴォル「デカい鳥だったなぁ・・\\俺が小さいんじゃなくて、あの鳥がデカかったんだよな、うん"
        "」"));
}

Task<> Rabbit(EventScene& e) {
  e.g.ShowEventPicture(EventRabbit);
  co_await e.g.ShowMessage(T("ミト「ウサギだ！僕についてこいって言ってるみたい」"));
  e.g.ShowEventPicture(kNoEventPicture);
  e.LiftPiece();
  co_await e.Land(T("ミト「近道できたみたいだ」"));
}

Task<> ShiningSpring(EventScene& e) {
  e.g.ShowEventPicture(EventShiningSpring);
  co_await e.g.ShowMessage(T("小さな泉の底で何かが光っています"));
  // R(1) is drawn before the question is put, whatever the answer. TurnDigest takes in the
  // generator's draw count, so adding or dropping a draw alters the digest.
  const int answer = co_await e.g.AskQuestion(T("手を入れる"), T("やめておく"), e.g.R(1));
  if (answer == ChoiceCancelled) {
    co_await e.Say(T("ヴォル「君子危うきに近寄らずって言うしな」"),
                   T("ミト「怪しいね・・やめとこう」"));
    co_return;
  }
  // True for 1 and 2 out of 1 to 10, so two reaches in ten get stuck.
  if (e.g.R(9) + 1 < 3) {
    const int loss = e.ShareOfHp(10);
    e.ShowPiece(PoseHurt, BubblePain);
    e.ChangeHp(-loss);
    e.g.PlayEffectSound("bad");
    // Named for the reason given in LostTurn: GCC 12 destroys a conditional's temporary twice
    // inside co_await.
    const Text stuck = e.a ? T("ヴォル「ん？手が抜けない！」") : T("ミト「あれ？手が抜けない！」");
    co_await e.g.ShowMessage(F("%s\\HPが%d減りました", stuck, loss));
    co_return;
  }
  // Any id from 0 to 13. ChooseFieldEvent offers the spring only when the hand has room for it.
  const int item = e.g.R(13);
  e.g.ShowFoundCardFor(item);
  e.ShowPiece(PoseStanding, BubbleJoy);
  co_await e.g.SleepNoEvents(timing::kSpringItemPause);
  e.g.PlayEffectSound("good");
  co_await e.g.TakeItem(item);
}

// Serves three table entries; the event id tells Game::Obstacle which one to play.
Task<> Obstacle(EventScene& e) { co_await e.g.Obstacle(e.event); }

Task<> Squirrel(EventScene& e) {
  e.g.ShowEventPicture(EventSquirrel);
  co_await e.Say(T("ヴォル「おっ！リスがいるぜ」"), T("ミト「わー！リスだぁ」"));
  const int slot = e.g.FindCard(e.cp, Acorn);
  if (slot == -1) {
    co_await e.Say(T("ヴォル「しいの実持ってたらやるんだけどな」"),
                   T("ミト「しいの実持ってたらあげるんだけど・・」"));
    co_return;
  }
  const int answer = co_await e.g.AskQuestion(T("しいの実をあげる"), T("やめておく"), e.a ? 1 : 0);
  if (answer == ChoiceCancelled) {
    co_await e.Say(T("ヴォル「エサは自分で探せよ」"), T("ミト「頑張って餌を探してね」"));
    co_return;
  }
  // The acorn goes first, so even a hand that was full has room for the apple below.
  e.g.RemoveCard(e.cp, slot);
  e.g.ShowHand(e.cp);
  co_await e.g.ShowMessage(T("リスに しいの実をあげました"));
  // 8 to 10 end the scene here, so seven gifts in ten are repaid.
  if (e.g.R(9) + 1 >= 8) co_return;
  e.g.ShowEventPicture(kNoEventPicture);
  e.ShowPiece(PoseHurt, BubblePain);
  e.g.ShowFoundCardFor(Apple);
  co_await e.Say(T("ヴォル「何か落ちてきたぞ！・・・リンゴだ！ラッキー」"),
                 T("ミト「リンゴが落ちてきた！リスがお礼にくれたのかな？」"));
  e.g.host.RestoreView();
  e.ShowPiece(PoseStanding, BubbleJoy);
  e.g.PlayEffectSound("good");
  co_await e.g.TakeItem(Apple);
}

// By FieldEventId - 1.
constexpr Task<> (*kEventScenes[kFieldEventCount])(EventScene&) = {
    HotSpring, Mushroom,      Cat,      Flower,   Swamp,    WhiteMonkey, BigBird,
    Rabbit,    ShiningSpring, Obstacle, Obstacle, Obstacle, Squirrel,
};

}  // namespace

Task<> Game::ChooseFieldEvent() {
  const PlayerState& P = s.players[s.currentPlayer];
  if (geometry::IsLastCellOfScreen(P.position)) co_return;
  const bool a = P.character == 0;
  const bool cave = s.currentBackground == "back4";
  const bool coast = OnCoast(s.currentBackground);
  // A draw that names an event this player cannot meet here is drawn again
  // (not for (;;): see PlayingTurn).
  for (bool draw = true; draw;) {
    // Draws 1 to 20. Redrawing shares out the odds of the events ruled out: character A on the
    // coast can meet six, against seven draws for nothing, so an event comes 6 times in 13.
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
        co_return;  // 14..20: nothing happens
    }
    if (ok) {
      co_await FieldEvent(r);
      co_return;
    }
  }
}

// Hides the former picture first, so a scene can switch pictures with one call, and
// kNoEventPicture only hides.
void Game::ShowEventPicture(int n) {
  host.HideEventPicture();
  if (n == kNoEventPicture) return;
  const PlayerState& P = s.players[s.currentPlayer];
  host.ShowEventPicture(n, P.position, P.character);
}

void Game::ShowFoundCardFor(int item) {
  const PlayerState& P = s.players[s.currentPlayer];
  host.ShowFoundCard(item, P.position, P.character);
}

// Ends what ShowFoundCardFor began. It does not check for room, so callers must make sure the hand
// is not full.
Task<> Game::TakeItem(int item) {
  const int cp = s.currentPlayer;
  host.HideFoundCard();
  AddCard(cp, item);
  ShowHand(cp);
  co_await ShowMessage(F("%sを手に入れました", ShownItemName(item)));
}

Task<> Game::FieldEvent(int n) {
  // Guards both uses of n - 1 as an index below.
  if (n < 1 || n > kFieldEventCount) co_return;
  fieldEvent = n;
  PlayerState& P = s.players[s.currentPlayer];
  ++counters.events[P.character == 0 ? 0 : 1][n - 1];
  // Lives in this coroutine's frame while the scene holds a reference to it, so the scene must be
  // awaited here.
  EventScene scene{*this, n};
  co_await kEventScenes[n - 1](scene);
  ShowEventPicture(kNoEventPicture);
}

}  // namespace perna
