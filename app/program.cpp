// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "app/net_play.h"
#include "cards/catalogue.h"
#include "mind/advice.h"
#include "mind/lookahead.h"
#include "net/session.h"
#include "screens/keys_help.h"
#include "screens/net_screen.h"
#include "screens/user_settings.h"
#include "sim/replay.h"
#include "sim/sim.h"
#include "view/advice_box.h"
#include "view/box_window.h"
#include "view/qt_host.h"
#include "view/tr.h"
#include "view/window_scale.h"

namespace perna {
namespace {

void Centre(QWidget* w) {
  // Centred at the size it will be shown at.
  view::WindowScale::Instance().Apply(w);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect r = screen->availableGeometry();
    w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
  }
}

// Destroys a widget once the click that asked for it has returned.
template <typename T>
void DeleteLater(std::unique_ptr<T>& p) {
  if (!p) return;
  p->hide();
  p.release()->deleteLater();
}

}  // namespace

Program::Program(QString assetDir, QString saveDir, uint64_t seed)
    : nextRunSeed_(RunSeedOf(seed)), assetDir_(std::move(assetDir)), store_(std::move(saveDir)) {
  InitFixedTables(state_);
  BuildTitle();
  // Ctrl+1..3 work from the first window on, for scales at which the
  // program's large windows fit the screen.
  view::WindowScale::Instance().SetMustFit(
      {view::MainWindow::kDesignSize, SetupScreen::kDesignSize, SettingsScreen::kDesignSize});
}

void Program::UseRememberedScale() {
  if (!userSettings) return;
  view::WindowScale& scale = view::WindowScale::Instance();
  int n = userSettings->windowScale();
  if (n == 0) {
    // Never chosen: as large as fits the screen comfortably.
    const QScreen* screen = QGuiApplication::primaryScreen();
    n = screen ? view::LargestFittingScale(view::MainWindow::kDesignSize,
                                           screen->availableGeometry().size())
               : 1;
  }
  // Chosen on a larger screen: the largest that fits this one, for now
  // (the choice stays stored for that screen).
  if (!scale.Fits(n)) n = std::min(n, scale.LargestThatFits());
  scale.SetFactor(n);
  connect(&scale, &view::WindowScale::changed, this, [this](int chosen) {
    if (!userSettings) return;
    userSettings->setWindowScale(chosen);
    userSettings->sync();
  });
}

Program::~Program() { view::WindowScale::Instance().SetMustFit({}); }

uint64_t Program::runSeed() const { return RunSeedOf(gameSeed_); }

void Program::Start() {
  qApp->installEventFilter(this);
  // A desktop that logs out asks no question: the game's record keeps it.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    if (main_) main_->host.RequestQuit();
  });
  UseRememberedScale();
  Centre(title_.get());
  ShowTitle();
}

bool Program::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
    if (keysHelp_) return true;
    QWidget* over = QApplication::activeModalWidget();
    if (!over) over = QApplication::activeWindow();
    auto* help = new KeysHelpWindow(over);
    help->setAttribute(Qt::WA_DeleteOnClose);
    keysHelp_ = help;
    // Modal, like every box of the game: a game stands still while it is open.
    if (main_) {
      QPointer<view::QtHost> host = &main_->host;
      host->HoldTimers(true);
      connect(help, &QDialog::finished, this, [host] {
        if (host) host->HoldTimers(false);
      });
    }
    help->open();
    return true;
  }
  return QObject::eventFilter(o, e);
}

void Program::BuildTitle() {
  titleLanguage_ = text::CurrentLanguage();
  title_ = std::make_unique<TitleScreen>();
  title_->onNewGame = [this](int mode) { OnNewGame(mode); };
  title_->onLoad = [this] { OnLoadClicked(); };
  title_->onContinue = [this] { OnContinueClicked(); };
  title_->onNet = [this] { OpenNetScreen(); };
  title_->onEnd = [] { QCoreApplication::exit(0); };
}

void Program::ShowTitle() {
  // Built again when the language changed since (in a game's settings box).
  if (titleLanguage_ != text::CurrentLanguage()) {
    BuildTitle();
    Centre(title_.get());
  }
  for (int i = 0; i < 3; ++i) state_.saveSlotUsed[i] = store_.Exists(i) ? 1 : 0;
  // Checked every time the title shows, so a game saved in this run can be loaded.
  title_->loadButton->setEnabled(store_.AnyExists());
  FindResumable();
  title_->ShowContinue(!resumableFile_.isEmpty() || !resumeProblem_.isEmpty());
  title_->show();
  title_->raise();
  title_->newButton->setFocus();
}

void Program::OnNewGame(int mode) {
  title_->hide();
  setup_ = std::make_unique<SetupScreen>(mode);
  setup_->onOk = [this](const SetupChoice& c) { OnSetupOk(c); };
  setup_->onBack = [this] {
    DeleteLater(setup_);
    ShowTitle();
  };
  Centre(setup_.get());
  setup_->show();
}

