// SPDX-License-Identifier: GPL-3.0-or-later
// The battle phase after every cycle of game turns, and the opening of each
// battle turn: enemies, home positions, and the participants' commands.
#include <string>

#include "state/game.h"
#include "state/geometry.h"
#include "state/timing.h"

namespace perna {
namespace {

// The five turns promised in both texts are the battleTurn limit in EndOfActionChecks; a change to
// one needs the other.
constexpr text::Literal kTutorial0 = N_(
    "ヴォル「戦闘はターン制で、5ターン経過するといったん中断だ\\ミトと二人で戦ってる時は5ターン経過"
    "しても戦闘を続けるぜ」");
constexpr text::Literal kTutorial1 = N_(
    "ミト「戦闘はターン制で、5ターン経過するといったん中断だよ\\兄さんと二人で戦ってる時は5ターン経"
    "過しても戦闘が続くんだ」");

bool OnCellOf(const GameState& s, int player, int owner) {
  return s.players[player].position == s.players[owner].position;
}

// Shows the command box for participant e until it closes; returns menuChoice.
Task<int> AskCommand(Game& g, int e) {
  GameState& s = g.s;
  const PlayerState& P = s.players[e];
  co_await g.ShowMessage(F("%sの行動を決定してください", g.CharacterName(P.character)));
  s.battleAsked = static_cast<int16_t>(e);
  s.box.kind = Box::BattleCommandBox;
  s.box.enabled = {true, true, P.cardCount != 0, false, false};
  if (P.controller == Computer) {
    // A computer player's box has every button off, and the timer, started before the box is
    // awaited, leads to its choice. A null mind simply means there is nothing to foresee.
    s.box.enabled = {};
    g.StartTimer(Timer::ComputerCommand, timing::kComputerBox);
    if (ComputerMind* mind = g.minds[e]) mind->Foresee(g, Decision::BattleCommand);
  }
  co_await g.host.RunBox(s.box, g.Pieces());
  co_return s.menuChoice;
}

}  // namespace

// An enemy's home depends on the size of its picture, so enemyPicture must be loaded for that slot
// first.
geometry::Point Game::HomePosition(int actor) const {
  if (actor < 2) return geometry::HeroHome(actor, s.players[actor].character);
  return geometry::EnemyHome(actor - 2, enemyPicture[actor - 2]);
}

// Changes only the stored position; the caller still has to draw the actor and refresh the board.
void Game::SendHome(int actor) {
  ActorView& v = actor < 2 ? s.playerView[actor] : s.enemyView[actor - 2];
  const geometry::Point home = HomePosition(actor);
  v.x = static_cast<int16_t>(home.x);
  v.y = static_cast<int16_t>(home.y);
}

Task<> Game::BattlePhase() { return BattleVisits(0); }

// Asked after a battle. Two players on one cell have just fought together, so the second one gets
// no visit of their own.
bool Game::BattlePhaseStops() const {
  return s.players[0].position == 0 || s.players[1].position == 0 || OnCellOf(s, 0, 1);
}

// Finishes the phase from the end of visit c's battle, with the same stop test as BattleVisits,
// and then ends the turn itself. After c = 1 the visits start at 2, so none is held.
Task<> Game::AfterBattle(int c) {
  if (!BattlePhaseStops()) {
    s.currentPlayer = static_cast<int16_t>(1 - c);
    co_await BattleVisits(c + 1);
  }
  co_await EndTurn();
}

Task<> Game::BattleVisits(int from) {
  for (int c = from; c < 2; ++c) {
    // A fall in the last battle may have switched currentPlayer; each visit
    // belongs to its own player, or a battle would run on the other's flags.
    s.currentPlayer = static_cast<int16_t>(c);
    if (s.battlePending[c] == 1) {
      const PlayerState& C = s.players[c];
      DrawBackground(c);
      ShowStatus(c);
      // Fills slots 0 to n with the area's enemy; a boss then takes slot 3, replacing an ordinary
      // enemy there if n is 3. The roll is made even for a carried-over battle, which ignores the
      // kinds, so skipping it would shift the later random numbers.
      const int n = R(3);
      int kinds[4] = {kNoEnemy, kNoEnemy, kNoEnemy, kNoEnemy};
      for (int i = 0; i <= n; ++i) kinds[i] = AreaOf(C.position, s.mapScale);
      const int code = s.CellAt(C.position);
      if (code >= CellBoss1 && code <= CellBoss3) kinds[3] = code - 2;
      s.battleActive = 1;
      // A carried-over battle also starts again at turn 0 and gets its full count of turns.
      s.battleTurn = 0;
      const bool joint = OnCellOf(s, 0, 1);
      // A player without a carried-over battle joins the partner's, taking a copy of its enemies.
      // If both have one, the visited player's own enemies are used.
      if (joint && s.battleCarriedOver[c] == 0) {
        const int other = 1 - c;
        if (s.battleCarriedOver[other] == 1) {
          s.enemySlots[c] = s.enemySlots[other];
          s.battleCarriedOver[c] = 1;
        }
      }
      ++counters.battlesFought;
      if (joint) ++counters.battlesJoint;
      battleVisit = c;
      // Returns once the commands are given and the action timer is started. The battle itself
      // runs from timers, so the wait below holds the phase until battleActive is cleared.
      co_await BattleRound(s.battleCarriedOver[c], kinds[0], kinds[1], kinds[2], kinds[3]);
      co_await host.WaitUntil([this] { return s.battleActive != 1; }, Wait::BattlePhase);
      if (BattlePhaseStops()) co_return;
    }
    // The player after the one visited, whatever a fall did to currentPlayer.
    s.currentPlayer = static_cast<int16_t>(1 - c);
  }
}

// Opens one battle turn. A nonzero `resume` keeps the enemies as they are and ignores the kinds,
// both for a carried-over battle and for every turn after the first.
Task<> Game::BattleRound(int resume, int kind0, int kind1, int kind2, int kind3) {
  const int cp = s.currentPlayer;
  if (resume == 0) RollEnemies({kind0, kind1, kind2, kind3});
  PlaceActors();
  if (s.tutorialOn == 1 && s.battleTutorialShown == 0) {
    const Text tutorial = T(s.players[cp].character == 0 ? kTutorial0 : kTutorial1);
    co_await ShowMessage(tutorial);
    s.battleTutorialShown = 1;
  }
  co_await AskCommands(0);
}

Task<> Game::AskCommands(int first) {
  const int cp = s.currentPlayer;
  for (int e = first; e < 2; ++e) {
    if (!OnCellOf(s, e, cp)) continue;
    PlayEffectSound("info");
    DrawActor(e, PoseReady, BubbleSettingOff);
    host.RefreshBoard();
    ShowStatus(e);
    co_await ChooseCommand(e);
  }
  // Fixed before any action runs, so that later checks still know the battle cell after a player
  // has fallen and been moved.
  s.battlePosition = s.players[cp].position;
  StartTimer(Timer::BattleAction, timing::kBattleAction);
}

void Game::RollEnemies(const std::array<int, 4>& kinds) {
  auto& row = s.enemySlots[s.currentPlayer];
  for (int i = 0; i < 4; ++i) {
    const int k = kinds[i];
    // Only the kind is cleared; the slot's other numbers are stale and mean nothing while it is
    // kNoEnemy.
    if (k < 0) {
      row[i].kind = kNoEnemy;
      continue;
    }
    const int hp = s.enemyHp[k];
    const int atk = s.enemyAttack[k];
    const int agi = s.enemyAgility[k];
    row[i].kind = static_cast<int16_t>(k);
    // Dividing first makes the bonus a multiple of hp / 20: 110 with a roll of 3 gives 110 + 4 * 5
    // = 130, and below 20 there is none. Attack gets a flat bonus, while agility is lowered: 45
    // with a roll of 1 gives 45 - 2 * 2 = 41.
    row[i].hp = Saturate16(hp + (R(5) + 1) * (hp / 20));
    row[i].attack = Saturate16(atk + R(5) + 1);
    row[i].agility = Saturate16(agi - (R(2) + 1) * (agi / 20));
  }
}

// Run at every battle turn, it gives each participant a fresh action. Absent players and empty
// slots are marked done, since EndOfActionChecks waits for any view that is not.
void Game::PlaceActors() {
  const int cp = s.currentPlayer;
  const auto& row = s.enemySlots[cp];
  for (int i = 0; i < 4; ++i) {
    if (row[i].kind == kNoEnemy) continue;
    enemyPicture[i] = host.LoadEnemyPicture(i, row[i].kind);
  }
  for (int d = 0; d < 2; ++d) {
    ActorView& v = s.playerView[d];
    if (OnCellOf(s, d, cp)) {
      v.pose = PoseBattleStance;
      v.done = 0;
      SendHome(d);
    } else {
      v.done = 1;
    }
  }
  for (int i = 0; i < 4; ++i) {
    ActorView& v = s.enemyView[i];
    if (row[i].kind == kNoEnemy) {
      v.done = 1;
    } else {
      v.pose = EnemyAtRest;
      v.done = 0;
      SendHome(i + 2);
    }
  }
  DrawActor(kEveryActor, PoseStanding, BubbleNone);
  host.RefreshBoard();
}

Task<> Game::ChooseCommand(int e) {
  // A cancelled card pick asks for the command again (not for (;;): see
  // PlayingTurn).
  for (bool ask = true; ask;) {
    const int command = co_await AskCommand(*this, e);
    s.battleCommand[e] = static_cast<int16_t>(command);
    switch (command) {
      case CommandAttack:
        DrawActor(e, PoseAttackStart, BubbleNone);
        host.RefreshBoard();
        if (s.players[e].character == 0) {
          co_await Pause(timing::kAttackWindup);
          DrawActor(e, PoseApproach, BubbleNone);
          host.RefreshBoard();
        }
        co_return;
      case CommandAlchemy:
        DrawActor(e, PoseBattleStance, BubbleNone);
        host.RefreshBoard();
        co_return;
      case CommandCard: {
        DrawActor(e, PoseBattleStance, BubbleNone);
        host.RefreshBoard();
        const int card = co_await OpenCardChoice(e, CardUseBattle);
        // Only a cancelled pick loops back to the command box; any other answer settles the
        // command.
        ask = card == ChoiceCancelled;
        break;
      }
      default:
        co_return;
    }
  }
}

Task<> Game::OnNextBattleTurnTimer() {
  host.StopTimer(Timer::NextBattleTurn);
  // The zeros are placeholders, as a resumed round rolls no enemies.
  co_await BattleRound(1, 0, 0, 0, 0);
}

}  // namespace perna
