// SPDX-License-Identifier: GPL-3.0-or-later
// A host without a window: a virtual clock, timers fired in due order, and a
// policy standing in for each person. A wait that nothing can end is an error.
#pragma once

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "state/game.h"
#include "state/host.h"

namespace perna {

// Makes the decisions of a person. Act makes at most one decision (through
// the game's handlers) and returns whether it did.
class Policy {
 public:
  virtual ~Policy() = default;
  virtual bool Act(Game& g, Wait what) = 0;
};

// Every decision drawn at random among the choices a person has (never save,
// settings or quit).
class RandomPolicy final : public Policy {
 public:
  explicit RandomPolicy(uint64_t seed) : rng_(seed) {}
  bool Act(Game& g, Wait what) override;

 private:
  int Pick(int n) { return static_cast<int>(rng_.Rnd() * n); }
  Mt19937Rng rng_;
  int discardDecidedTurn_ = -1;
};

class HeadlessHost : public Host {
 public:
  // Only a test logging the calls looks at the presentation.
  explicit HeadlessHost(GameState& s) : s_(s) { presents_ = false; }

  void Attach(Game* g) { game_ = g; }
  void SetPolicy(Policy* p) {
    policy_ = p;
    UpdateTimeless();
  }
  // A run that only wants the game and its trace (perna-sim, the
  // look-ahead): what only shows takes no game time (Host::Timeless), while
  // no policy or call log is set. The clock then adds up the timers alone;
  // the observers still get every message and sound, in order.
  void SetTimeless(bool on) {
    timelessAsked_ = on;
    UpdateTimeless();
  }
  long long now() const { return now_; }
  bool TimerRunning(Timer t) const { return (running_ >> static_cast<int>(t) & 1) != 0; }
  bool AnyTimerRunning() const { return running_ != 0; }

  // Fires the earliest running timer. Returns false if none runs.
  bool FireNext();

  // Plays a set-up game from GameStart to its end, or until maxTurns game
  // turns have been played (returns false then, or after a quit).
  bool PlayGame(int maxTurns);
  // The same from where the game stands, its steps after the one running.
  bool PlayOn(int maxTurns);
  // Runs an engine step to its end; false if the game quit meanwhile.
  bool Run(Task<> step);
  // "終了" was chosen: every wait since has stopped the game.
  bool quit() const { return quit_; }

  // Longest stretch of game time a single wait may take before it is called
  // a livelock.
  long long waitLimitMs = 24LL * 3600 * 1000;

  // Observers (trace, tests).
  std::function<void(std::string_view)> onMessage;
  std::function<void(std::string_view)> onSound;
  // When set, every host call is appended here as a short line (tests), and
  // the host presents.
  void SetCallLog(std::vector<std::string>* log) {
    callLog_ = log;
    presents_ = log != nullptr;
    UpdateTimeless();
  }

  // Host interface.
  Waiting Pause(int ms) override;
  Waiting PumpEvents() override;
  Waiting PauseSteps(int steps, int ms, const int16_t& stop) override;
  Waiting SleepNoEvents(int ms) override;
  bool NothingDueWithin(int ms) const override {
    return !presents_ && policy_ == nullptr && ms > 0 && nextDue_ - now_ >= ms;
  }
  void StartTimer(Timer t, int ms) override;
  void StopTimer(Timer t) override;
  Waiting WaitUntil(std::function<bool()> done, Wait what) override;
  Waiting RunBox(const BoxState& box, const BoardPieces& board) override;
  void CloseBox(Box b) override;
  bool ReadsMessages() const override { return presents_ || onMessage != nullptr; }
  void Quit() override;
  void PlaySound(std::string_view name) override;
  void MessageBegin(std::string_view text) override;
  void MessageChar(std::string_view ch, int x, int y) override;
  Size LoadEnemyPicture(int slot, int kind) override;
  std::array<Size, 2> LoadEffectPictures(int type) override;

  void ShowStatus(int player, const StatusView&) override {
    if (callLog_) Log("ShowStatus " + std::to_string(player));
  }
  void ShowHand(int player, const HandView&) override {
    if (callLog_) Log("ShowHand " + std::to_string(player));
  }
  void DrawPieceOnCell(const BoardPieces& board, int p, Pose pose, Bubble bubble) override;
  void DrawWalkStep(const BoardPieces& board, int stride, Pose pose, Bubble bubble) override;
  void DrawBattleScene(const BattleScene& scene) override;
  void ShowEventPicture(int picture, int position, int character) override;
  void HideEventPicture() override {
    if (callLog_) Log("HideEventPicture");
  }
  void ShowFoundCard(int item, int position, int character) override;
  void HideFoundCard() override {
    if (callLog_) Log("HideFoundCard");
  }
  void SetButtonVisible(Button b, bool visible) override;
  void ShowEnding(int character) override {
    if (callLog_) Log("ShowEnding " + std::to_string(character));
  }
  void ShowWinnerOnBoard(std::string_view background, const ScreenCells&,
                         const BoardPieces& board) override {
    if (callLog_)
      Log("ShowWinnerOnBoard " + std::to_string(board.current) + " " + std::string(background));
  }
  void DrawEffect(int layer, int x, int y) override;
  void WipeRect(int x, int y, int w, int h) override {
    if (callLog_)
      Log("WipeRect " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) +
          " " + std::to_string(h));
  }
  void RestoreView() override {
    if (callLog_) Log("RestoreView");
  }

 private:
  void Log(const std::string& line) {
    if (callLog_) callLog_->push_back(line);
  }
  void FireDue();
  void UpdateNextDue();
  // The observers are plain members: looked at again as each step runs.
  void UpdateTimeless() {
    timeless_ = timelessAsked_ && !presents_ && policy_ == nullptr && !quit_;
    traced_ = onMessage || onSound;
  }

  struct TimerSlot {
    long long due = 0;
    int interval = 0;
    long long seq = 0;
  };
  GameState& s_;
  Game* game_ = nullptr;
  Policy* policy_ = nullptr;
  std::vector<std::string>* callLog_ = nullptr;
  long long now_ = 0;
  long long seq_ = 0;
  std::array<TimerSlot, kTimerCount> timers_{};
  // Bit t: timer t runs. Mostly one does, so the searches go by the bits.
  uint32_t running_ = 0;
  static_assert(kTimerCount <= 32);
  // The earliest due time of a running timer, kNever when none runs.
  static constexpr long long kNever = std::numeric_limits<long long>::max();
  long long nextDue_ = kNever;
  bool quit_ = false;
  bool timelessAsked_ = false;
  // Every wait is done by the time it returns; after a quit none ends.
  Waiting Over() { return quit_ ? Waiting{this} : Waiting{}; }
};

}  // namespace perna