void Program::CreateMainScreen(std::optional<uint64_t> seed) {
  // The state outlives the screen, but a fresh screen has no background
  // loaded yet: the engine must load one even if the last game's is the same.
  state_.currentBackground.clear();
  // The old screen goes first: it holds the old game's generator; then the
  // minds its game used.
  net_.reset();
  main_.reset();
  minds_ = {};
  replay_.reset();
  replayOn_ = false;
  gameSeed_ = seed ? *seed : GameSeed(nextRunSeed_++, 0);
  rng_ = std::make_unique<Mt19937Rng>(gameSeed_);
  main_ = std::make_unique<view::MainScreen>(state_, *rng_, assetDir_);
  view::QtHost& host = main_->host;
  // A resumed game is played back at once and without a sound.
  host.SetTimeScale(silentReplay_ ? 0 : timeScale);
  host.SetMuted(silentReplay_ || muted);
  if (userSettings) host.sound().SetVolume(userSettings->volume() / 100.0);
  host.onReturnToTitle = [this] { ReturnToTitle(); };
  host.onOpenSaveScreen = [this] { OpenSaveScreen(); };
  host.onOpenSettings = [this] { OpenSettings(); };
  host.onAdviceAsked = [this](QWidget* over) { OpenAdvice(over); };
  host.mainWindow().onCloseAsked = [this] { AskToQuit(); };
  host.onQuitAsked = [this](std::function<void()> quit) { AskToQuit(std::move(quit)); };
  // Full screen is remembered however it was switched (F11 or the settings).
  if (userSettings) host.mainWindow().SetFullScreen(userSettings->fullScreen());
  host.mainWindow().onFullScreenChanged = [this](bool on) {
    if (!userSettings) return;
    userSettings->setFullScreen(on);
    userSettings->sync();
  };
  main_->game.fastComputerTurns = userSettings && userSettings->fastComputerTurns();
  // つよい and the advice think on copies of the turn.
  main_->game.keepTurnStart = true;
  if (onMainScreenCreated) onMainScreenCreated();
}

bool Program::StrongChosen() const { return userSettings && userSettings->strongComputer(); }

std::array<bool, 2> Program::AttachMinds(std::array<bool, 2> strong, int thinking) {
  std::array<bool, 2> attached{};
  Game& game = main_->game;
  for (int p = 0; p < 2; ++p) {
    if (!strong[p] || state_.players[p].controller != Computer) continue;
    // It thinks on a thread of its own while the computer's timer runs, so
    // the window never waits for it.
    minds_[p] = std::make_unique<StrongMind>(StrongMindSeed(gameSeed_, p), ThinkingOf(thinking),
                                             /*thinkAhead=*/true);
    game.minds[p] = minds_[p].get();
    attached[p] = true;
  }
  return attached;
}

void Program::AttachChosenMinds(GameRecord& header) {
  header.strong = AttachMinds({StrongChosen(), StrongChosen()}, kStrongThinking);
  header.strongThinking = kStrongThinking;
}

namespace {

// The game's own records: named by the time they were made and the game's
// seed ("20261214-093000-12345.txt", "-2" on for a second in one second).
bool OwnRecordName(const QString& name, const QDateTime& now) {
  static const QRegularExpression kName(QStringLiteral(R"(^(\d{8}-\d{6})-\d+(-\d+)?\.txt$)"));
  const QRegularExpressionMatch m = kName.match(name);
  if (!m.hasMatch()) return false;
  const QDateTime made = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
  // A name dated ahead of the clock was not written by the game (a minute's
  // grace for a clock set back a little).
  return made.isValid() && made <= now.addSecs(60);
}

}  // namespace

void Program::StartRecord(GameRecord header) {
  recordFile_.clear();
  recordNoticeGiven_ = false;
  record_.Close();
  if (!main_) return;
  HookRecording();
  if (recordsDir.isEmpty()) return;
  QDir dir(recordsDir);
  header.seed = gameSeed_;
  const QDateTime now = QDateTime::currentDateTime();
  const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString name = QStringLiteral("%1-%2.txt").arg(stamp).arg(gameSeed_);
  for (int k = 2; dir.exists(name); ++k) {
    name = QStringLiteral("%1-%2-%3.txt").arg(stamp).arg(gameSeed_).arg(k);
  }
  if (!dir.mkpath(QStringLiteral(".")) || !record_.Open(dir.filePath(name).toStdString(), header)) {
    record_.Close();
    recordNoticeGiven_ = true;
    Notice(
        Shown(F("このゲームの記録を書けません。\n%s\n"
                "ゲームは遊べますが、記録は残りません。",
                Text(QDir::toNativeSeparators(recordsDir).toStdString()))));
    return;
  }
  recordFile_ = name;
  // Keep the 20 most recent of the game's own records, and always this
  // game's; other files are not the game's to delete.
  QStringList own;
  for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    if (f != name && OwnRecordName(f, now)) own << f;
  }
  for (qsizetype i = 0; i + 19 < own.size(); ++i) dir.remove(own[i]);
}

