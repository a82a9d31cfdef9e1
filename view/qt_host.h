// SPDX-License-Identifier: GPL-3.0-or-later
// The host of the engine on Qt: draws on MainWindow's pixel surfaces, plays the
// sounds, runs the one-shot timers, the modal boxes and every wait as event
// loops, and passes clicks and timer ticks to the engine's handlers.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "state/game.h"
#include "state/host.h"
#include "view/boxes.h"
#include "view/history_window.h"
#include "view/main_window.h"
#include "view/pictures.h"
#include "view/sound_player.h"

class QEventLoop;

namespace perna::view {

// The dat/ folder beside the executable, with a trailing '/'.
QString DefaultDataDir();

class QtHost final : public QObject, public Host {
  Q_OBJECT
 public:
  // dataDir: where the pictures and sounds are (empty: DefaultDataDir()).
  // Builds MainWindow (hidden until the engine shows it). The host draws
  // only what the engine's calls pass it: it never reads the game's state.
  explicit QtHost(QString dataDir = {});
  ~QtHost() override;

  // The engine whose handlers the clicks and timers call.
  void Attach(Game* g) { game_ = g; }
  // GameStart, as an entry from the UI: returns after the first turn; a quit
  // during it ends quietly (quitting() then holds).
  void StartGame();
  // Runs an engine entry point as a click would (a replayed input).
  void Run(const std::function<void()>& entry) { Dispatch(entry); }

  MainWindow& mainWindow() { return *window_; }
  // The open box, or nullptr.
  TurnMenu* turnMenu() const {
    return openBoxKind_ == Box::TurnMenu ? static_cast<TurnMenu*>(openBox_.data()) : nullptr;
  }
  BattleCommandBox* battleCommandBox() const {
    return openBoxKind_ == Box::BattleCommandBox ? static_cast<BattleCommandBox*>(openBox_.data())
                                                 : nullptr;
  }

  // ---- hooks for the screens around the game ----
  // "タイトルに戻る": MainWindow is hidden, then this runs from the event loop
  // (no engine frame is active, so it may delete this host and the game).
  std::function<void()> onReturnToTitle;
  // "セーブ" and "設定" on the turn menu: run at once, inside the menu; show
  // the slot screen in save mode / the settings box modally and return.
  std::function<void()> onOpenSaveScreen;
  std::function<void()> onOpenSettings;

  // ---- observers (tests, tools) ----
  // A wait for a person or a timer begins (the box is about to show).
  std::function<void(Wait)> onWaitStarted;
  // After every click or timer passed to the engine.
  std::function<void()> onDispatched;
  std::function<void(std::string_view)> onSound;
  std::function<void(std::string_view)> onMessage;

  // ---- clock ----
  // Real durations are the game's times this factor; 0 runs without delays
  // (pauses only handle pending events, timers fire at once). Default 1.
  void SetTimeScale(double scale) { timeScale_ = scale; }
  double timeScale() const { return timeScale_; }

  // No sound device is touched (tests).
  void SetMuted(bool muted) { muted_ = muted; }
  // The game's sounds; the volume is set here.
  SoundPlayer& sound() { return sound_; }
  bool quitting() const { return quitting_; }
  // Ends the program from outside the engine (a timer, the window system):
  // every wait and box returns and the engine's frames unwind by
  // QuitRequested. Never throws, so Qt may call it from any slot.
  void RequestQuit();
  // Leaves the game for the title from outside the engine: as RequestQuit,
  // but the program goes on; once the engine's frames have unwound,
  // onReturnToTitle runs from the event loop.
  void RequestLeave();
  // While held, the game's timers do not tick: a tick that comes is kept and
  // runs once the last hold is let go (the game stands at its next timer).
  void HoldTimers(bool hold);
  // Writes `text` in the message bar at once (and in the history), for the
  // program's own word to the person ('\\' a line break).
  void ShowNotice(std::string_view text);

  QString dataDir() const { return dat_.dir(); }
  void SetDataDir(QString dir);
  // The built-in sheets; tests may replace them with their own pictures.
  Sheets& sheets() { return sheets_; }

  // ---- the person's comforts ----
  // The messages of this game so far, as stored ('\\' a line break).
  const QStringList& history() const { return history_; }
  // Shows the history window over `over` until Esc or B closes it (modal:
  // the game waits meanwhile).
  void OpenHistory(QWidget* over);
  // The open history window, or nullptr.
  MessageHistoryWindow* historyWindow() const { return historyWindow_; }

