// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/headless_host.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/asset_sizes.h"

namespace perna {

// Fires one timer, the earliest due, and moves the clock to it. The scan clears one bit of
// running_ per round and keeps both the winner and the earliest due time among the rest, so
// nextDue_ can be set without a second scan. With A due at 100 every 50 ms and B due at 120, A
// fires at 100, is due again at 150, and nextDue_ becomes 120. False means that no timer runs.
bool HeadlessHost::FireNext() {
  // The earliest running timer (the first started of those due together),
  // and the earliest due time of the others, in one pass.
  int best = -1;
  long long others = kNever;
  for (uint32_t m = running_; m != 0; m &= m - 1) {
    const int i = std::countr_zero(m);
    const TimerSlot& t = timers_[i];
    if (best < 0 || t.due < timers_[best].due ||
        (t.due == timers_[best].due && t.seq < timers_[best].seq)) {
      // The timer that loses its place as the earliest still counts among the others.
      if (best >= 0) others = std::min(others, timers_[best].due);
      best = i;
    } else {
      others = std::min(others, t.due);
    }
  }
  if (best < 0) return false;
  TimerSlot& t = timers_[best];
  // A pause may already have carried the clock past this due time, and game time must not run
  // backwards.
  if (t.due > now_) now_ = t.due;
  // A running timer fires again after its interval until its handler stops it.
  t.due += t.interval;
  // A fresh number puts this timer behind any other due at the same moment, so timers that tie
  // take turns.
  t.seq = ++seq_;
  // This must be set before the handler runs, since StartTimer and StopTimer compare against
  // nextDue_ when the handler calls them.
  nextDue_ = std::min(others, t.due);
  if (!quit_) Run(game_->OnTimer(static_cast<Timer>(best), true));
  return true;
}

bool HeadlessHost::Run(Task<> step) {
  if (quit_) return false;
  UpdateTimeless();
  return Finish(step);
}

// Scans the running timers again, for when the earliest one has moved or stopped. With none
// running, nextDue_ is left at kNever.
void HeadlessHost::UpdateNextDue() {
  nextDue_ = kNever;
  for (uint32_t m = running_; m != 0; m &= m - 1) {
    nextDue_ = std::min(nextDue_, timers_[std::countr_zero(m)].due);
  }
}

void HeadlessHost::FireDue() {
  // Most pauses (the message bar's 5 ms steps) pass no timer's due time.
  while (now_ >= nextDue_) FireNext();
}

Waiting HeadlessHost::Pause(int ms) {
  // A timeless host takes no time for a pause (the engine mostly does not
  // ask for one then).
  if (quit_ || timeless_) return Over();
  now_ += ms;
  FireDue();
  // A person may press "やめる" while the computer's discard prompt is typed.
  if (policy_ && s_.choiceState == ChoiceWaiting && s_.cardMode == CardDiscard &&
      s_.players[s_.chooser].controller == Computer) {
    // The result is not needed: a pause ends by itself whether or not the policy acted.
    policy_->Act(*game_, Wait::CardChoice);
  }
  return Over();
}

Waiting HeadlessHost::PumpEvents() {
  if (!quit_) FireDue();
  return Over();
}

// Takes up to `steps` pauses of `ms` each. `stop` is a reference because a handler run inside a
// pause may set it to 1, which ends the loop before the next step.
Waiting HeadlessHost::PauseSteps(int steps, int ms, const int16_t& stop) {
  if (timeless_) return Over();
  int k = 0;
  while (k < steps && !quit_) {
    if (stop == 1) break;
    // Steps that reach no timer's due time change nothing: take them at once
    // (unless a person's policy may act in a pause).
    const long long quiet = ms > 0 && !policy_ ? (nextDue_ - 1 - now_) / ms : 0;
    if (quiet > 0) {
      const int n = static_cast<int>(std::min<long long>(quiet, steps - k));
      now_ += static_cast<long long>(n) * ms;
      k += n;
      continue;
    }
    (void)Pause(ms);
    ++k;
  }
  return Over();
}

// Moves the clock but fires nothing; a timer that falls due meanwhile waits for the next FireDue
// or FireNext.
Waiting HeadlessHost::SleepNoEvents(int ms) {
  if (timeless_) return Over();
  now_ += ms;
  return Over();
}

void HeadlessHost::StartTimer(Timer t, int ms) {
  TimerSlot& slot = timers_[static_cast<int>(t)];
  const uint32_t bit = 1u << static_cast<int>(t);
  if (timeless_ && (running_ & ~bit) != 0) {
    // A game without its pauses is the same game only while one timer runs
    // at a time (Host::Timeless).
    throw std::logic_error(
        std::string("a game that takes no time for what it shows ran two timers at once: ") +
        TimerName(static_cast<Timer>(std::countr_zero(running_ & ~bit))) + " and " + TimerName(t));
  }
  // A timer started again may have been the earliest: the earliest due
  // time stays exact, as FireDue goes by it.
  const bool wasEarliest = (running_ & bit) != 0 && slot.due == nextDue_;
  running_ |= bit;
  slot.interval = ms;
  slot.due = now_ + ms;
  slot.seq = ++seq_;
  if (wasEarliest) {
    UpdateNextDue();
  } else if (slot.due < nextDue_) {
    nextDue_ = slot.due;
  }
  if (callLog_) Log(std::string("StartTimer ") + TimerName(t));
}

void HeadlessHost::StopTimer(Timer t) {
  TimerSlot& slot = timers_[static_cast<int>(t)];
  // Only the earliest timer's end moves the earliest due time.
  const uint32_t bit = 1u << static_cast<int>(t);
  // Read before the bit is cleared, or it would always be false. If another timer is due at the
  // same moment, the new scan finds the same time again.
  const bool earliest = (running_ & bit) != 0 && slot.due == nextDue_;
  running_ &= ~bit;
  if (earliest) UpdateNextDue();
}

// Runs the game until `done` holds, testing it first so that a wait already over takes no time.
// The policy is asked before any timer fires, and after it acts `done` is tested again with the
// clock unmoved. On quitting it returns even though `done` may not hold.
Waiting HeadlessHost::WaitUntil(std::function<bool()> done, Wait what) {
  const long long start = now_;
  while (!quit_ && !done()) {
    if (policy_ && policy_->Act(*game_, what)) continue;
    if (!FireNext()) {
      throw DeadlockError(std::string("deadlock: nothing can end the wait for the ") +
                          WaitName(what) + " (turn " + std::to_string(s_.turnNumber) + ")");
    }
    // The limit is in game time since this wait began, not in real time. It catches timers that
    // keep firing without ever ending the wait.
    if (now_ - start > waitLimitMs) {
      throw DeadlockError(std::string("livelock: the wait for the ") + WaitName(what) +
                          " has run for " + std::to_string((now_ - start) / 1000) +
                          " s of game time (turn " + std::to_string(s_.turnNumber) + ")");
    }
  }
  return Over();
}

Waiting HeadlessHost::RunBox(const BoxState& box, const BoardPieces& /*board*/) {
  const Box b = box.kind;
  if (b == Box::None) return Over();
  if (callLog_) Log(b == Box::TurnMenu ? "RunBox TurnMenu" : "RunBox BattleCommandBox");
  // `box` is captured by reference to see the game change it, and `b` by value to remember the
  // kind it opened with. Any change of kind ends the wait, to another box as well as to none.
  return WaitUntil([&box, b] { return box.kind != b; },
                   b == Box::TurnMenu ? Wait::TurnMenu : Wait::BattleCommandBox);
}

void HeadlessHost::CloseBox(Box) {}

void HeadlessHost::Quit() {
  Log("Quit");
  quit_ = true;
  timeless_ = false;
}

void HeadlessHost::PlaySound(std::string_view name) {
  // The hook is called whether or not calls are logged. The log text is built only when it is
  // wanted.
  if (onSound) onSound(name);
  if (callLog_) Log("sound " + std::string(name));
}

void HeadlessHost::MessageBegin(std::string_view text) {
  if (onMessage) onMessage(text);
  if (callLog_) Log("msg " + std::string(text));
}

void HeadlessHost::MessageChar(std::string_view ch, int x, int y) {
  if (callLog_) Log("char " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(ch));
}

Size HeadlessHost::LoadEnemyPicture(int slot, int kind) {
  if (callLog_) Log("LoadEnemyPicture " + std::to_string(slot) + " " + std::to_string(kind));
  // No picture is loaded: the game only gets the size from the table, for kinds 0 to 6, and a
  // default Size for others.
  return kind >= 0 && kind < 7 ? kEnemySize[kind] : Size{};
}

std::array<Size, 2> HeadlessHost::LoadEffectPictures(int type) {
  if (callLog_) Log("LoadEffectPictures " + std::to_string(type));
  if (type < 1 || type > 4) return {};
  // Types count from 1 and the tables from 0, so type 4 reads entry 3.
  return {kEffectSize[type - 1], kEffectFlightSize[type - 1]};
}

void HeadlessHost::DrawPieceOnCell(const BoardPieces& /*board*/, int p, Pose pose, Bubble bubble) {
  if (callLog_)
    Log("DrawPieceOnCell " + std::to_string(p) + " " + std::to_string(pose) + " " +
        std::to_string(bubble));
}

void HeadlessHost::DrawWalkStep(const BoardPieces& board, int stride, Pose pose, Bubble bubble) {
  if (callLog_)
    Log("DrawWalkStep " + std::to_string(board.pieces[board.current].position) + " " +
        std::to_string(stride) + " " + std::to_string(pose) + " " + std::to_string(bubble));
}

void HeadlessHost::DrawBattleScene(const BattleScene& scene) {
  if (callLog_)
    Log("DrawBattleScene " + std::to_string(scene.heroBubble[0]) + " " +
        std::to_string(scene.heroBubble[1]));
}

void HeadlessHost::ShowEventPicture(int picture, int position, int character) {
  if (callLog_)
    Log("ShowEventPicture " + std::to_string(picture) + " " + std::to_string(position) + " " +
        std::to_string(character));
}

void HeadlessHost::ShowFoundCard(int item, int position, int character) {
  if (callLog_)
    Log("ShowFoundCard " + std::to_string(item) + " " + std::to_string(position) + " " +
        std::to_string(character));
}

void HeadlessHost::SetButtonVisible(Button b, bool visible) {
  if (!callLog_) return;
  // Indexed by the value of Button, so the names must stay in the order of that enum.
  static const char* kNames[] = {"CancelCard", "Answer0", "Answer1", "BackToTitle"};
  Log(std::string(visible ? "Show " : "Hide ") + kNames[static_cast<int>(b)]);
}

void HeadlessHost::DrawEffect(int layer, int x, int y) {
  if (callLog_)
    Log("DrawEffect " + std::to_string(layer) + " " + std::to_string(x) + " " + std::to_string(y));
}

bool HeadlessHost::PlayGame(int maxTurns) {
  if (!Run(game_->GameStart())) return false;
  return PlayOn(maxTurns);
}

// Fires timers one after another until the game is over; true means it was finished. `maxTurns` is
// compared with the game's own turn number, not counted from this call: a game already at turn 30
// returns false at once for a limit of 20.
bool HeadlessHost::PlayOn(int maxTurns) {
  UpdateTimeless();
  while (!s_.gameOver) {
    if (quit_) return false;
    if (s_.turnNumber > maxTurns) return false;
    if (!FireNext()) throw DeadlockError("deadlock: the game stopped with no timer running");
  }
  return true;
}

// ---- the random person ----

bool RandomPolicy::Act(Game& g, Wait what) {
  GameState& s = g.s;
  switch (what) {
    case Wait::TurnMenu: {
      if (s.players[s.currentPlayer].controller != Person) return false;
      std::vector<int> choices;
      for (int b = 1; b <= 2; ++b) {
        if (s.box.enabled[b - 1]) choices.push_back(b);
      }
      if (choices.empty()) return false;
      // `choices` holds button numbers from 1, while `enabled` is indexed from 0.
      g.OnTurnMenuChosen(choices[Pick(static_cast<int>(choices.size()))]);
      return true;
    }
    case Wait::BattleCommandBox: {
      std::vector<int> choices;
      for (int b = 1; b <= 3; ++b) {
        if (s.box.enabled[b - 1]) choices.push_back(b);
      }
      if (choices.empty()) return false;
      g.OnBattleCommandChosen(choices[Pick(static_cast<int>(choices.size()))]);
      return true;
    }
    case Wait::CardChoice: {
      const PlayerState& hand = s.players[s.chooser];
      if (hand.controller != Person) {
        // A person may still say "やめる" to a computer's discard: decided
        // once per discard (there is at most one in a game turn).
        if (s.cardMode != CardDiscard || s.turnNumber == discardDecidedTurn_) return false;
        // Noted before the draw, so that a refusal also stands for the later pauses of the same
        // turn.
        discardDecidedTurn_ = s.turnNumber;
        if (Pick(4) != 0) return false;
        g.OnCardChoiceCancelled();
        return true;
      }
      std::vector<int> choices;
      for (int i = 0; i < hand.cardCount; ++i) {
        if (Game::Pickable(s.cardMode, hand.cards[i])) choices.push_back(i);
      }
      // One value more than there are cards stands for cancelling. With slots 1 and 4 pickable, 0
      // clicks slot 1, 1 clicks slot 4 and 2 cancels; with nothing pickable, cancelling is the
      // only outcome.
      const int pick = Pick(static_cast<int>(choices.size()) + 1);
      if (pick == static_cast<int>(choices.size())) {
        g.OnCardChoiceCancelled();
      } else {
        g.OnCardClicked(choices[pick]);
      }
      return true;
    }
    case Wait::Question:
      if (s.players[s.currentPlayer].controller != Person) return false;
      g.OnAnswerChosen(Pick(2));
      return true;
    case Wait::BattlePhase:
      return false;
  }
  return false;
}

}  // namespace perna