void Program::FindResumable() {
  if (recordsDir.isEmpty()) return;
  const QDir dir(recordsDir);
  const QDateTime now = QDateTime::currentDateTime();
  QString newest;
  for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    if (OwnRecordName(f, now)) newest = f;
  }
  // Playing a record through takes a moment (longer with the stronger
  // computer): done again only when the newest record is another or changed.
  const QFileInfo info(dir.filePath(newest));
  const QString seen = newest.isEmpty()
                           ? QString()
                           : info.filePath() + QLatin1Char(' ') + QString::number(info.size()) +
                                 QLatin1Char(' ') + info.lastModified().toString(Qt::ISODateWithMs);
  if (seen == resumeChecked_) return;
  resumeChecked_ = seen;
  resumableFile_.clear();
  resumeProblem_.clear();
  if (newest.isEmpty()) return;
  std::string error;
  const std::optional<GameRecord> r = ReadRecordFile(dir.filePath(newest).toStdString(), error);
  if (!r) {
    resumeProblem_ = QString::fromStdString(error);
    return;
  }
  const RecordOutcome outcome = PlayRecordThrough(*r);
  if (outcome.kind == RecordOutcome::Kind::Broken) {
    resumeProblem_ = dir.filePath(newest) + " " + QString::fromStdString(outcome.why);
  } else if (outcome.kind == RecordOutcome::Kind::Unfinished) {
    resumableFile_ = dir.filePath(newest);
  }
}

void Program::OnContinueClicked() {
  if (!resumeProblem_.isEmpty()) {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                Tr("前のゲームの記録からは続けられません。"), QMessageBox::Ok,
                                title_.get());
    box->setInformativeText(resumeProblem_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    lastNotice_ = box->text();
    box->open();
    if (onModalShown) onModalShown(box);
    return;
  }
  std::string error;
  std::optional<GameRecord> r = ReadRecordFile(resumableFile_.toStdString(), error);
  if (!r) return;
  // The person quit here: play on from the choice before it.
  if (!r->inputs.empty() && r->inputs.back().kind == Input::Kind::Quit) {
    r->inputs.pop_back();
    r->inputLines.pop_back();
  }
  silentReplay_ = true;
  const int lastTurn = std::max(r->inputs.empty() ? 1 : r->inputs.back().turn,
                                r->turns.empty() ? 1 : r->turns.back().turn);
  auto* progress =
      new QProgressDialog(Tr("前のゲームを再現しています…"), QString(), 1, std::max(lastTurn, 2));
  progress->setAttribute(Qt::WA_DeleteOnClose);
  progress->setWindowModality(Qt::NonModal);
  progress->setMinimumDuration(500);
  progress->setAutoClose(false);
  progress->setValue(1);
  resumeProgress_ = progress;
  StartReplay(*r, 0);
}

void Program::HookRecording() {
  Game& game = main_->game;
  game.onInput = [this](const Input& in) {
    if (replaying()) replay_->Accepted(in);
    if (net_) net_->Accepted(in);
    record_.Add(in);
    CheckRecordWritten();
  };
  game.onTurnEnded = [this](int turn, uint32_t digest) {
    if (resumeProgress_ && replaying())
      resumeProgress_->setValue(std::min(turn, resumeProgress_->maximum()));
    record_.AddTurn(turn, digest);
    CheckRecordWritten();
    if (net_) net_->TurnEnded(turn, digest);
    if (!replaying()) return;
    // Never thrown from here: the engine's frames are on the stack.
    if (const std::string bad = replay_->CheckTurn(turn, digest); !bad.empty()) {
      StopReplay(QString::fromStdString(bad), true);
    }
  };
}

void Program::CheckRecordWritten() {
  if (!record_.isOpen() || record_.ok() || recordNoticeGiven_) return;
  recordNoticeGiven_ = true;
  const QString file = recordFile_;
  // The file no longer holds the game: ABOUT does not name it.
  recordFile_.clear();
  Notice(
      Shown(F("このゲームの記録を最後まで書けませんでした"
              "（ディスクがいっぱいかもしれません）。\n%s\n"
              "記録はここまでです。",
              Text(QDir::toNativeSeparators(QDir(recordsDir).filePath(file)).toStdString()))));
}

void Program::Notice(const QString& text) {
  lastNotice_ = text;
  qWarning("perna-sugoroku: %s", qPrintable(text));
  if (!main_) return;
  // Shown once the game's window is up; nothing waits for it.
  QTimer::singleShot(0, &main_->host, [this, text] {
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok,
                                &main_->host.mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    if (onModalShown) onModalShown(box);
  });
}

