// SPDX-License-Identifier: GPL-3.0-or-later
// The program around the games: the title screen first, the set-up and slot
// screens, one main screen per game, and the way back to the title.
#pragma once

#include <QHostAddress>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "screens/net_screen.h"
#include "screens/save_store.h"
#include "screens/screens.h"
#include "state/game_state.h"
#include "state/record.h"
#include "state/rng.h"
#include "state/text.h"

namespace perna {

namespace view {
struct MainScreen;
}
class UserSettings;
class ReplayPolicy;
class StrongMind;
class NetPlay;
struct NetRejoin;
namespace net {
class PeerLink;
class NetHost;
class NetJoin;
struct Welcome;
}  // namespace net

class Program : public QObject {
  Q_OBJECT
 public:
  // The first game's generator is seeded with `seed`, the seed its record
  // holds (GameSeed(S, 0) for --seed S, as perna-sim's first game). Game n
  // of the run is then the first game of --seed RunSeedOf(seed) + n, so
  // every game has a --seed that starts it again.
  Program(QString assetDir, QString saveDir, uint64_t seed);
  ~Program() override;

  // Shows the title screen (the program's first window).
  void Start();
  // Plays a game record back in the window instead of the title: each
  // recorded input is given `delayMs` after the game asks for it; once the
  // record runs out the person plays on. Returns false (with `error`) for a
  // record that cannot be replayed.
  void StartReplay(const GameRecord& r, int delayMs);
  // Plays a game with a person on another computer over `link`: the game
  // `w` says, this side's person playing the host's seat when `hosting`,
  // else the other.
  // `rejoin` says how to find the other side again if the link drops.
  // A game hosted again from its record has `past`: its inputs so far, played
  // at once and silently.
  void StartNetGame(std::unique_ptr<net::PeerLink> link, const net::Welcome& w, bool hosting,
                    const NetRejoin& rejoin, const std::vector<Input>& past = {});
  // The network game being played, or null.
  NetPlay* netPlay() const { return net_.get(); }
  // --host: the set-up screen for two people, then this side listens on
  // `address` and `port` (0: any free port) for the other.
  // With `again`, no set-up: the game of that record is hosted again, to go
  // on where it stopped (the person hosting plays player 0).
  void StartHosting(const QHostAddress& address, quint16 port, const GameRecord* again = nullptr);
  // --join: the network screen's join page, filled in, joining at once.
  void StartJoining(const QString& address, const QString& code);
  // The network screen (NET on the title), while it is open.
  NetScreen* netScreen() const { return netScreen_.get(); }
  // Hosting: the port listened on and the join code, once listening.
  quint16 hostingPort() const;
  QString hostingCode() const;
  // The box that says a network game cannot go on, while it is open.
  QMessageBox* netStoppedBox() const { return netStoppedBox_; }
  // Set when a replay stops early: a record that does not fit, or its end.
  QString replayNote() const { return replayNote_; }
  // Whether recorded inputs are still being given (false once the record
  // ran out or stopped fitting: the person plays on).
  bool replaying() const { return replay_ && replayOn_; }
  // The box that says a replay stopped because the record does not fit
  // (play on, or back to the title), while it is open.
  QMessageBox* replayStoppedBox() const { return replayBox_; }
  // 「ゲームを終了しますか?」, asked when the window is closed or 終了 is
  // chosen on the turn menu during a game.
  QMessageBox* quitBox() const { return quitBox_; }
  // The last notice the program gave the person in a box of its own (a
  // record that cannot be written), for tests.
  QString lastNotice() const { return lastNotice_; }
  // The record "続きから" plays on, as the title last found it: the game's
  // most recent record, when its game did not reach the goal.
  QString resumableRecord() const { return resumableFile_; }

  // For tests and tools.
  GameState& state() { return state_; }
  TitleScreen& title() { return *title_; }
  SetupScreen* setup() const { return setup_.get(); }
  SlotScreen* loadScreen() const { return loadScreen_.get(); }
  SlotScreen* saveScreen() const { return saveScreen_; }
  SettingsScreen* settingsScreen() const { return settings_; }
  // The keys window F1 opened, while it is open.
  QWidget* keysHelp() const { return keysHelp_; }
  view::MainScreen* main() const { return main_.get(); }
  const SaveStore& store() const { return store_; }
  // Applied to every main screen: 1 real time, 0 no delays.
  double timeScale = 1.0;
  bool muted = false;
  // The person's remembered choices: new games start with them and the
  // settings box stores them. None (tests, tools): the game's defaults.
  UserSettings* userSettings = nullptr;
  // Where each game's record is written as it goes (the 20 most recent are
  // kept); empty: no records (tests, tools).
  QString recordsDir;
  // The generator seed of the game being played (or last played), as its
  // record holds it; the --seed that starts that game; and its record file.
  uint64_t gameSeed() const { return gameSeed_; }
  uint64_t runSeed() const;
  QString recordFile() const { return recordFile_; }
  // Called when a game's main screen has been built, before its first turn.
  std::function<void()> onMainScreenCreated;
  // Called once the set-up screen's choices are applied to a new game, before
  // its first turn (the measuring hook of app/main.cpp).
  std::function<void(Game&)> onGameSetUp;
  // Called whenever a modal box of the screens opens (tests answer it).
  std::function<void(QWidget*)> onModalShown;

