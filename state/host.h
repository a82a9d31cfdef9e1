// SPDX-License-Identifier: GPL-3.0-or-later
// The one interface through which the engine reaches the world. The engine
// never draws, plays a sound, sleeps or waits by itself: it asks its host, in
// four groups: time and waits, navigation, sound, and the screen.
//
// Re-entry: a call that "re-enters" may run the engine's handlers (OnTimer,
// OnCardClicked, OnAnswerChosen, ...) before it returns, so the engine makes
// it only where its state is whole. Every other call returns without calling
// back. The host learns about the game only from what these calls pass it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "state/asset_sizes.h"
#include "state/codes.h"
#include "state/game_state.h"
#include "state/geometry.h"
#include "state/task.h"

namespace perna {

// A wait that nothing can ever end (headless host only).
class DeadlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A player's hand as the row of cards shows it, left to right.
struct HandView {
  int count = 0;
  std::array<int16_t, kHandSize> cards{};
};

// What the status panel shows of a player, and the hand row with it. The
// texts are in the language shown.
struct StatusView {
  std::string nameLine;  // "COM " for the computer, the name, "(休)" or "(鈍)"
  int hp = 0;
  int maxHp = 0;
  int attack = 0;
  int alchemy = 0;
  int agility = 0;
  std::string place;  // the area and the cell, as "森2-5" ("Forest 2-5")
  HandView hand;
};

// A player's piece as the board view shows it.
struct PieceView {
  int position = 0;
  int character = 0;     // 0 A, 1 B
  bool resting = false;  // asleep: drawn lying down when it stands still
};

// The pieces on the board and whose turn it is. Only the pieces on the
// current player's screen are drawn, character B's first so A stands in
// front.
struct BoardPieces {
  std::array<PieceView, 2> pieces{};
  int current = 0;           // the current player
  int characterBPlayer = 0;  // the player of character B

  bool Shown(int player) const {
    return player == current ||
           geometry::OnOneScreen(pieces[player].position, pieces[current].position);
  }
  std::array<int, 2> DrawingOrder() const {
    return characterBPlayer == 1 ? std::array<int, 2>{1, 0} : std::array<int, 2>{0, 1};
  }
  // The pose of a piece that stands still on its cell.
  Pose StillPose(int player) const { return pieces[player].resting ? PoseResting : PoseStanding; }
};

// The ten cells of the screen the board view shows, from its first cell.
using ScreenCells = std::array<uint8_t, geometry::kCellsPerScreen>;

// A hero or an enemy in the battle scene: its frame and its top left.
struct ActorPlace {
  bool shown = false;
  int pose = 0;
  int x = 0;
  int y = 0;
};

// The battle scene as it is drawn over the background: the heroes on the
// battle's cell (heroBubble[b] drawn beside hero b, 0 none) and the enemies
// in their slots (each picture loaded by LoadEnemyPicture).
struct BattleScene {
  std::array<ActorPlace, 2> heroes{};
  std::array<int, 2> heroCharacter{};
  std::array<int, 2> heroBubble{};
  std::array<ActorPlace, 4> enemies{};
};

class Host;

// What a host's wait gives the engine to co_await. A host that has done the
// wait by the time it returns gives a ready one; otherwise the engine's
// frames suspend and the host resumes the handle it is given once the wait
// is over (or never: a quit).
struct [[nodiscard]] Waiting {
  Host* host = nullptr;  // null: the wait is over
  bool await_ready() const noexcept { return host == nullptr; }
  void await_suspend(std::coroutine_handle<> h) const;
  void await_resume() const noexcept {}
};

// A step taken without a frame of its own (on a host that does not present,
// whose waits end before they return or never) gives this where a wait did
// not end: the rest of the step is that wait, never over, as its frame's
// would be.
Task<> Halted(Waiting w);
// An ended task where the wait w has ended, else Halted(w).
inline Task<> After(Waiting w) { return w.await_ready() ? Task<>() : Halted(w); }

class Host {
 public:
  virtual ~Host() = default;

  // ==== time and waits ====
  // Each wait is co_awaited by the engine.

