// SPDX-License-Identifier: GPL-3.0-or-later
// The host of the engine on Qt: draws on MainWindow's pixel surfaces, plays the
// sounds, runs the one-shot timers and the boxes, and passes clicks and timer
// ticks to the engine's handlers. A wait of the engine suspends its frames;
// Qt's own event loop runs meanwhile, and the host resumes them when the
// wait is over. No wait runs an event loop of its own.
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
#include <optional>
#include <string_view>
#include <vector>

#include "state/game.h"
#include "state/host.h"
#include "view/boxes.h"
#include "view/history_window.h"
#include "view/main_window.h"
#include "view/pictures.h"
#include "view/sound_player.h"

namespace perna::view {

// The dat/ folder beside the executable, with a trailing '/'.
QString DefaultDataDir();

// A question's second answer that declines ("使わない", "やめておく"): Escape
// chooses it.
bool IsNoAnswer(const QString& caption);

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
  // The game is going away: its suspended frames are destroyed first.
  void Detach();
  // GameStart, as an entry from the UI: returns at the game's first wait.
  void StartGame();
  // Runs an engine entry point as a click would (a replayed input).
  void Run(const std::function<void()>& entry) { Dispatch(entry); }
  // Starts an engine step as an entry of its own, as a timer tick would (a
  // tool or a test plays a scene); `ended` runs once it has ended.
  void Start(Task<> step, std::function<void()> ended = {}) {
    DispatchTask(std::move(step), std::move(ended));
  }
  // The engine's frames suspended at a wait, one entry (a click, a tick) on
  // another: only the last may go on.
  int suspendedEntries() const { return static_cast<int>(entries_.size()); }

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
  // "セーブ" and "設定" on the turn menu: open the slot screen in save mode
  // / the settings box over the window and return; the game stays in its
  // turn menu until they close.
  std::function<void()> onOpenSaveScreen;
  std::function<void()> onOpenSettings;
  // H, or a right-click on the status panel: the stronger computer's advice
  // on the person's decision, in a box over `over`.
  std::function<void(QWidget* over)> onAdviceAsked;
  // Whether the person at this window may answer what the game asks now
  // (unset: always). A game played over the network leaves the other
  // person's decisions to them: their boxes show with every button off.
  std::function<bool()> personMayAnswer;
  // "終了" on the turn menu: when set, the person is asked first and
  // `quit` ends the game as the menu would; unset, the menu quits at once.
  std::function<void(std::function<void()> quit)> onQuitAsked;

  // ---- observers (tests, tools) ----
  // A wait for a person or a timer begins (the box is about to show).
  // Milliseconds on a steady clock; tests set their own.
  std::function<qint64()> now;
  // A press of Enter or Space this soon after a hurry does not press a box
  // (or an answer, or a card) that the hurried message led to.
  static constexpr qint64 kHurryGuardMs = 300;

  std::function<void(Wait)> onWaitStarted;
  // After the engine has run: a click or a tick passed to it, or a wait of
  // its that has ended.
  std::function<void()> onDispatched;
  std::function<void(std::string_view)> onSound;
  std::function<void(std::string_view)> onMessage;

  // ---- clock ----
  // Real durations are the game's times this factor; 0 runs without delays
  // (the game runs on through its pauses to its next decision or timer,
  // timers fire at once). Default 1.
  void SetTimeScale(double scale) { timeScale_ = scale; }
  double timeScale() const { return timeScale_; }

  // No sound device is touched (tests).
  void SetMuted(bool muted) { muted_ = muted; }
  // The game's sounds; the volume is set here.
  SoundPlayer& sound() { return sound_; }
  bool quitting() const { return quitting_; }
  // Ends the program: the game's suspended frames are destroyed (at once,
  // or as soon as the running one has suspended) and the application's
  // event loop is told to exit.
  void RequestQuit();
  // Leaves the game for the title: as RequestQuit, but the program goes on;
  // onReturnToTitle runs from the event loop after.
  void RequestLeave();
  // While held, the game's timers do not tick: a tick that comes is kept and
  // runs once the last hold is let go (the game stands at its next timer).
  void HoldTimers(bool hold);
  // Writes `text` (as shown, in the language chosen) in the message bar at
  // once (and in the history), for the program's own word to the person
  // ('\\' a line break).
  void ShowNotice(std::string_view text);

  QString dataDir() const { return dat_.dir(); }
  void SetDataDir(QString dir);
  // The built-in sheets; tests may replace them with their own pictures.
  Sheets& sheets() { return sheets_; }
  // The window's texts and its pictures with words in the language now chosen.
  void Retranslate();

  // ---- the person's comforts ----
  // The messages of this game so far, as stored ('\\' a line break).
  const QStringList& history() const { return history_; }
  // Shows the history window over `over` until Esc or B closes it (the
  // game's timers are held meanwhile).
  void OpenHistory(QWidget* over);
  void AskAdvice(QWidget* over);
  // The open history window, or nullptr.
  MessageHistoryWindow* historyWindow() const { return historyWindow_; }

  // ---- drawing procedures of the board view, for tests and tools ----
  // Character's piece in `pose` with its top left at (x, y), `bubble` (0
  // none) beside it.
  void DrawPieceAt(int character, int x, int y, int pose, int bubble);
  // Bubble `frame` of `character` with its top left at (x, y); `flipped`
  // turns its tail to the left (geometry::BubbleAt).
  void PutBubble(QImage& view, int x, int y, int character, int frame, bool flipped);
  void DrawCardFace(CardBox* card, int item);