 protected:
  // F1 on any screen shows the keys.
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The window scale chosen last, or at first the largest that fits.
  void UseRememberedScale();
  void BuildTitle();
  void ShowTitle();
  void OnNewGame(int mode);
  void OnSetupOk(const SetupChoice& c);
  void OnLoadClicked();
  // The most recent of the game's own records, and whether it can be played
  // on (resumableFile_, resumeProblem_).
  void FindResumable();
  void OnContinueClicked();
  void OnLoad(const SavedGame& g);
  void CreateMainScreen(std::optional<uint64_t> seed = std::nullopt);
  // Gives the computer players of the new game the stronger computer's mind
  // where `strong` says so; returns the seats that have it (for the record).
  // つよい for the computer players named, thinking the way `thinking` says
  // (a record's own, or the newest for a new game); returns who has it.
  std::array<bool, 2> AttachMinds(std::array<bool, 2> strong, int thinking);
  // つよい as the settings choose it for a game begun here (new or loaded),
  // thinking the newest way, written into its record's header.
  void AttachChosenMinds(GameRecord& header);
  bool StrongChosen() const;
  void GiveRecordedInput(Wait w);
  // The recorded inputs stop; the person plays on. `mismatch`: the record
  // does not fit the game, which the person is told and asked about.
  void StopReplay(const QString& why, bool mismatch);
  void StartRecord(GameRecord header);
  // The game's inputs and turn digests go to its record (and to the replay
  // being given, which checks them).
  void HookRecording();
  // Said once a game when its record could not be written whole.
  void CheckRecordWritten();
  // A box of the program's own over the main window; it does not wait.
  void Notice(const QString& text);
  void RunGame();
  void OpenSaveScreen();
  void OpenSettings();
  // The stronger computer's advice on the person's open decision (H).
  void OpenAdvice(QWidget* over);
  // The window's close button, or 終了 on the turn menu, during a game:
  // 「ゲームを終了しますか?」; 終了 runs `quit` (the host's RequestQuit if none).
  void AskToQuit(std::function<void()> quit = {});
  void ApplySettings(const SettingsScreen& box);
  void ReturnToTitle();
  // NET on the title, and what its screen leads to.
  void OpenNetScreen();
  void HostGame(const SetupChoice& c);
  // セーブから on the network screen: a saved game, hosted to play on.
  void HostSavedGame(const SavedGame& g);
  // Hosts the game a record's header begins, with its inputs so far.
  void HostRecordedGame(const GameRecord& r);
  void Host(const net::Welcome& welcome, const std::vector<Input>& past);
  void JoinGame(const NetAddress& a, const QString& code);
  void CloseNetScreen();
  // The network screen's first page, again.
  void ShowNetChoice();

  GameState state_;
  uint64_t nextRunSeed_;  // the --seed of the next new game
  uint64_t gameSeed_ = 0;
  std::unique_ptr<Mt19937Rng> rng_;  // the game's own generator
  RecordWriter record_;
  std::unique_ptr<GameRecord> replayRecord_;
  std::unique_ptr<ReplayPolicy> replay_;  // kept to the game's end: it may be on the stack
  bool replayOn_ = false;
  QPointer<QMessageBox> replayBox_;
  QPointer<QMessageBox> quitBox_;
  QPointer<QMessageBox> netStoppedBox_;
  std::unique_ptr<NetScreen> netScreen_;
  std::unique_ptr<net::NetHost> netHost_;
  std::unique_ptr<net::NetJoin> netJoin_;
  QHostAddress hostAddress_{QHostAddress::Any};
  quint16 hostPort_ = kDefaultNetPort;
  QString replayNote_;
  QString lastNotice_;
  bool recordNoticeGiven_ = false;
  QString resumableFile_;
  QString resumeProblem_;  // why the most recent record cannot be played on
  QString resumeChecked_;  // the newest record (name, size, time) last looked at
  // A game resumed from its record plays it back silently and at once, then
  // at the pace and sound the program had.
  bool silentReplay_ = false;
  QPointer<QProgressDialog> resumeProgress_;
  QString recordFile_;
  QString assetDir_;
  SaveStore store_;
  std::unique_ptr<TitleScreen> title_;
  Language titleLanguage_ = Language::Japanese;  // the language title_ was built in
  std::unique_ptr<SetupScreen> setup_;
  std::unique_ptr<SlotScreen> loadScreen_;
  QPointer<SlotScreen> saveScreen_;
  QPointer<SettingsScreen> settings_;
  std::unique_ptr<view::MainScreen> main_;
  // Declared after main_, so it goes first: it holds the main screen's game.
  std::unique_ptr<NetPlay> net_;
  QPointer<QWidget> keysHelp_;
  QPointer<QWidget> advice_;
  // The stronger computer of each seat of the game on the main screen.
  std::array<std::unique_ptr<StrongMind>, 2> minds_;
};

}  // namespace perna