  // Pause ms; pending events (clicks, due timers) run meanwhile. Re-enters.
  virtual Waiting Pause(int ms) = 0;
  // Let pending events run once. Re-enters.
  virtual Waiting PumpEvents() = 0;
  // `steps` pauses of ms each, ending early once an event has set `stop` to 1
  // (the message bar's reading pause). A host with a virtual clock may skip
  // the steps in which nothing can happen. Re-enters.
  virtual Waiting PauseSteps(int steps, int ms, const int16_t& stop) = 0;
  // Sleep without handling events: clicks wait and timer ticks are held
  // until it is over. Does not re-enter.
  virtual Waiting SleepNoEvents(int ms) = 0;
  // True when a Pause(ms) would end exactly as a run of shorter pauses
  // adding up to ms: no timer comes due before its end and no person may act
  // meanwhile (a host with a virtual clock and no one to ask). Never true for
  // a host that presents: its frames are drawn one by one.
  virtual bool NothingDueWithin(int /*ms*/) const { return false; }
  // One-shot timers: Game::OnTimer(t) runs ms later, from a wait or the
  // host's own event loop. Neither call waits.
  virtual void StartTimer(Timer t, int ms) = 0;
  virtual void StopTimer(Timer t) = 0;
  // Handle events until done() holds; `what` names the wait. Re-enters: the
  // handlers that run are what make done() hold. `done` lives until the
  // wait is over.
  virtual Waiting WaitUntil(std::function<bool()> done, Wait what) = 0;
  // Show the box `box` describes (its kind and which buttons are enabled;
  // the engine keeps it current while the box is open) until the engine has
  // closed it. The turn menu is placed where it hides none of `board`'s
  // pieces. Re-enters: a button runs OnTurnMenuChosen or
  // OnBattleCommandChosen.
  virtual Waiting RunBox(const BoxState& box, const BoardPieces& board) = 0;
  // The engine has closed box b (box.kind is no longer b). Does not wait.
  virtual void CloseBox(Box b) = 0;
  // A host that suspends: the engine's frames wait at `h` for the wait the
  // host last returned.
  virtual void Suspended(std::coroutine_handle<> /*h*/) {}
  // False when nobody sees the game (the headless host): the engine then
  // leaves out the calls that only draw, and takes a message's typing pauses
  // as one wait. The clock runs exactly as it would, so timers fire at the
  // same moments and the game is the same. Such a host ends every wait
  // before it returns (or never: a quit), so the engine may take those waits
  // without a frame of its own.
  bool Presents() const { return presents_; }
  // True when, besides, no person plays in the game and it only wants the
  // game (perna-sim, the look-ahead): what only shows (messages, sounds,
  // pauses, animations) then takes no game time, and only the timers move
  // the clock. The game is the same: at most one timer runs at a time, and
  // the only ones that can come due inside a pause are a computer's card
  // and answer, whose prompts do nothing after their click
  // (docs/architecture.md, "A game nobody watches takes no time").
  bool Timeless() const { return timeless_; }
  // Then whether a trace still reads the messages and hears the sounds: they
  // are given to it in order, with no time between them.
  bool Traced() const { return traced_; }

  // ==== navigation ====

  // Show the main window (the first turn of a game). Does not re-enter.
  virtual void ShowMainScreen() {}
  virtual void SetBusyCursor(bool /*busy*/) {}
  // The turn menu's "セーブ": opens the slot screen and returns; the game
  // stays in its turn menu until the screen closes. A save made there calls
  // GameSaved.
  virtual void OpenSaveScreen() {}
  // The turn menu's "設定": the settings box, the same way. Its "OK" calls
  // ChangeSettings.
  virtual void OpenSettings() {}
  // End the program ("終了"): returns, and the game ends at its next wait,
  // which never ends (the host destroys the game's suspended frames).
  virtual void Quit() = 0;
  // "タイトルに戻る": the title screen once the engine has returned (the
  // host does it from its event loop). Does not re-enter.
  virtual void ReturnToTitle() {}

  // ==== sound ====

  // Already filtered by the game's sound setting. Does not re-enter.
  virtual void PlaySound(std::string_view name) = 0;

  // ==== the screen ====
  // None of these re-enters. Positions on the board view come from
  // state/geometry.h; the pieces, the screen's cells and the battle scene
  // are drawn from what the calls pass.

  // -- message bar --
  // A new message: clear the bar. `text` is the whole message in the
  // language shown.
  virtual void MessageBegin(std::string_view /*text*/) {}
  // False when nothing reads the messages (no bar and no trace): the engine
  // then builds no message text and makes no MessageBegin call. A host that
  // presents reads them.
  virtual bool ReadsMessages() const { return true; }
  // Draw one character (UTF-8) at (x, y) of the bar and show it.
  virtual void MessageChar(std::string_view /*ch*/, int /*x*/, int /*y*/) {}
  // A message in a language the host lays out itself (MessageBegin gave
  // it): show the first `typed` of its `cells` steps' worth, all of it at
  // the last. The steps are the Japanese text's, so it takes as long.
  virtual void MessageReveal(int /*typed*/, int /*cells*/) {}