  // ---- Host ----
  Waiting Pause(int ms) override;
  Waiting PumpEvents() override;
  Waiting PauseSteps(int steps, int ms, const int16_t& stop) override;
  Waiting SleepNoEvents(int ms) override;
  void StartTimer(Timer t, int ms) override;
  void StopTimer(Timer t) override;
  Waiting WaitUntil(std::function<bool()> done, Wait what) override;
  Waiting RunBox(const BoxState& box, const BoardPieces& board) override;
  void CloseBox(Box b) override;
  void Suspended(std::coroutine_handle<> h) override;

  void ShowMainScreen() override;
  void SetBusyCursor(bool busy) override;
  void OpenSaveScreen() override;
  void OpenSettings() override;
  void Quit() override;
  void ReturnToTitle() override;

  void PlaySound(std::string_view name) override;

  void MessageBegin(std::string_view text) override;
  void MessageChar(std::string_view ch, int x, int y) override;
  void MessageReveal(int typed, int cells) override;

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
  void ShowWinnerOnBoard(std::string_view background, const ScreenCells& cells,
                         const BoardPieces& board) override;

 protected:
  // The main window's keys and the message bar's clicks (docs/view.md).
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  bool MainWindowKey(int key);
  // Space, Enter or a click on the message bar: the message hurried.
  void Hurry();
  bool JustHurried() const;
  // The engine's top entry waits for `what` (not for a message or a pause).
  bool WaitsFor(Wait what) const;
  // The keys' mark in a card choice (a hand slot or -1) and on the answers.
  bool CardUsable(int n) const;
  void MarkCard(int n);
  void MarkFirstUsableCard();
  void MarkAnswer(int n);
  void MoveMark(bool right);

  // What an entry's frames wait for.
  struct WaitFor {
    enum Kind { Time, Sleep, Steps, Until, Box } kind = Time;
    bool over = false;  // Time, Sleep, Steps: the time has passed
    int stepsLeft = 0;  // Steps
    const int16_t* stop = nullptr;
    Wait what = Wait::CardChoice;  // Until
    std::function<bool()> done;  // Until, Box
    QTimer* clock = nullptr;     // Time, Sleep, Steps
    std::unique_ptr<ButtonBox> box;
    WaitFor() = default;
    WaitFor(const WaitFor&) = delete;
    WaitFor& operator=(const WaitFor&) = delete;
    ~WaitFor() {
      if (!clock) return;
      clock->stop();
      clock->deleteLater();
    }
  };
  // An entry (a click, a tick, the game's start) whose frames are suspended
  // at `at`, waiting for `wait`.
  struct Entry {
    Task<> task;
    std::coroutine_handle<> at;
    std::unique_ptr<WaitFor> wait;
    std::function<void()> ended;
  };

  // Runs a click's handler, then resumes what its change lets go on. A
  // click while the game sleeps waits until the sleep is over.
  void Dispatch(const std::function<void()>& handler);
  void DispatchInput(const std::function<void()>& handler);
  // A person's answer (a card, a button of a box or a question).
  void DispatchAnswer(const std::function<void()>& handler);
  // Starts an entry's task on top of the suspended ones.
  void DispatchTask(Task<> task, std::function<void()> ended = {});
  // Resumes the last suspended entry while its wait is over.
  void Settle();
  bool Over(const WaitFor& w) const;
  // A wait the next suspension will be at; ready when nothing to wait for.
  Waiting Await(std::unique_ptr<WaitFor> w);
  // Ready, or after a quit a wait that never ends.
  Waiting NothingToWaitFor() { return quitting_ ? Waiting{this} : Waiting{}; }
  void EndSleep();
  WaitFor* StartClock(std::unique_ptr<WaitFor>& w, int ms, bool repeat);
  void OnClock(WaitFor* w);
  void EndWait(Entry& e);
  // Destroys every suspended entry (a quit, leaving, the game's end).
  void DropEntries();
  void AfterQuit();
  void ReleaseHeldTicks();
  void ReleaseHeldInput();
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
  int holdTimers_ = 0;                            // depth of blocking sleeps
  std::array<bool, kTimerCount> held_{};          // ticks that came during one
  std::vector<std::function<void()>> heldInput_;  // clicks that came during one
  std::vector<Entry> entries_;                    // suspended, the last on top
  std::unique_ptr<WaitFor> nextWait_;             // for the suspension under way
  int running_ = 0;                               // engine code on the stack
  QPointer<ButtonBox> openBox_;
  const BoxState* openBoxState_ = nullptr;  // the engine's description of it
  Box openBoxKind_ = Box::None;
  double timeScale_ = 1.0;
  bool muted_ = false;
  bool quitting_ = false;
  bool leaving_ = false;  // RequestLeave: the title follows
  bool busy_ = false;
  bool shown_ = false;
  QFont messageFont_;
  QFont proportionalFont_;
  QStringList messageLines_;  // the message laid out, when the host sets it
  qsizetype messageRevealed_ = 0;  // characters of messageLines_ shown
  QFont cardFont_;
  SoundPlayer sound_;
  QStringList history_;
  QList<int> historyTurns_;  // the game's turn at each message of history_
  std::optional<qint64> lastHurry_;  // now() at the last hurry
  int markedCard_ = -1;
  int markedAnswer_ = 0;
  bool secondAnswerIsNo_ = false;
  QPointer<MessageHistoryWindow> historyWindow_;
};

// The main screen of one game: the host with its window, and the engine.
struct MainScreen {
  MainScreen(GameState& s, Rng& rng, QString dataDir = {})
      : host(std::move(dataDir)), game(s, host, rng) {
    host.Attach(&game);
  }
  ~MainScreen() { host.Detach(); }
  MainScreen(const MainScreen&) = delete;
  MainScreen& operator=(const MainScreen&) = delete;
  QtHost host;
  Game game;
};

}  // namespace perna::view