void Program::StartReplay(const GameRecord& r, int delayMs) {
  title_->hide();
  UseRememberedScale();
  replayRecord_ = std::make_unique<GameRecord>(r);
  CreateMainScreen(r.seed);
  Game& game = main_->game;
  StartFromRecord(game, *replayRecord_);
  AttachMinds(replayRecord_->strong, replayRecord_->strongThinking);
  replay_ = std::make_unique<ReplayPolicy>(*replayRecord_, game);
  replayOn_ = true;
  // The game played back, and on by the person, is recorded like any other.
  GameRecord header = *replayRecord_;
  header.inputs.clear();
  header.inputLines.clear();
  header.turns.clear();
  StartRecord(header);
  view::QtHost& host = main_->host;
  // An observer set as the main screen was made (a test) hears every wait too.
  host.onWaitStarted = [this, delayMs, observer = host.onWaitStarted](Wait w) {
    if (observer) observer(w);
    if (!replaying()) return;
    QTimer::singleShot(delayMs, &main_->host, [this, w] { GiveRecordedInput(w); });
  };
  // A person's "やめる" to the computer's discard came while its prompt
  // was being written, before the computer's own pick.
  host.onMessage = [this, observer = host.onMessage](std::string_view m) {
    if (observer) observer(m);
    const GameState& s = state_;
    if (!replaying() || s.choiceState != ChoiceWaiting || s.cardMode != CardDiscard ||
        s.players[s.chooser].controller != Computer) {
      return;
    }
    try {
      replay_->Act(main_->game, Wait::CardChoice);
    } catch (const RecordMismatch& e) {
      StopReplay(QString::fromUtf8(e.what()), true);
    }
  };
  RunGame();
}

void Program::StartNetGame(std::unique_ptr<net::PeerLink> link, const net::Welcome& w, bool hosting,
                           const NetRejoin& rejoin, const std::vector<Input>& past) {
  if (title_) title_->hide();
  UseRememberedScale();
  CreateMainScreen(w.seed);
  Game& game = main_->game;
  // Two people; both sides set up exactly the same game from the seed (and
  // the saved game, if it began from one), with the host's guide lines.
  GameRecord header = net::Beginning(w);
  StartFromRecord(game, header);
  if (onGameSetUp) onGameSetUp(game);
  if (header.setup) {
    header.setup->soundOn = state_.soundOn;
    header.setup->messageSpeed = state_.messageSpeed;
  }
  StartRecord(header);
  const int seat = hosting ? w.hostSeat : 1 - w.hostSeat;
  net_ = std::make_unique<NetPlay>(game, main_->host, std::move(link), seat, rejoin, past);
  // Two windows of one game may share a desktop: each says whose it is.
  main_->host.mainWindow().setWindowTitle(Shown(F("ネット %dP", seat + 1)));
  view::QtHost& host = main_->host;
  host.personMayAnswer = [this] { return !net_ || net_->PersonMayAnswer(); };
  host.onWaitStarted = [this, observer = host.onWaitStarted](Wait wait) {
    if (observer) observer(wait);
    if (net_) net_->WaitStarted(wait);
  };
  // A window started again plays the game so far at once and silently.
  net_->onCatchingUp = [this](bool on) {
    if (!main_) return;
    main_->host.SetTimeScale(on ? 0 : timeScale);
    main_->host.SetMuted(on || muted);
  };
  // A game hosted again plays its record first.
  if (net_->catchingUp()) net_->onCatchingUp(true);
  // The other person saved: the same game goes into this side's slot of the
  // same number.
  net_->onPeerSaved = [this](int slot) {
    if (!main_) return;
    QString error;
    if (store_.Save(slot, CaptureSavedGame(state_), &error)) {
      state_.saveSlotUsed[static_cast<size_t>(slot)] = 1;
      main_->host.ShowNotice(
          Text(F("相手がセーブしました。こちらでもスロット%dに保存しました", slot + 1)).shown());
    } else {
      main_->host.ShowNotice(Text(F("相手がセーブしましたが、こちらでは保存できませんでした（%s）",
                                    Text(error.toStdString())))
                                 .shown());
    }
  };
  net_->onStopped = [this](const QString& why) {
    if (!main_) return;
    // The game stands, its record kept up to here, until the person has read
    // why; then the title.
    lastNotice_ = why;
    view::QtHost& h = main_->host;
    h.HoldTimers(true);
    h.ShowNotice(why.toStdString());
    auto* box =
        new QMessageBox(QMessageBox::Information, QString(), why, QMessageBox::Ok, &h.mainWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    view::MakeFixedBox(box);
    connect(box, &QMessageBox::finished, &h, [this] {
      if (main_) main_->host.RequestLeave();
    });
    netStoppedBox_ = box;
    box->open();
    if (onModalShown) onModalShown(box);
  };
  RunGame();
}

void Program::GiveRecordedInput(Wait w) {
  if (!replaying() || !main_) return;
  view::QtHost& host = main_->host;
  // The wait may have ended (by the person) before this tick.
  if (main_->game.OpenDecision() != w) return;
  host.Run([this, w] {
    try {
      // Saves and settings leave the turn menu open: its next input comes
      // on the next tick, so a record of many never holds up the window.
      if (replaying() && replay_->Act(main_->game, w) && w == Wait::TurnMenu &&
          state_.box.kind == Box::TurnMenu) {
        QTimer::singleShot(0, &main_->host, [this, w] { GiveRecordedInput(w); });
      }
    } catch (const RecordEnded&) {
      StopReplay(QStringLiteral("the record ends here: the person plays on"), false);
    } catch (const RecordMismatch& e) {
      StopReplay(QString::fromUtf8(e.what()), true);
    }
  });
}

void Program::StopReplay(const QString& why, bool mismatch) {
  // The policy may be on the stack (a turn's end inside its input): it stays
  // until the game goes.
  replayOn_ = false;
  replayNote_ = why;
  if (silentReplay_) {
    // The person plays on at the program's own pace and sound.
    silentReplay_ = false;
    if (resumeProgress_) resumeProgress_->close();
    if (main_) {
      main_->host.SetTimeScale(timeScale);
      main_->host.SetMuted(muted);
    }
  }
  if (!mismatch || !main_) return;
  qWarning("perna-sugoroku: %s", qPrintable(why));
  view::QtHost& host = main_->host;
  host.ShowNotice(T("記録がこのゲームと合わないので、再生を止めました").shown());
  // The game stands at its next timer until the person answers.
  host.HoldTimers(true);
  auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                              Tr("記録がこのゲームと合わないので、再生を止めました。\n"
                                 "ここから続けて遊びますか？"),
                              QMessageBox::NoButton, &host.mainWindow());
  box->setInformativeText(why);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* playOn = box->addButton(Tr("続けて遊ぶ"), QMessageBox::AcceptRole);
  QPushButton* toTitle = box->addButton(Tr("タイトルに戻る"), QMessageBox::RejectRole);
  box->setDefaultButton(playOn);
  box->setEscapeButton(playOn);
  connect(box, &QMessageBox::finished, &host, [this, box, toTitle] {
    if (!main_) return;
    main_->host.HoldTimers(false);
    if (box->clickedButton() == toTitle) main_->host.RequestLeave();
  });
  replayBox_ = box;
  // Window-modal without a loop of its own: the answer comes as a signal.
  box->open();
  if (onModalShown) onModalShown(box);
}

