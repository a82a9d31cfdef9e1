// SPDX-License-Identifier: GPL-3.0-or-later
// Cell effects: what the cell a piece stops on does.
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/stat_change.h"

namespace perna {
namespace {

// Guide lines by kind (2..7, from row 0), for character A and character B.
constexpr text::Literal kGuideLines[6][2] = {
    {N_("ヴォル「アイテムが手に入るマスだ\\手に入れたアイテムはメニューの『カード』で使えるぜ」"),
     N_("ミト「アイテムが手に入るマスだよ\\手に入れたアイテムはメニューの『カード』で使えるよ」")},
    {N_("ヴォル「敵と戦うマスだけど、戦闘はターン終了後だぜ\\ミトと同じ戦闘マスに止まったら一緒に戦"
        "う"
        "ぞ」"),
     N_("ミト「敵と戦うマスだけど、戦闘はターン終了後だよ\\兄さんと同じ戦闘マスに止まったら一緒に戦"
        "う"
        "よ」")},
    {N_("ヴォル「どれか一つのステータスがランダムで上がるマスだぜ」"),
     N_("ミト「どれか一つのステータスがランダムで上がるマスだよ」")},
    {N_("ヴォル「ステータスが下がるマスだ\\出来れば止まりたくないな」"),
     N_("ミト「ステータスが下がるマスだよ\\ここに止まると痛いね」")},
    {N_("ヴォル「強い敵が出るマスで、倒さないと俺もミトも先に進めないぜ\\ザコと違って一度倒すと出な"
        "く"
        "なるぞ」"),
     N_("ミト「強い敵が出るマスで、倒さないと僕も兄さんも先に進めないよ\\一度倒すと出なくなるよ"
        "」")},
    {N_("ヴォル「何も無いマスでは、たまにイベントが起こる事があるぜ」"),
     N_("ミト「何も無いマスでは、たまにイベントが起こる事があるよ」")},
};

// r = 1..60 of an item cell to the item found.
int ItemForDraw(int r) {
  // The limits are cumulative, so an item's chance is the gap from the limit before it: Apple 8 in
  // 60, Fire 7, Metal 5, and Acorn the 18 draws from 43 up.
  if (r <= 8) return Apple;
  if (r <= 15) return Fire;
  if (r <= 22) return Water;
  if (r <= 29) return Rock;
  if (r <= 34) return Metal;
  // r = 37 gives Move1 + 2, so the move cards and the two items after them must keep consecutive
  // ids in this order.
  if (r <= 42) return Move1 + (r - 35);  // 35..40 move cards, 41 gold, 42 silver
  return Acorn;
}

}  // namespace

Task<> Game::ResolveCell() {
  const int cp = s.currentPlayer;
  // Cleared first, so a flag from an earlier cell can't survive; only enemy and boss cells set it
  // again. No battle is fought here.
  s.battlePending[cp] = 0;
  switch (s.CellAt(s.players[cp].position)) {
    case CellItem:
      co_await ItemCell();
      break;
    case CellEnemy:
      co_await Guide(3);
      s.battlePending[cp] = 1;
      break;
    case CellStatUp:
      co_await StatusCell(true);
      break;
    case CellStatDown:
      co_await StatusCell(false);
      break;
    case CellBoss1:
    case CellBoss2:
    case CellBoss3:
      co_await Guide(6);
      s.battlePending[cp] = 1;
      break;
    case CellEmpty:
      co_await Guide(7);
      co_await ChooseFieldEvent();
      break;
    default:
      break;  // start and goal
  }
}

// Not a coroutine itself: with nothing to say it returns an empty task. The range check comes
// first because kind indexes tutorialShown, and kind - 2 the guide lines.
Task<> Game::Guide(int kind) {
  if (kind < 2 || kind > 7) return {};
  if (s.tutorialOn != 1 || s.tutorialShown[kind] != 0) return {};
  return GuideLine(kind);
}

Task<> Game::GuideLine(int kind) {
  const int a = s.players[s.currentPlayer].character == 0 ? 0 : 1;
  co_await ShowMessage(T(kGuideLines[kind - 2][a]));
  s.tutorialShown[kind] = 1;
}

Task<> Game::ItemCell() {
  const int cp = s.currentPlayer;
  co_await Guide(2);
  const int item = ItemForDraw(R(59) + 1);
  ++counters.itemCellDraws[item];
  ShowFoundCardFor(item);
  RedrawPieces(PoseStanding, BubbleJoy);
  host.RefreshBoard();
  co_await ShowMessage(F("%sを見つけました", ShownItemName(item)));
  if (s.players[cp].cardCount == kHandSize) {
    foundItem = item;
    co_await FullHandDiscard();
  } else {
    // Replaces a cancel left by an earlier choice, which the test below would otherwise take as
    // giving up this item.
    s.choiceState = ChoiceDone;
  }
  host.HideFoundCard();
  if (s.choiceState == ChoiceCancelled) {
    RedrawPieces(PoseStanding, BubbleDisappointment);
    host.RefreshBoard();
    co_await ShowMessage(F("%sをあきらめました", ShownItemName(item)));
    co_return;
  }
  PlayEffectSound("good");
  AddCard(cp, item);
  ShowHand(cp);
  co_await ShowMessage(F("%sを手に入れました", ShownItemName(item)));
}

Task<> Game::FullHandDiscard() {
  const int cp = s.currentPlayer;
  if (s.players[cp].controller == Computer) {
    // The smallest move card goes first; without one, any slot.
    int slot = -1;
    // FindCard gives -1 for a card not held, so the search ends at the first hit: a hand with
    // Move2 and Move5 gives the slot of Move2.
    for (int id = Move1; id <= Move6 && slot == -1; ++id) slot = FindCard(cp, id);
    if (slot == -1) slot = R(9);
    // The computer's pick is stored before the choice opens; a human player goes straight to the
    // same choice with no slot set.
    s.computerCardSlot = static_cast<int16_t>(slot);
  }
  co_await OpenCardChoice(cp, CardDiscard);
}

Task<> Game::StatusCell(bool up) {
  const int cp = s.currentPlayer;
  PlayerState& P = s.players[cp];
  co_await Guide(up ? 4 : 5);
  const int stat = R(3) + 1;
  // The sign is put on d only for AddStat; the messages print d as rolled and say up or down in
  // words.
  const int d = RollStatChange(rng, stat, P.character == 0);
  AddStat(cp, stat, up ? d : -d);
  // A raised maximum brings hp up by the same d, while a lowered one only caps it: if maxHp falls
  // from 50 to 47, hp 50 becomes 47 and hp 30 stays.
  if (stat == StatMaxHp) {
    if (up) {
      AddStat(cp, StatHp, d);
    } else if (P.hp > P.maxHp) {
      P.hp = P.maxHp;
    }
  }
  RedrawPieces(PoseStanding, up ? BubbleJoy : BubbleDisappointment);
  host.RefreshBoard();
  ShowStatus(cp);
  PlayEffectSound(up ? std::string_view("good") : std::string_view("bad"));
  const Text change =
      up ? F("%sが%d上がりました", StatName(stat), d) : F("%sが%d下がりました", StatName(stat), d);
  co_await ShowMessage(change);
}

}  // namespace perna