  // ---- drawing procedures of the board view, for tests and tools ----
  // Character's piece in `pose` with its top left at (x, y), `bubble` (0
  // none) beside it.
  void DrawPieceAt(int character, int x, int y, int pose, int bubble);
  void DrawCardFace(CardBox* card, int item);

  // ---- Host ----
  void Pause(int ms) override;
  void PumpEvents() override;
  void SleepNoEvents(int ms) override;
  void StartTimer(Timer t, int ms) override;
  void StopTimer(Timer t) override;
  void WaitUntil(const std::function<bool()>& done, Wait what) override;
  void RunBox(const BoxState& box, const BoardPieces& board) override;
  void CloseBox(Box b) override;

  void ShowMainScreen() override;
  void SetBusyCursor(bool busy) override;
  void OpenSaveScreen() override;
  void OpenSettings() override;
  void Quit() override;
  void ReturnToTitle() override;

  void PlaySound(std::string_view name) override;

  void MessageBegin(std::string_view text) override;
  void MessageChar(std::string_view ch, int x, int y) override;

  void LoadBackground(std::string_view name) override;
  void ComposeScreen(const ScreenCells& cells) override;
  void DrawPieceOnCell(const BoardPieces& board, int player, Pose pose, Bubble bubble) override;
  void DrawWalkStep(const BoardPieces& board, int stride, Pose pose, Bubble bubble) override;
  void RestoreView() override;
  void RefreshBoard() override;

  void DiceBoxOpen() override;
  void DiceBoxFrame(bool tumbling, int frame, int step) override;
  void DiceBoxClose() override;

  void HideEventPicture() override;
  void ShowEventPicture(int picture, int position, int character) override;

  void ShowFoundCard(int item, int position, int character) override;
  void HideFoundCard() override;
  void ShowStatus(int player, const StatusView& status) override;
  void ShowHand(int player, const HandView& hand) override;
  void SetButtonVisible(Button b, bool visible) override;
  void SetButtonEnabled(Button b, bool enabled) override;
  void SetAnswerCaptions(std::string_view first, std::string_view second) override;
  void SetCardsEnabled(bool enabled) override;

  Size LoadEnemyPicture(int slot, int kind) override;
  void DrawBattleScene(const BattleScene& scene) override;
  std::array<Size, 2> LoadEffectPictures(int type) override;
  void WipeRect(int x, int y, int w, int h) override;
  void DrawEffect(int layer, int x, int y) override;

  void ShowEnding(int character) override;

 protected:
  // The main window's keys and the message bar's clicks (docs/view.md).
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool MainWindowKey(int key);
  struct ActiveWait {
    const std::function<bool()>* done;
    QEventLoop* loop;
  };

  // Runs an engine entry point for the UI: a quit unwinds to here; then the
  // waits whose condition now holds are ended.
  void Dispatch(const std::function<void()>& entry);
  void RecheckWaits();
  void ThrowIfQuitting() const;
  void LeaveOnceUnwound();
  void ReleaseHeldTicks();
  int Scaled(int ms) const;
  QPushButton* ButtonFor(Button b) const;
  const QImage& PoseImage(int character, int pose) const;
  Size PoseSize(int character, int pose) const;
  // Where `piece` stands on the board in `pose`, by that picture's size.
  QRect PieceRect(const PieceView& piece, int pose) const;
  void PlaceBox(ButtonBox* box, Box kind, const BoardPieces& board);

  Game* game_ = nullptr;
  std::unique_ptr<MainWindow> window_;
  Sheets sheets_;
  DatPictures dat_;
  std::array<QTimer*, kTimerCount> timers_{};
  int holdTimers_ = 0;                    // depth of blocking sleeps
  std::array<bool, kTimerCount> held_{};  // ticks that came during one
  std::vector<ActiveWait*> waits_;
  QPointer<ButtonBox> openBox_;
  const BoxState* openBoxState_ = nullptr;  // the engine's description of it
  Box openBoxKind_ = Box::None;
  double timeScale_ = 1.0;
  bool muted_ = false;
  bool quitting_ = false;
  bool leaving_ = false;  // RequestLeave: the title follows the unwinding
  int dispatchDepth_ = 0;  // engine entries running, one inside another
  bool busy_ = false;
  bool shown_ = false;
  QFont messageFont_;
  QFont cardFont_;
  SoundPlayer sound_;
  QStringList history_;
  QPointer<MessageHistoryWindow> historyWindow_;
};

// The main screen of one game: the host with its window, and the engine.
struct MainScreen {
  MainScreen(GameState& s, Rng& rng, QString dataDir = {})
      : host(std::move(dataDir)), game(s, host, rng) {
    host.Attach(&game);
  }
  QtHost host;
  Game game;
};

}  // namespace perna::view