namespace {

// `format` (marked, with one %s) with the name of the player's card in `slot`.
QString CardOption(const GameState& s, int player, int slot, const char* format) {
  const PlayerState& P = s.players[player];
  const int item = slot >= 0 && slot < P.cardCount ? P.cards[slot] : -1;
  return Shown(F(text::Unchecked{format}, item >= 0 ? ShownItemName(item) : Text("?")));
}

}  // namespace

void Program::OpenAdvice(QWidget* over) {
  if (!main_ || advice_) return;
  view::QtHost& host = main_->host;
  NoAdvice why{};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<Advice> advice = AdviseOn(main_->game, &why);
  QApplication::restoreOverrideCursor();
  QString what;
  std::vector<view::AdviceRow> rows;
  if (!advice) {
    what = why == NoAdvice::CardToUse ? Tr("使うカードの助言は、カードを選ぶ前に\n"
                                           "メニューかコマンドで H を押すと見られます。")
                                      : Tr("いまは、あなたが選ぶところではありません。");
  } else {
    const GameState& s = state_;
    const int p = advice->point.player;
    const auto& answers = host.mainWindow().answerButtons;
    switch (advice->point.kind) {
      case Decision::TurnMenu:
        what = Tr("メニュー");
        break;
      case Decision::BattleCommand:
        what = Tr("コマンド");
        break;
      case Decision::Discard:
        what = Tr("捨てるカード");
        break;
      case Decision::Answer:
        what = Tr("答え");
        break;
    }
    for (int i = 0; i < static_cast<int>(advice->options.size()); ++i) {
      const AdvisedOption& a = advice->options[static_cast<size_t>(i)];
      QString label;
      switch (advice->point.kind) {
        case Decision::TurnMenu:
          label = a.option.choice == MenuCard ? CardOption(s, p, a.option.slot, N_("カード「%s」"))
                                              : Tr("サイコロ");
          break;
        case Decision::BattleCommand:
          label = a.option.choice == CommandCard
                      ? CardOption(s, p, a.option.slot, N_("カード「%s」"))
                  : a.option.choice == CommandAlchemy ? Tr("練成")
                                                      : Tr("攻撃");
          break;
        case Decision::Discard:
          label = CardOption(s, p, a.option.slot, N_("「%s」を捨てる"));
          break;
        case Decision::Answer:
          label = answers[a.option.choice == 0 ? 0 : 1]->text();
          break;
      }
      rows.push_back({label, a.chance, i == advice->best});
    }
  }
  auto* box = new view::AdviceBox(what, rows, over ? over : &host.mainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  advice_ = box;
  // The game stands still while the person reads, as with the history.
  host.HoldTimers(true);
  connect(box, &QDialog::finished, &host, [this] {
    if (main_) main_->host.HoldTimers(false);
  });
  box->open();
  if (onModalShown) onModalShown(box);
}

void Program::AskToQuit(std::function<void()> quit) {
  if (!main_ || (quitBox_ && quitBox_->isVisible())) return;
  view::QtHost& host = main_->host;
  if (!quit) quit = [&host] { host.RequestQuit(); };
  // A finished game has nothing to lose.
  if (state_.gameOver) {
    quit();
    return;
  }
  // The game stands still while the person answers; quitting keeps its
  // record, so 続きから can take it up again.
  host.HoldTimers(true);
  auto* box = new QMessageBox(QMessageBox::Question, QString(), Tr("ゲームを終了しますか?"),
                              QMessageBox::NoButton, &host.mainWindow());
  view::MakeFixedBox(box);
  box->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* end = box->addButton(Tr("終了"), QMessageBox::AcceptRole);
  QPushButton* stay = box->addButton(Tr("やめる"), QMessageBox::RejectRole);
  box->setDefaultButton(end);
  box->setEscapeButton(stay);
  connect(box, &QMessageBox::finished, &host, [this, box, end, quit = std::move(quit)] {
    if (!main_) return;
    main_->host.HoldTimers(false);
    if (box->clickedButton() == end) quit();
  });
  quitBox_ = box;
  box->open();
  if (onModalShown) onModalShown(box);
}

void Program::RunGame() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // From the event loop, once the hourglass has shown.
  QTimer::singleShot(0, &main_->host, [this] { main_->host.StartGame(); });
}

