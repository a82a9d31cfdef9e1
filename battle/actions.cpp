// SPDX-License-Identifier: GPL-3.0-or-later
// Battle actions: one per tick of the battle-action timer, in agility order, then the checks
// that end the battle or open the next battle turn.
#include <algorithm>
#include <string>

#include "cards/catalogue.h"
#include "state/game.h"
#include "state/geometry.h"
#include "state/rng.h"
#include "state/stat_change.h"
#include "state/timing.h"

namespace perna {
namespace {

// The name of player p's character, as a part of a message.
Text NameOf(const Game& g, int p) { return g.CharacterName(g.s.players[p].character); }

bool OnCell(const GameState& s, int p, int pos) { return s.players[p].position == pos; }

}  // namespace

// Runs one actor's action, then lets EndOfActionChecks decide what follows. The timer is stopped
// first and only started again by those checks, so it cannot fire again while a slide or message
// is still being awaited. When NextActor gives -1 nobody acts and only the checks run.
Task<> Game::OnBattleActionTimer() {
  host.StopTimer(Timer::BattleAction);
  const int a = NextActor();
  bool ended = false;
  if (a >= 2) {
    // EnemyAttack sets the enemy's own done flag, while a player's flag is set here after the
    // switch. If the attack ended the battle, the checks must be skipped, or they could start
    // another timer or end the battle a second time.
    co_await EnemyAttack(a);
    // A fall can end the battle in the middle of the attack.
    ended = s.battleActive != 1;
  } else if (a >= 0) {
    switch (s.battleCommand[a]) {
      case CommandAttack:
        co_await PlayerAttack(a);
        break;
      case CommandAlchemy:
        co_await PlayerAlchemy(a, -1);
        break;
      default:
        co_await PlayerCard(a);
        break;
    }
    // Set whatever the action did, so a card slot that no longer fits the hand, or an attack
    // without a target, still uses up the player's action.
    s.playerView[a].done = 1;
  }
  if (!ended) co_await EndOfActionChecks();
  if (onCheckpoint) onCheckpoint("battle");
}

// Actors are numbered 0 and 1 for the players and 2 to 5 for the current player's enemy slots 0 to
// 3. Returns -1 when everyone has acted.
int Game::NextActor() const {
  const int cp = s.currentPlayer;
  auto eligible = [&](int i) {
    if (i < 2) return OnCell(s, i, s.players[cp].position) && s.playerView[i].done == 0;
    return s.enemySlots[cp][i - 2].kind != kNoEnemy && s.enemyView[i - 2].done == 0;
  };
  auto agility = [&](int i) -> int {
    return i < 2 ? s.players[i].agility : s.enemySlots[cp][i - 2].agility;
  };
  int best = 0;
  int result = -1;
  for (int i = 0; i < 6; ++i) {
    // The strict comparison gives ties to the lower index: with agilities 12, 9 and 12 for actors
    // 0, 1 and 2, the order is 0, 2, 1, so players go before enemies of equal agility.
    if (eligible(i) && agility(i) > best) {
      result = i;
      best = agility(i);
    }
  }
  // An actor without agility (a status-down cell can take it to 0 or below)
  // still acts, last and in index order; else its turn never ends.
  for (int i = 0; i < 6 && result == -1; ++i) {
    if (eligible(i)) result = i;
  }
  return result;
}

Task<> Game::PlayerAttack(int a) {
  const int cp = s.currentPlayer;
  const PlayerState& A = s.players[a];
  int t = -1;
  for (int i = 0; i < 4 && t == -1; ++i) {
    if (s.enemySlots[cp][i].kind != kNoEnemy) t = i;
  }
  if (t == -1) co_return;  // nothing left to hit: the checks declare the victory
  const Size pic = enemyPicture[t];
  // Puts the bottom of the hero's picture level with the middle of the enemy's, but never above
  // the top of the board.
  int y = s.enemyView[t].y + pic.h / 2 - geometry::HeroHeight(A.character);
  if (y < 0) y = 0;
  co_await SlideActor(a, s.enemyView[t].x + pic.w, y);
  PlayEffectSound(A.character == 0 ? std::string_view("attack") : std::string_view("a_attack"));
  DrawActor(a, PoseApproach, BubbleNone);
  host.RefreshBoard();
  co_await Pause(timing::kAttackApproach);
  DrawActor(t + 2, EnemyHit, BubbleNone);
  DrawActor(a, PoseStrike, BubbleAttackCry);
  host.RefreshBoard();

  // Adds a few twentieths of the attack, with the division last: attack 40 and a roll of 2 give 40
  // + 3 * 40 / 20 = 46. Holding a GoldCoin raises that to 69; the coin is not used up.
  int d = A.attack + ((R(3) + 1) * A.attack) / 20;
  if (FindCard(a, GoldCoin) != -1) d = Nearest(d * 1.5);
  co_await ShowMessage(F("%sの攻撃\\%dのダメージを与えた", NameOf(*this, a), d));
  EnemySlot& target = s.enemySlots[cp][t];
  target.hp = Saturate16(target.hp - d);
  if (target.hp <= 0) {
    // Both marks are needed. NextActor and the victory check go by kind, but EndOfActionChecks
    // looks at done in all four views, so a dead enemy left undone would keep the battle turn from
    // finishing.
    s.enemyView[t].done = 1;
    target.kind = kNoEnemy;
  }
  SendHome(a);
  DrawActor(a, PoseBattleStance, BubbleNone);
  DrawActor(t + 2, EnemyHit, BubbleNone);
  host.RefreshBoard();
}

Task<> Game::PlayerCard(int a) {
  PlayerState& A = s.players[a];
  const int slot = s.battleCardSlot[a];
  if (slot < 0 || slot >= A.cardCount) co_return;
  s.playerView[a].x = static_cast<int16_t>(s.playerView[a].x - 20);
  DrawActor(a, PoseReady, BubbleNone);
  host.RefreshBoard();
  // The item is read before RemoveCard, since afterwards the slot no longer holds the card just
  // played.
  const int item = A.cards[slot];
  RemoveCard(a, slot);
  ShowHand(a);
  s.playerView[a].x = static_cast<int16_t>(s.playerView[a].x + 20);
  PlayEffectSound("card");
  DrawActor(a, PoseReady, BubbleNone);
  host.RefreshBoard();
  co_await ShowMessage(F("%sは%sを使った", NameOf(*this, a), ShownItemName(item)));
  if (item == Acorn) {
    // A fifth of the maximum, cut to what is missing so that the message gives the real gain: with
    // 210 of 235 hit points, 235 / 5 = 47 is cut to 25.
    int heal = A.maxHp / 5;
    if (A.maxHp - A.hp < heal) heal = A.maxHp - A.hp;
    AddStat(a, StatHp, heal);
    ShowStatus(a);
    co_await ShowMessage(F("HPが%d回復しました", heal));
  } else if (item == Apple) {
    AddStat(a, StatHp, A.maxHp - A.hp);
    ShowStatus(a);
    co_await ShowMessage(T("HPが全回復しました"));
  } else {
    // Cards other than the two healing ones become an alchemy attack. PlayerAlchemy makes its own
    // step to the left and back, which is why the step above is already undone.
    co_await PlayerAlchemy(a, item);
  }
}

// Hits all of the current player's enemies at once. `item` is the card played, or -1 for the plain
// command; only items from Fire to Metal count as material, which adds a battle effect and
// multiplies the damage.
Task<> Game::PlayerAlchemy(int a, int item) {
  const int cp = s.currentPlayer;
  const PlayerState& A = s.players[a];
  const int ch = A.character;
  const bool material = item >= Fire && item <= Metal;
  s.playerView[a].x = static_cast<int16_t>(s.playerView[a].x - 20);
  DrawActor(a, PoseReady, ch == 0 ? BubbleEffort : BubbleNone);
  host.RefreshBoard();
  co_await Pause(timing::kAlchemyReady);
  DrawActor(a, PoseAlchemy1, ch == 0 ? BubbleNone : BubbleEffort);
  host.RefreshBoard();
  co_await Pause(timing::kAlchemyStage1);
  if (ch == 0) PlayEffectSound("alchemy1");
  DrawActor(a, PoseAlchemy2, BubbleNone);
  host.RefreshBoard();
  co_await Pause(timing::kAlchemyStage2);
  PlayEffectSound("alchemy2");
  DrawActor(a, PoseAlchemy3, BubbleNone);
  host.RefreshBoard();
  co_await Pause(timing::kAlchemyStage3);
  if (material) co_await ShowBattleEffect(ch, item - 1);
  s.playerView[a].x = static_cast<int16_t>(s.playerView[a].x + 20);
  DrawActor(a, PoseReady, BubbleNone);

  // The steps run in this order, rounding between them. Alchemy 40 with a roll of 2 gives 46, then
  // 46 * 0.7 rounds to 32, a SilverCoin in hand makes it 48, and a material with a roll of 1
  // triples it to 144.
  int d = A.alchemy + ((R(3) + 1) * A.alchemy) / 20;
  d = Nearest(d * 0.7);
  if (FindCard(a, SilverCoin) != -1) d = Nearest(d * 1.5);
  if (material) d *= R(2) + 2;
  for (int k = 2; k < 6; ++k) DrawActor(k, EnemyHit, BubbleNone);
  host.RefreshBoard();
  co_await ShowMessage(F("%sの練成攻撃\\敵全体に%dのダメージを与えた", NameOf(*this, a), d));
  // Each remaining enemy takes the full damage; it is not shared out among them.
  for (int i = 0; i < 4; ++i) {
    EnemySlot& e = s.enemySlots[cp][i];
    if (e.kind == kNoEnemy) continue;
    e.hp = Saturate16(e.hp - d);
    if (e.hp < 1) {
      s.enemyView[i].done = 1;
      e.kind = kNoEnemy;
    }
  }
  for (int k = 2; k < 6; ++k) DrawActor(k, EnemyAtRest, BubbleNone);
  host.RefreshBoard();
}

Task<> Game::EnemyAttack(int a) {
  const int i = a - 2;
  const int cp = s.currentPlayer;
  const EnemySlot& enemy = s.enemySlots[cp][i];
  int t = -1;
  // With both players on one cell the target is drawn at random. Otherwise the loop finds the
  // current player, the only one standing on that cell.
  if (OnCell(s, 0, s.players[1].position)) {
    t = R(1);
  } else {
    for (int p = 0; p < 2 && t == -1; ++p) {
      if (OnCell(s, p, s.players[cp].position)) t = p;
    }
  }
  if (t == -1) co_return;
  const Size pic = enemyPicture[i];
  const ActorView& tv = s.playerView[t];
  const int h = geometry::HeroHeight(s.players[t].character);
  // The enemy's right edge stops the strike gap short of the hero, and its middle is level with
  // the bottom of the hero's picture.
  const int x = tv.x - geometry::EnemyStrikeGap(s.players[t].character) - pic.w;
  int y = tv.y + h - pic.h / 2;
  if (y < 0) y = 0;
  co_await SlideActor(a, x, y);
  co_await Pause(timing::kEnemyPause);
  PlayEffectSound("e_attack");
  // A lunge to the right for the blow; SendHome takes it back afterwards.
  s.enemyView[i].x = static_cast<int16_t>(s.enemyView[i].x + 50);
  DrawActor(kEveryActor, PoseStanding, BubbleNone);
  DrawActor(t, PoseHurt, BubblePain);
  host.RefreshBoard();
  co_await Pause(timing::kEnemyPause);

  const int d = enemy.attack + ((R(1) + 1) * enemy.attack) / 20;
  co_await ShowMessage(F("%sは%dのダメージを受けた", NameOf(*this, t), d));
  PlayerState& T = s.players[t];
  // Computed wide: a blow past the hit points must not wrap round to health.
  T.hp = ClampStat(std::max(T.hp - d, 0));
  ShowStatus(t);
  if (T.hp == 0) {
    // DefeatPlayer has already moved the player and closed the battle when it returns true, so
    // nobody is sent home or redrawn.
    const bool ended = co_await DefeatPlayer(t);
    if (ended) co_return;
  }
  SendHome(a);
  DrawActor(a, EnemyAtRest, BubbleNone);
  DrawActor(t, PoseBattleStance, BubbleNone);
  host.RefreshBoard();
  s.enemyView[i].done = 1;
}

// Returns true when the fall ended the battle. The fallen player is back at once with full hit
// points at the start of their area, but without cards, and any carried-over battle is dropped.
Task<bool> Game::DefeatPlayer(int t) {
  PlayerState& T = s.players[t];
  PlayEffectSound("bad");
  co_await ShowMessage(F("%sは倒れた", NameOf(*this, t)));
  T.hp = T.maxHp;
  T.position = static_cast<int16_t>(AreaStart(AreaOf(T.position, s.mapScale), s.mapScale));
  T.cardCount = 0;
  // The fallen player has left the cell, so NextActor will not pick them; without this flag
  // EndOfActionChecks would wait for their action forever.
  s.playerView[t].done = 1;
  s.battlePending[t] = 0;
  s.battleCarriedOver[t] = 0;
  if (!HeroOnBattleCell()) {
    co_await WipeOut();
    co_return true;
  }
  const int old = s.currentPlayer;
  if (s.turnNumber < kTurnCeiling) ++s.turnNumber;
  s.currentPlayer = static_cast<int16_t>(1 - old);
  // The battle goes on only if the player now current stands on the battle cell.
  if (!OnCell(s, s.currentPlayer, s.battlePosition)) {
    s.battleActive = 0;
    co_return true;
  }
  // The partner fights on against the enemies on screen, whatever its own
  // row held from its last battle.
  s.enemySlots[s.currentPlayer] = s.enemySlots[old];
  co_return false;
}

// Compares with battlePosition, fixed when the commands were given, because a fall changes both a
// player's position and currentPlayer.
bool Game::HeroOnBattleCell() const {
  return OnCell(s, 0, s.battlePosition) || OnCell(s, 1, s.battlePosition);
}

Task<> Game::WipeOut() {
  co_await ShowMessage(T("全滅しました"));
  ++counters.battlesWiped;
  s.battleActive = 0;
}

// Not a coroutine: most actions end with the next one's timer, and only the
// battle's ends show anything.
Task<> Game::EndOfActionChecks() {
  bool allGone = true;
  for (const EnemySlot& e : s.enemySlots[s.currentPlayer]) {
    if (e.kind != kNoEnemy) allGone = false;
  }
  if (allGone) return Victory();
  if (!HeroOnBattleCell()) return WipeOut();
  bool pending = s.playerView[0].done == 0 || s.playerView[1].done == 0;
  for (const ActorView& v : s.enemyView) {
    if (v.done == 0) pending = true;
  }
  if (pending) {
    StartTimer(Timer::BattleAction, timing::kBattleAction);
    return {};
  }
  // battleTurn starts at 0, so a lone player gets turns 0 to 4, five in all, before the battle is
  // carried over. Two players on one cell have no such limit.
  if (OnCell(s, 0, s.players[1].position) || s.battleTurn < 4) {
    s.battleTurn = Saturate16(s.battleTurn + 1);
    StartTimer(Timer::NextBattleTurn, timing::kNextBattleTurn);
    return {};
  }
  return CarryBattleOver();
}

Task<> Game::CarryBattleOver() {
  const int cp = s.currentPlayer;
  co_await ShowMessage(T("戦闘は次のターンに持ち越します"));
  ++counters.battlesInterrupted;
  // Makes the next visit keep this player's enemies with their remaining hit points instead of
  // rolling new ones.
  s.battleCarriedOver[cp] = 1;
  s.battleActive = 0;
}

// Rewards each player on the current player's cell, then clears a beaten boss from the board.
Task<> Game::Victory() {
  const int cp = s.currentPlayer;
  s.playerView[0].pose = PoseBattleStance;
  s.playerView[1].pose = PoseBattleStance;
  PlayEffectSound("good");
  DrawActor(kEveryActor, PoseStanding, BubbleJoy);
  host.RefreshBoard();
  co_await ShowMessage(T("戦闘に勝利しました"));
  const int cpPos = s.players[cp].position;
  for (int i = 0; i < 2; ++i) {
    if (!OnCell(s, i, cpPos)) continue;
    const bool first = s.players[i].character == 0;
    for (int j = 1; j <= 4; ++j) {
      const int amount = RollStatChange(rng, j, first);
      AddStat(i, j, amount);
      // Current hit points rise with the maximum, so the gain is usable at once: 180 of 235 with a
      // roll of 10 becomes 190 of 245.
      if (j == StatMaxHp) AddStat(i, StatHp, amount);
      ShowStatus(i);
      co_await ShowMessage(F("%sが%dアップ", StatName(j), amount), 1);
      co_await Pause(timing::kRewardPause);
    }
    s.battlePending[i] = 1;
    s.battleCarriedOver[i] = 0;
  }
  ++counters.battlesWon;
  // Read before the loop below empties boss cells, or the boss would not be counted.
  const int code = s.CellAt(s.battlePosition);
  if (code >= CellBoss1 && code <= CellBoss3) ++counters.bossesWon;
  for (int i = 0; i < 2; ++i) {
    uint8_t& cell = s.board[s.TrackIndex(s.players[i].position)];
    if (cell >= CellBoss1 && cell <= CellBoss3) cell = CellEmpty;
  }
  // Comes last because BattleVisits waits for this flag; cleared earlier, it would let the phase
  // move on during the reward messages.
  s.battleActive = 0;
}

}  // namespace perna