  // -- board view --
  // The named background becomes the board's.
  virtual void LoadBackground(std::string_view /*name*/) {}
  // The board without pieces, from the background and the screen's cells,
  // shown.
  virtual void ComposeScreen(const ScreenCells& /*cells*/) {}
  // Player's piece on its cell in `pose` (PoseNone: not drawn) with `bubble`
  // beside it (BubbleRestore: what the last bubble covered put back).
  virtual void DrawPieceOnCell(const BoardPieces& /*board*/, int /*player*/, Pose /*pose*/,
                               Bubble /*bubble*/) {}
  // The current player's piece walking from its cell to the next, `stride`
  // pixels on, the other shown pieces as they stand.
  virtual void DrawWalkStep(const BoardPieces& /*board*/, int /*stride*/, Pose /*pose*/,
                            Bubble /*bubble*/) {}
  // The board without pieces shown again.
  virtual void RestoreView() {}
  virtual void RefreshBoard() {}

  // -- dice box --
  virtual void DiceBoxOpen() {}
  // Frame `frame` of the die, at rest or in a tumble, at `step` of its path
  // (geometry::DiceAtRest, geometry::DiceTumbling), over the board.
  virtual void DiceBoxFrame(bool /*tumbling*/, int /*frame*/, int /*step*/) {}
  virtual void DiceBoxClose() {}

  // -- event picture --
  virtual void HideEventPicture() {}
  // Event picture `picture` (a FieldEventId or kBigBirdFlyingPicture) beside
  // the piece of `character` on the cell of `position`
  // (geometry::EventPictureAt).
  virtual void ShowEventPicture(int /*picture*/, int /*position*/, int /*character*/) {}

  // -- cards, status, buttons --
  // The card of `item`, found on the cell of `position` by `character`.
  virtual void ShowFoundCard(int /*item*/, int /*position*/, int /*character*/) {}
  virtual void HideFoundCard() {}
  // Player's status in the panel and their hand in the row of cards.
  virtual void ShowStatus(int /*player*/, const StatusView& /*status*/) {}
  virtual void ShowHand(int /*player*/, const HandView& /*hand*/) {}
  virtual void SetButtonVisible(Button /*b*/, bool /*visible*/) {}
  virtual void SetButtonEnabled(Button /*b*/, bool /*enabled*/) {}
  // The two answers of a question, in the language shown.
  virtual void SetAnswerCaptions(std::string_view /*first*/, std::string_view /*second*/) {}
  virtual void SetCardsEnabled(bool /*enabled*/) {}

  // -- battle scene --
  // Load enemy<kind + 1> into enemy(slot); returns its size.
  virtual Size LoadEnemyPicture(int slot, int kind) = 0;
  // Recompose the scene from the background and `scene`.
  virtual void DrawBattleScene(const BattleScene& /*scene*/) {}
  // Load effect<type> and effect<type>b; returns their sizes.
  virtual std::array<Size, 2> LoadEffectPictures(int type) = 0;
  // Copy the w x h rectangle at (x, y) from the background onto the view.
  virtual void WipeRect(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
  // Draw effect picture `layer` (0 or 1) keyed at (x, y) of the view.
  virtual void DrawEffect(int /*layer*/, int /*x*/, int /*y*/) {}

  // -- end of a game --
  // The ending picture of `character`, over the middle of the board view.
  virtual void ShowEnding(int /*character*/) {}
  // The board of the screen the winner stands on, `background` behind the
  // `cells`, with the pieces of `board` (its current player the winner):
  // the end of a game the computer won, drawn over whatever was shown.
  virtual void ShowWinnerOnBoard(std::string_view /*background*/, const ScreenCells& /*cells*/,
                                 const BoardPieces& /*board*/) {}

 protected:
  // What Presents() answers; a host that draws nothing says false.
  bool presents_ = true;
  // What Timeless() and Traced() answer.
  bool timeless_ = false;
  bool traced_ = false;
};

inline void Waiting::await_suspend(std::coroutine_handle<> h) const { host->Suspended(h); }

}  // namespace perna