void Program::OnSetupOk(const SetupChoice& c) {
  CreateMainScreen();
  ApplySetup(main_->game, c);
  if (userSettings) {
    state_.soundOn = userSettings->soundOn() ? 1 : 0;
    state_.messageSpeed = static_cast<int16_t>(userSettings->messageSpeed());
  }
  if (onGameSetUp) onGameSetUp(main_->game);
  const NewGameSetup setup{c.character0IsPlayer0, state_.players[0].controller == Computer,
                           state_.players[1].controller == Computer, c.mapScale, c.tutorial};
  GameRecord header = NewGameRecord(gameSeed_, setup, state_);
  AttachChosenMinds(header);
  StartRecord(header);
  DeleteLater(setup_);
  RunGame();
}

void Program::OnLoadClicked() {
  title_->hide();
  if (!loadScreen_) {
    loadScreen_ = std::make_unique<SlotScreen>(SlotScreen::Mode::Load, store_, state_);
    loadScreen_->onLoad = [this](const SavedGame& g) { OnLoad(g); };
    loadScreen_->onBack = [this] { ShowTitle(); };
    Centre(loadScreen_.get());
  } else {
    // Reopened after "BACK": show the slots as they are now, not as they were.
    loadScreen_->RefreshSlots();
  }
  loadScreen_->show();
  if (onModalShown) onModalShown(loadScreen_.get());
}

void Program::OnLoad(const SavedGame& g) {
  DeleteLater(loadScreen_);
  CreateMainScreen();
  RestoreSavedGame(g, state_);
  main_->game.ResetPlayVariables();
  GameRecord header = ResumedGameRecord(g, state_);
  AttachChosenMinds(header);
  StartRecord(header);
  RunGame();
}

