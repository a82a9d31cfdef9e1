#include "app/program.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "screens/user_settings.h"
#include "view/qt_host.h"

namespace perna {
namespace {

void Centre(QWidget* w) {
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
    : rng_(seed), assetDir_(std::move(assetDir)), store_(std::move(saveDir)) {
  InitFixedTables(state_);
  title_ = std::make_unique<TitleScreen>();
  title_->onNewGame = [this](int mode) { OnNewGame(mode); };
  title_->onLoad = [this] { OnLoadClicked(); };
  title_->onEnd = [] { QCoreApplication::exit(0); };
}

Program::~Program() = default;

void Program::Start() {
  Centre(title_.get());
  ShowTitle();
}

void Program::ShowTitle() {
  for (int i = 0; i < 3; ++i) state_.saveSlotUsed[i] = store_.Exists(i) ? 1 : 0;
  // Checked every time the title shows, so a game saved in this run can be loaded.
  title_->loadButton->setEnabled(store_.AnyExists());
  title_->show();
  title_->raise();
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

void Program::CreateMainScreen() {
  // A fresh main screen has no background loaded yet.
  state_.currentBackground.clear();
  main_ = std::make_unique<view::MainScreen>(state_, rng_, assetDir_);
  view::QtHost& host = main_->host;
  host.SetTimeScale(timeScale);
  host.SetMuted(muted);
  host.onReturnToTitle = [this] { ReturnToTitle(); };
  host.onOpenSaveScreen = [this] { OpenSaveScreen(); };
  host.onOpenSettings = [this] { OpenSettings(); };
  // Full screen is remembered however it was switched (F11 or the settings).
  if (userSettings) host.mainWindow().SetFullScreen(userSettings->fullScreen());
  host.mainWindow().onFullScreenChanged = [this](bool on) {
    if (!userSettings) return;
    userSettings->setFullScreen(on);
    userSettings->sync();
  };
  if (onMainScreenCreated) onMainScreenCreated();
}

void Program::RunGame() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QCoreApplication::processEvents();
  main_->host.StartGame();
}

void Program::OnSetupOk(const SetupChoice& c) {
  CreateMainScreen();
  ApplySetup(main_->game, c);
  if (userSettings) {
    state_.soundOn = userSettings->soundOn() ? 1 : 0;
    state_.messageSpeed = static_cast<int16_t>(userSettings->messageSpeed());
  }
  if (onGameSetUp) onGameSetUp(main_->game);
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
  RunGame();
}

void Program::OpenSaveScreen() {
  SlotScreen box(SlotScreen::Mode::Save, store_, state_, &main_->host.mainWindow());
  box.onSaved = [this] { main_->game.PlayEffectSound("info"); };
  saveScreen_ = &box;
  if (onModalShown) QTimer::singleShot(0, &box, [this, &box] { onModalShown(&box); });
  box.exec();
  saveScreen_ = nullptr;
}

void Program::OpenSettings() {
  SettingsScreen box(state_, &main_->host.mainWindow());
  settings_ = &box;
  if (onModalShown) QTimer::singleShot(0, &box, [this, &box] { onModalShown(&box); });
  view::MainWindow& window = main_->host.mainWindow();
  box.fullScreenCheck->setChecked(window.fullScreen());
  box.exec();
  settings_ = nullptr;
  window.SetFullScreen(box.fullScreenCheck->isChecked());
  if (userSettings) {
    userSettings->setSoundOn(state_.soundOn == 1);
    userSettings->setMessageSpeed(state_.messageSpeed);
    userSettings->sync();
  }
}

void Program::ReturnToTitle() {
  // Runs from the event loop with no engine frame active.
  main_.reset();
  ShowTitle();
}

}  // namespace perna