// The slot screen and the settings box open over the window and return; the
// game waits in its turn menu until they close (window-modal, no loop).
void Program::OpenSaveScreen() {
  auto* box = new SlotScreen(SlotScreen::Mode::Save, store_, state_, &main_->host.mainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->onSaved = [this, box] {
    if (net_) net_->Saving(box->selectedSlot());
    main_->game.GameSaved();
  };
  saveScreen_ = box;
  box->open();
  if (onModalShown) QTimer::singleShot(0, box, [this, box] { onModalShown(box); });
}

void Program::OpenSettings() {
  auto* box = new SettingsScreen(state_, &main_->host.mainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->onApply = [this](int soundOn, int speed) { main_->game.ChangeSettings(soundOn, speed); };
  // The seed to type back (--seed), and the one the record holds.
  box->gameInfo = Shown(F("このゲームのシード: %s（記録では %s）", Text(std::to_string(runSeed())),
                          Text(std::to_string(gameSeed_))));
  if (!recordFile_.isEmpty())
    box->gameInfo += "\n" + Shown(F("記録: %s", Text(recordFile_.toStdString())));
  settings_ = box;
  view::MainWindow& window = main_->host.mainWindow();
  box->fullScreenCheck->setChecked(window.fullScreen());
  box->fastComputerTurns->setChecked(main_->game.fastComputerTurns);
  view::SoundPlayer& sound = main_->host.sound();
  box->volumeSlider->setValue(static_cast<int>(std::lround(sound.volume() * 100)));
  (StrongChosen() ? box->strongComputerButton : box->normalComputerButton)->setChecked(true);
  connect(box, &QDialog::finished, this, [this, box] { ApplySettings(*box); });
  box->open();
  if (onModalShown) QTimer::singleShot(0, box, [this, box] { onModalShown(box); });
}

void Program::ApplySettings(const SettingsScreen& box) {
  if (!main_) return;
  main_->host.mainWindow().SetFullScreen(box.fullScreenCheck->isChecked());
  main_->game.fastComputerTurns = box.fastComputerTurns->isChecked();
  main_->host.sound().SetVolume(box.volumeSlider->value() / 100.0);
  if (userSettings) {
    userSettings->setSoundOn(state_.soundOn == 1);
    userSettings->setMessageSpeed(state_.messageSpeed);
    userSettings->setFastComputerTurns(main_->game.fastComputerTurns);
    userSettings->setVolume(box.volumeSlider->value());
    // The game being played keeps the computer it began with (its record
    // says which); the choice holds from the next game.
    userSettings->setStrongComputer(box.strongComputerButton->isChecked());
  }
  // A new language holds at once: the window's own texts, the status panel,
  // the next message and every box opened from now on.
  const Language chosen = box.englishButton->isChecked() ? Language::English : Language::Japanese;
  if (chosen != text::CurrentLanguage()) {
    text::SetLanguage(chosen);
    // Qt adds the program's name to every window title.
    QApplication::setApplicationDisplayName(Tr("ペルナ スゴロク"));
    main_->host.Retranslate();
    if (main_->game.ShownHand() >= 0) main_->game.ShowStatus(main_->game.ShownHand());
    if (userSettings) userSettings->setLanguage(QString::fromLatin1(text::LanguageCode(chosen)));
  }
  if (userSettings) userSettings->sync();
}

void Program::ReturnToTitle() {
  // Runs from the event loop with no engine frame active.
  silentReplay_ = false;
  if (resumeProgress_) resumeProgress_->close();
  record_.Close();
  net_.reset();
  main_.reset();
  minds_ = {};
  replay_.reset();
  replayOn_ = false;
  rng_.reset();
  ShowTitle();
}

}  // namespace perna

namespace perna {

// ---------------------------------------------------------------- network

void Program::OpenNetScreen() {
  title_->hide();
  if (!netScreen_) {
    netScreen_ = std::make_unique<NetScreen>();
    netScreen_->onHost = [this] {
      netScreen_->hide();
      // The host sets the game up as for two people at one screen.
      setup_ = std::make_unique<SetupScreen>(1);
      setup_->onOk = [this](const SetupChoice& c) {
        DeleteLater(setup_);
        HostGame(c);
      };
      setup_->onBack = [this] {
        DeleteLater(setup_);
        ShowNetChoice();
      };
      Centre(setup_.get());
      setup_->show();
    };
    netScreen_->onJoin = [this](const NetAddress& a, const QString& code) { JoinGame(a, code); };
    netScreen_->onHostSaved = [this] {
      netScreen_->hide();
      // The load screen's slots, each hosted to play on.
      loadScreen_ = std::make_unique<SlotScreen>(SlotScreen::Mode::Load, store_, state_);
      loadScreen_->onLoad = [this](const SavedGame& g) {
        DeleteLater(loadScreen_);
        netScreen_->show();
        HostSavedGame(g);
      };
      loadScreen_->onBack = [this] {
        DeleteLater(loadScreen_);
        ShowNetChoice();
      };
      Centre(loadScreen_.get());
      loadScreen_->show();
      if (onModalShown) onModalShown(loadScreen_.get());
    };
    netScreen_->onBack = [this] {
      const bool first = netScreen_->page() == NetScreen::Page::Choose;
      if (netHost_) netHost_.release()->deleteLater();
      if (netJoin_) {
        netJoin_->Cancel();
        netJoin_.release()->deleteLater();
      }
      if (!first) {
        netScreen_->ShowChoose();
        return;
      }
      CloseNetScreen();
      ShowTitle();
    };
  }
  netScreen_->ShowChoose();
  // Like LOAD on the title: only with a saved game to host.
  netScreen_->hostSavedButton->setEnabled(store_.AnyExists());
  Centre(netScreen_.get());
  netScreen_->show();
  netScreen_->raise();
}

void Program::CloseNetScreen() { DeleteLater(netScreen_); }

void Program::ShowNetChoice() {
  netScreen_->ShowChoose();
  netScreen_->show();
}

quint16 Program::hostingPort() const { return netHost_ ? netHost_->port() : 0; }

QString Program::hostingCode() const {
  return netHost_ ? QString::fromStdString(netHost_->code()) : QString();
}

void Program::StartHosting(const QHostAddress& address, quint16 port, const GameRecord* again) {
  hostAddress_ = address;
  hostPort_ = port;
  OpenNetScreen();
  if (again) {
    HostRecordedGame(*again);
  } else {
    netScreen_->onHost();
  }
}

void Program::StartJoining(const QString& address, const QString& code) {
  OpenNetScreen();
  netScreen_->ShowJoining(address, code);
  netScreen_->connectButton->click();
}

void Program::HostGame(const SetupChoice& c) {
  // The person hosting is "1P" of the set-up: player 0.
  net::Welcome welcome;
  welcome.seed = GameSeed(nextRunSeed_++, 0);
  welcome.mapScale = c.mapScale;
  welcome.character0IsPlayer0 = c.character0IsPlayer0;
  welcome.tutorial = c.tutorial;
  welcome.carried = CaptureCarriedOver(state_);
  Host(welcome, {});
}

void Program::HostSavedGame(const SavedGame& g) {
  GameRecord header = ResumedGameRecord(g, state_);
  header.seed = GameSeed(nextRunSeed_++, 0);
  HostRecordedGame(header);
}

void Program::HostRecordedGame(const GameRecord& r) {
  if (!netScreen_) return;
  std::string why;
  const std::optional<net::Welcome> welcome = net::WelcomeFor(r, 0, why);
  if (!welcome) {
    qWarning("perna-sugoroku: %s", why.c_str());
    ShowNetChoice();
    netScreen_->SetStatus(Tr("コンピュータが遊んだゲームは、ネットでは続けられません"));
    return;
  }
  Host(*welcome, r.inputs);
}

void Program::Host(const net::Welcome& welcome, const std::vector<Input>& past) {
  if (!netScreen_) return;
  netHost_ = std::make_unique<net::NetHost>(welcome, net::MakeJoinCode());
  QString error;
  netScreen_->show();
  if (!netHost_->Listen(hostAddress_, hostPort_, error)) {
    netHost_.reset();
    netScreen_->ShowChoose();
    netScreen_->SetStatus(Shown(F("接続を待てませんでした（%s）", Text(error.toStdString()))));
    return;
  }
  netScreen_->ShowHosting(netHost_->Addresses(), netHost_->port(),
                          QString::fromStdString(netHost_->code()));
  // Also for a terminal: where to join and with which code.
  std::printf("perna-sugoroku: hosting on port %u, join code %s\n", unsigned{netHost_->port()},
              netHost_->code().c_str());
  std::fflush(stdout);
  netHost_->onTurnedAway = [this](const QString& who, net::Reason why) {
    if (!netScreen_) return;
    net::Failure f{net::Failure::Kind::Refused, why, {}};
    netScreen_->SetStatus(who + QStringLiteral(": ") + net::Describe(f) + QLatin1Char('\n') +
                          Tr("相手を待っています…"));
  };
  netHost_->onJoined = [this, past](std::unique_ptr<net::PeerLink> link, const net::Welcome& w) {
    const NetRejoin rejoin{true, hostAddress_, {}, netHost_->port(), netHost_->code(), w};
    // Called from the link's own read: the host object goes after it.
    netHost_.release()->deleteLater();
    CloseNetScreen();
    StartNetGame(std::move(link), w, true, rejoin, past);
  };
}

void Program::JoinGame(const NetAddress& a, const QString& code) {
  if (!netScreen_) return;
  netJoin_ = std::make_unique<net::NetJoin>();
  netScreen_->SetJoining(true);
  netScreen_->SetStatus(Tr("接続しています…"));
  netJoin_->onFailed = [this](const net::Failure& f) {
    if (netJoin_) netJoin_.release()->deleteLater();
    if (!netScreen_) return;
    netScreen_->SetJoining(false);
    netScreen_->SetStatus(net::Describe(f));
  };
  netJoin_->onJoined = [this, a, code](std::unique_ptr<net::PeerLink> link, const net::Welcome& w) {
    if (netJoin_) netJoin_.release()->deleteLater();
    CloseNetScreen();
    StartNetGame(std::move(link), w, false,
                 NetRejoin{false, {}, a.host, a.port, code.toStdString(), w});
  };
  netJoin_->Start(a.host, a.port, code.toStdString());
}

}  // namespace perna
