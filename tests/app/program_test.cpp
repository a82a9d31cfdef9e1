// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program driven by clicks, as a person would: title, set-up, a
// game played to its end, a save, the title again, a load, and quitting.
#include "app/program.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/japanese_text.h"
#include "mind/advice.h"
#include "screens/user_settings.h"
#include "sim/replay.h"
#include "sim/sim.h"
#include "view/advice_box.h"
#include "view/boxes.h"
#include "view/qt_host.h"
#include "view/window_scale.h"

namespace perna {
namespace {

// The programs these tests start run in Japanese, whatever the desktop's
// language: what they say is compared with the Japanese.
QProcessEnvironment JapaneseEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANGUAGE", "ja");
  return env;
}
constexpr char kInJapanese[] = "LANGUAGE=ja ";

void Click(QAbstractButton* b) {
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// 終了 on the turn menu asks 「ゲームを終了しますか?」 first; Enter answers 終了.
void ConfirmQuit(Program& p) {
  QMessageBox* box = p.quitBox();
  ASSERT_NE(box, nullptr) << "終了 on the turn menu did not ask";
  ASSERT_TRUE(box->isVisible());
  QTest::keyClick(box, Qt::Key_Return);
}

// Runs `then` once no box is open over the window: a person cannot reach
// the turn menu while the settings box or the slot screen asks.
void WhenNoBoxOpen(QObject* context, const std::function<void()>& then) {
  if (!QApplication::activeModalWidget()) {
    then();
    return;
  }
  QTimer::singleShot(1, context, [context, then] { WhenNoBoxOpen(context, then); });
}

// Answers every wait of a person the simple way: roll the dice, attack,
// give up a card choice, decline a question.
struct Driver {
  Program& p;
  int menus = 0;
  std::function<bool(view::TurnMenu*)> onMenu;  // return true when it handled the menu

  void Attach() {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [this](Wait w) {
      QTimer::singleShot(0, &p.main()->host, [this, w] { Answer(w); });
    };
  }

  void Answer(Wait w) {
    if (!p.main()) return;
    view::QtHost& host = p.main()->host;
    GameState& s = p.state();
    switch (w) {
      case Wait::TurnMenu:
        if (view::TurnMenu* menu = host.turnMenu()) {
          if (s.players[s.currentPlayer].controller != Person) return;
          ++menus;
          if (onMenu && onMenu(menu)) return;
          WhenNoBoxOpen(menu, [menu] { Click(menu->buttons[0]); });
        }
        break;
      case Wait::BattleCommandBox:
        if (view::BattleCommandBox* box = host.battleCommandBox()) {
          if (box->buttons[0]->isEnabled()) Click(box->buttons[0]);
        }
        break;
      case Wait::CardChoice:
        if (s.players[s.chooser].controller == Person) Click(host.mainWindow().cancelCardButton);
        break;
      case Wait::Question:
        if (s.players[s.currentPlayer].controller == Person)
          Click(host.mainWindow().answerButtons[1]);
        break;
      case Wait::BattlePhase:
        break;
    }
  }
};

// The simulator replays the window's record at `path` to the turn where the
// person quit, and says so.
void ExpectSimulatorReplaysToTheQuit(const std::string& path, int quitTurn, const QString& work) {
  const std::string err = (work + "/err").toStdString();
  const std::string cmd =
      kInJapanese + std::string(PERNA_SIM) + " --replay '" + path + "' >/dev/null 2>'" + err + "'";
  const int raw = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
  std::ifstream errIn(err);
  std::stringstream said;
  said << errIn.rdbuf();
  EXPECT_NE(
      said.str().find("the game was quit (\"終了\") at turn " + std::to_string(quitTurn) + ":"),
      std::string::npos)
      << said.str();
}

// A 1P game from the title, quit (終了) at its first turn menu.
void NewGameQuitAtItsFirstMenu(Program& p, std::unique_ptr<Driver>& driver) {
  p.timeScale = 0;
  p.muted = true;
  p.Start();
  Click(p.title().newButton);
  Click(p.title().modeButtons[0]);
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      Click(menu->buttons[4]);  // 終了
      ConfirmQuit(p);
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
}

// From the title to the set-up screen of a 1P game on the short map.
void OpenShortGameSetup(Program& p, bool guide) {
  p.Start();
  Click(p.title().newButton);
  Click(p.title().modeButtons[0]);
  ASSERT_NE(p.setup(), nullptr);
  QTest::mouseClick(p.setup()->mapLengthButtons[0], Qt::LeftButton, {}, QPoint(4, 8));
  p.setup()->guideCheck->setChecked(guide);
}

// Starts the set-up game; the person opens 設定 at the second turn menu,
// rolls at every other, and quits (終了) at menu `quitAt`. Returns the turn
// quit at, once the window is quitting.
int RollThenQuit(Program& p, int quitAt, std::unique_ptr<Driver>& driver, int timeoutMs) {
  int quitTurn = 0;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      if (driver->menus == 2) Click(menu->buttons[3]);  // 設定, then roll
      if (driver->menus < quitAt) return false;
      quitTurn = p.state().turnNumber;
      Click(menu->buttons[4]);  // 終了
      ConfirmQuit(p);
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, timeoutMs));
  return quitTurn;
}

TEST(Program, TitleSetupGameSaveTitleLoadQuit) {
  QTemporaryDir saves;
  Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 20261213);
  p.timeScale = 0;
  p.muted = true;
  p.Start();
  EXPECT_TRUE(p.title().isVisible());
  EXPECT_FALSE(p.title().loadButton->isEnabled()) << "no save yet";

  // NEW -> 1P -> the set-up screen; a short map.
  Click(p.title().newButton);
  Click(p.title().modeButtons[0]);
  ASSERT_NE(p.setup(), nullptr);
  EXPECT_FALSE(p.title().isVisible());
  QTest::mouseClick(p.setup()->mapLengthButtons[0], Qt::LeftButton, {}, QPoint(4, 8));
  p.setup()->guideCheck->setChecked(false);

  // The first menu saves into slot 0 through the slot screen, then rolls.
  SavedGame atSave;
  bool savedOnce = false;
  p.onModalShown = [&](QWidget* w) {
    if (w != p.saveScreen()) return;
    SlotScreen* box = p.saveScreen();
    QTest::mouseClick(box->noDataCovers[0], Qt::LeftButton);
    Click(box->okButton);
    atSave = CaptureSavedGame(p.state());
    savedOnce = true;
    Click(box->backButton);
  };
  std::unique_ptr<Driver> driver;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      if (savedOnce) return false;
      Click(menu->buttons[2]);  // セーブ
      WhenNoBoxOpen(menu, [menu] { Click(menu->buttons[0]); });
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return savedOnce; }, 60000));
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(savedOnce);
  EXPECT_EQ(atSave.turnNumber, 1);

  // Play on to the goal.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.main() && p.main()->host.mainWindow().backToTitleButton->isVisible(); },
      120000));
  EXPECT_GT(p.state().turnNumber, 10);
  Click(p.main()->host.mainWindow().backToTitleButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.title().isVisible(); }, 5000));
  EXPECT_EQ(p.main(), nullptr);
  EXPECT_TRUE(p.title().loadButton->isEnabled()) << "a game saved in this run can be loaded";

  // LOAD slot 0: the game resumes at the saved turn.
  Click(p.title().loadButton);
  ASSERT_NE(p.loadScreen(), nullptr);
  EXPECT_EQ(p.loadScreen()->turnLabels[0]->text(), "1");
  QTest::mouseClick(p.loadScreen()->slotFrames[0], Qt::LeftButton, {}, QPoint(150, 8));
  int menusAfterLoad = 0;
  bool quitAsked = false;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      ++menusAfterLoad;
      EXPECT_EQ(p.state().turnNumber, atSave.turnNumber);
      EXPECT_EQ(p.state().players[0].position, atSave.players[0].position);
      EXPECT_EQ(p.state().board, atSave.board);
      quitAsked = true;
      Click(menu->buttons[4]);  // 終了
      ConfirmQuit(p);
      return true;
    };
    driver->Attach();
  };
  Click(p.loadScreen()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
  EXPECT_EQ(menusAfterLoad, 1);
  EXPECT_TRUE(quitAsked);
  EXPECT_TRUE(p.main()->host.quitting());
}

// A new game in the window starts with the sound, message speed and volume
// chosen last, in full screen if it was left so, and what is chosen in the
// settings box reaches the game's sound player and is remembered for the
// next run.
TEST(Program, NewGameStartsWithRememberedSettings) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/settings.ini";
  UserSettings remembered(file);
  remembered.setSoundOn(false);
  remembered.setMessageSpeed(2);  // slow
  remembered.setFullScreen(true);
  remembered.setVolume(30);
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 20261214);
  p.timeScale = 0;
  p.muted = true;
  p.userSettings = &remembered;
  p.Start();
  Click(p.title().newButton);
  Click(p.title().modeButtons[0]);
  ASSERT_NE(p.setup(), nullptr);
  p.setup()->guideCheck->setChecked(false);

  int soundAtStart = -1;
  int speedAtStart = -1;
  p.onGameSetUp = [&](Game& g) {
    soundAtStart = g.s.soundOn;
    speedAtStart = g.s.messageSpeed;
  };
  bool boxAnswered = false;
  p.onModalShown = [&](QWidget* w) {
    SettingsScreen* box = p.settingsScreen();
    if (w != box) return;
    EXPECT_FALSE(box->soundCheck->isChecked());
    EXPECT_TRUE(box->fullScreenCheck->isChecked()) << "the game started full screen";
    EXPECT_DOUBLE_EQ(p.main()->host.sound().volume(), 0.3) << "the player starts at the volume";
    EXPECT_EQ(box->volumeSlider->value(), 30);
    EXPECT_FALSE(box->volumeSlider->isEnabled()) << "no volume to set with the sound off";
    // A dialog of the main window (Qt centres it over it, the window manager
    // keeps it above).
    EXPECT_EQ(box->parentWidget(), &p.main()->host.mainWindow());
    box->soundCheck->setChecked(true);
    box->fullScreenCheck->setChecked(false);
    EXPECT_TRUE(box->volumeSlider->isEnabled());
    box->volumeSlider->setFocus();
    QTest::keyClick(box->volumeSlider, Qt::Key_Right);   // one step of 5
    QTest::keyClick(box->volumeSlider, Qt::Key_PageUp);  // one page of 20
    EXPECT_EQ(box->volumeLabel->text(), QStringLiteral("55%"));
    QTest::mouseClick(box->speedButtons[3], Qt::LeftButton, {}, QPoint(4, 8));  // 速い
    Click(box->okButton);
    boxAnswered = true;
  };
  std::unique_ptr<Driver> driver;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      // The offscreen platform resizes a full-screen window late, so a
      // synthesized mouse click may miss; the real-X test clicks for real.
      menu->buttons[3]->click();  // 設定
      WhenNoBoxOpen(menu, [&p, menu] {
        menu->buttons[4]->click();  // 終了
        ConfirmQuit(p);
      });
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
  EXPECT_EQ(soundAtStart, 0);
  EXPECT_EQ(speedAtStart, 2);
  EXPECT_TRUE(boxAnswered);
  EXPECT_TRUE(p.main()->host.quitting());
  EXPECT_FALSE(p.main()->host.mainWindow().fullScreen()) << "unchecked in the box";
  EXPECT_DOUBLE_EQ(p.main()->host.sound().volume(), 0.55) << "the chosen volume is played at";

  UserSettings reread(file);
  EXPECT_TRUE(reread.soundOn());
  EXPECT_EQ(reread.messageSpeed(), 3);
  EXPECT_FALSE(reread.fullScreen());
  EXPECT_EQ(reread.volume(), 55);
}

// H at the person's turn menu: つよい's advice in a box, one row per option
// with its chance, the best marked; it closes with H, Esc or a click, and
// the game has neither drawn nor moved on: the person still chooses.
TEST(Program, AdviceAtThePersonsMenuShowsEachOptionAndChoosesNothing) {
  QTemporaryDir dir;
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 20261214);
  p.timeScale = 0;
  p.muted = true;
  OpenShortGameSetup(p, false);
  std::vector<view::AdviceBox*> opened;
  p.onModalShown = [&](QWidget* w) {
    if (auto* box = qobject_cast<view::AdviceBox*>(w)) opened.push_back(box);
  };
  bool checked = false;
  std::unique_ptr<Driver> driver;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      if (driver->menus < 2) return false;
      view::QtHost& host = p.main()->host;
      Game& game = p.main()->game;
      const uint64_t draws = game.rng.draws();
      const int turn = p.state().turnNumber;
      const std::optional<Advice> expected = AdviseOn(game);
      EXPECT_TRUE(expected.has_value());
      // Opened by H, by H on the menu itself and by a right-click on the
      // status panel; closed by H, Esc and a click.
      const std::function<void()> ways[] = {
          [&] { QTest::keyClick(&host.mainWindow(), Qt::Key_H); },
          [&] { QTest::keyClick(menu, Qt::Key_H); },
          [&] { QTest::mouseClick(host.mainWindow().statusPanel, Qt::RightButton); },
      };
      const std::function<void(QWidget*)> closes[] = {
          [](QWidget* b) { QTest::keyClick(b, Qt::Key_H); },
          [](QWidget* b) { QTest::keyClick(b, Qt::Key_Escape); },
          [](QWidget* b) { QTest::mouseClick(b, Qt::LeftButton); },
      };
      for (int i = 0; i < 3; ++i) {
        const size_t before = opened.size();
        ways[i]();
        if (opened.size() != before + 1) {
          ADD_FAILURE() << "no advice box, way " << i;
          break;
        }
        QPointer<view::AdviceBox> box = opened.back();
        EXPECT_TRUE(box->isVisible());
        for (size_t k = 0; expected && k < expected->options.size(); ++k) {
          const auto* chance = box->findChild<QLabel*>(QStringLiteral("adviceChance%1").arg(k));
          if (!chance) {
            ADD_FAILURE() << "no chance on row " << k;
            continue;
          }
          const int percent = static_cast<int>(std::lround(expected->options[k].chance * 100));
          EXPECT_EQ(chance->text(), QStringLiteral("%1%").arg(percent));
          const auto* option = box->findChild<QLabel*>(QStringLiteral("adviceOption%1").arg(k));
          if (!option) {
            ADD_FAILURE() << "no option on row " << k;
            continue;
          }
          EXPECT_EQ(option->font().bold(), static_cast<int>(k) == expected->best);
        }
        EXPECT_EQ(
            box->findChild<QLabel*>(
                QStringLiteral("adviceOption%1").arg(expected ? expected->options.size() : 0)),
            nullptr);
        closes[i](box);
        EXPECT_TRUE(QTest::qWaitFor([&] { return box.isNull(); }, 5000)) << "closed, way " << i;
      }
      EXPECT_EQ(game.rng.draws(), draws) << "the game's generator is never drawn";
      EXPECT_EQ(p.state().turnNumber, turn);
      EXPECT_EQ(host.turnMenu(), menu) << "the menu still waits for the person";
      checked = true;
      WhenNoBoxOpen(menu, [&p, menu] {
        menu->buttons[4]->click();  // 終了
        ConfirmQuit(p);
      });
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
  EXPECT_TRUE(checked);
  EXPECT_EQ(opened.size(), 3u);
}

// The window scale on a screen too small for x2 (the offscreen 800 x 600):
// at first the largest that fits; Ctrl+2 is refused with a word and nothing
// is stored; a scale remembered from a larger screen falls back to the
// largest that fits, and stays stored; the settings box greys out what does
// not fit. (Under openbox, tests/desktop chooses x2 on 1920 x 1080 and finds
// it again after a restart.)
TEST(Program, WindowScaleFitsTheScreen) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/settings.ini";
  view::WindowScale& scale = view::WindowScale::Instance();
  const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
  ASSERT_LT(available.height(), 1004) << "the test needs a screen too small for x2";
  {
    UserSettings settings(file);
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
    p.userSettings = &settings;
    p.Start();
    EXPECT_EQ(scale.factor(), view::LargestFittingScale(view::MainWindow::kDesignSize, available));
    EXPECT_EQ(scale.factor(), 1);
    for (Qt::Key key : {Qt::Key_2, Qt::Key_3}) {
      QTest::keyClick(&p.title(), key, Qt::ControlModifier);
      EXPECT_EQ(scale.factor(), 1);
      EXPECT_EQ(scale.refusal(), QStringLiteral("×%1 は画面に入りません").arg(key - Qt::Key_0));
      EXPECT_EQ(p.title().size(), QSize(312, 192));
    }
    settings.sync();
    EXPECT_EQ(UserSettings(file).windowScale(), 0) << "a refused scale is not stored";
    GameState s;
    SettingsScreen box(s);
    EXPECT_TRUE(box.scaleButtons[1]->isEnabled());
    EXPECT_FALSE(box.scaleButtons[2]->isEnabled());
    EXPECT_FALSE(box.scaleButtons[3]->isEnabled());
  }
  {
    UserSettings settings(file);
    settings.setWindowScale(2);  // chosen on a larger screen
    settings.sync();
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
    p.userSettings = &settings;
    p.Start();
    EXPECT_EQ(scale.factor(), 1);
    EXPECT_EQ(p.title().size(), QSize(312, 192));
    EXPECT_EQ(UserSettings(file).windowScale(), 2) << "kept for the larger screen";
  }
  scale.SetFactor(1);
}

// A game played by clicks for a few turns and quit leaves its record, which
// the simulator plays back to the very turn where the person quit.
TEST(Program, RecordOfAWindowGameReplaysInTheSimulator) {
  QTemporaryDir dir;
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 4242);
  p.timeScale = 0;
  p.muted = true;
  p.recordsDir = dir.path() + "/records";
  OpenShortGameSetup(p, true);

  // The settings box shows the game's seed and record; the sound goes off.
  QString info;
  p.onModalShown = [&](QWidget* w) {
    SettingsScreen* box = p.settingsScreen();
    if (w != box) return;
    info = box->gameInfo;
    box->soundCheck->setChecked(false);
    Click(box->okButton);
  };
  std::unique_ptr<Driver> driver;
  const int quitTurn = RollThenQuit(p, 5, driver, 60000);
  ASSERT_TRUE(p.main() && p.main()->host.quitting());
  EXPECT_GT(quitTurn, 5);
  EXPECT_EQ(p.gameSeed(), 4242u);
  EXPECT_TRUE(info.contains("4242")) << info.toStdString();
  EXPECT_TRUE(info.contains(p.recordFile())) << info.toStdString();

  const QStringList files = QDir(p.recordsDir).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0], p.recordFile());
  const std::string path = (p.recordsDir + "/" + files[0]).toStdString();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("seed 4242\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(" settings 0 off 1\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find(std::to_string(quitTurn) + " quit 0\n"), std::string::npos)
      << text.str();

  ExpectSimulatorReplaysToTheQuit(path, quitTurn, dir.path());
}

// The checked-in record of a person against the computer, played back in
// the window: every recorded input given when the window asks for it, to the
// same end as the replay without a window.
TEST(Program, ReplaysARecordInTheWindowToItsEnd) {
  std::string error;
  const std::optional<GameRecord> record =
      ReadRecordFile(std::string(PERNA_TEST_RECORDS) + "/person_vs_computer.txt", error);
  ASSERT_TRUE(record) << error;
  QTemporaryDir saves;
  Program p(PERNA_TEST_DAT_DIR, saves.path() + "/", 1);
  p.timeScale = 0;
  p.muted = true;
  p.StartReplay(*record, 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.main() && p.main()->host.mainWindow().backToTitleButton->isVisible(); },
      120000))
      << "turn " << p.state().turnNumber << ": " << p.replayNote().toStdString();
  const GameState& s = p.state();
  EXPECT_TRUE(s.gameOver);
  EXPECT_EQ(s.turnNumber, 77);
  EXPECT_EQ(s.players[0].position, 60);
  EXPECT_EQ(s.players[1].position, 79);  // the computer won
  EXPECT_EQ(p.replayNote(), "") << "every input fitted and none was left over";
}

// With "つよい" remembered, a new game's computer thinks with the stronger
// computer's mind; its record says so and replays in the simulator; a
// choice of "ふつう" in the settings box is kept for the next game, not this.
TEST(Program, StrongComputerIsChosenInTheSettingsAndRecorded) {
  QTemporaryDir dir;
  UserSettings remembered(dir.path() + "/settings.ini");
  remembered.setStrongComputer(true);
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 515);
  p.timeScale = 0;
  p.muted = true;
  p.userSettings = &remembered;
  p.recordsDir = dir.path() + "/records";
  OpenShortGameSetup(p, false);

  bool strongShown = false;
  p.onModalShown = [&](QWidget* w) {
    SettingsScreen* box = p.settingsScreen();
    if (w != box) return;
    strongShown = box->strongComputerButton->isChecked();
    QTest::mouseClick(box->normalComputerButton, Qt::LeftButton, {}, QPoint(4, 8));
    Click(box->okButton);
  };
  std::unique_ptr<Driver> driver;
  const int quitTurn = RollThenQuit(p, 12, driver, 120000);
  ASSERT_TRUE(p.main() && p.main()->host.quitting());
  EXPECT_TRUE(strongShown);
  EXPECT_EQ(p.main()->game.minds[0], nullptr) << "player 0 is the person";
  EXPECT_NE(p.main()->game.minds[1], nullptr) << "the game keeps the computer it began with";
  EXPECT_FALSE(UserSettings(dir.path() + "/settings.ini").strongComputer());

  const std::string path = (p.recordsDir + "/" + p.recordFile()).toStdString();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\nstrong players=1 thinking=3\n"), std::string::npos) << text.str();
  ExpectSimulatorReplaysToTheQuit(path, quitTurn, dir.path());
}

// English chosen in a game's settings box holds at once: the window's own
// texts and pictures with words, the status panel, the next turn menu and
// every message after it; the captions keep their places; it is remembered,
// and the title is built in English when it shows next.
TEST(Program, LanguageChosenInTheSettingsHoldsAtOnce) {
  struct BackToJapanese {
    ~BackToJapanese() { text::SetLanguage(Language::Japanese); }
  } japanese;
  std::string error;
  ASSERT_TRUE(text::LoadCatalogue(Language::English,
                                  text::CataloguePath(PERNA_LOCALE_DIR, Language::English),
                                  &error))
      << error;
  QTemporaryDir dir;
  UserSettings remembered(dir.path() + "/settings.ini");
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 27);
  p.timeScale = 0;
  p.muted = true;
  p.userSettings = &remembered;
  OpenShortGameSetup(p, false);

  QRect captionAtFirst;
  qsizetype messagesBefore = -1;
  p.onModalShown = [&](QWidget* w) {
    SettingsScreen* box = p.settingsScreen();
    if (w != box) return;
    EXPECT_TRUE(box->japaneseButton->isChecked());
    captionAtFirst = p.main()->host.mainWindow().attackCaption->geometry();
    messagesBefore = p.main()->host.history().size();
    QTest::mouseClick(box->englishButton, Qt::LeftButton, {}, QPoint(4, 8));
    Click(box->okButton);
  };
  QStringList menuCaptions;
  std::unique_ptr<Driver> driver;
  p.onMainScreenCreated = [&] {
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      if (driver->menus == 2) {
        Click(menu->buttons[3]);  // 設定, then roll
        return false;
      }
      if (driver->menus < 4) return false;
      for (QPushButton* b : menu->buttons) menuCaptions << b->text();
      Click(menu->buttons[4]);  // Quit
      ConfirmQuit(p);
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
  EXPECT_EQ(text::CurrentLanguage(), Language::English);
  EXPECT_EQ(remembered.language(), QStringLiteral("en"));

  view::MainWindow& window = p.main()->host.mainWindow();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Perna Sugoroku"));
  EXPECT_EQ(window.attackCaption->text(), QStringLiteral("Attack"));
  EXPECT_EQ(window.attackCaption->geometry(), captionAtFirst) << "laid out as before";
  EXPECT_EQ(window.cancelCardButton->text(), QStringLiteral("Cancel"));
  for (QLabel* l : window.findChildren<QLabel*>()) {
    EXPECT_EQ(test::FindJapanese(l->text().toStdString()), std::string::npos)
        << l->objectName().toStdString() << " " << l->text().toStdString();
  }
  EXPECT_EQ(menuCaptions.join(' '), QStringLiteral("Dice Cards Save Settings Quit"));
  const QStringList history = p.main()->host.history();
  ASSERT_GT(messagesBefore, 0);
  ASSERT_GT(history.size(), messagesBefore + 2);
  EXPECT_NE(test::FindJapanese(history[messagesBefore - 1].toStdString()), std::string::npos)
      << "before the change: " << history[messagesBefore - 1].toStdString();
  for (qsizetype i = messagesBefore; i < history.size(); ++i) {
    EXPECT_EQ(test::FindJapanese(history[i].toStdString()), std::string::npos)
        << history[i].toStdString();
  }
}

// Only the 20 most recent records are kept.
TEST(Program, KeepsTheTwentyMostRecentRecords) {
  QTemporaryDir dir;
  const QString records = dir.path() + "/records";
  QDir().mkpath(records);
  for (int i = 0; i < 25; ++i) {
    QFile f(records + QStringLiteral("/20260101-0000%1-7.txt").arg(i, 2, 10, QChar('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 99);
  p.recordsDir = records;
  std::unique_ptr<Driver> driver;
  NewGameQuitAtItsFirstMenu(p, driver);
  const QStringList left = QDir(records).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(left.size(), 20);
  EXPECT_EQ(left.front(), "20260101-000006-7.txt");  // the six oldest went
  EXPECT_TRUE(left.contains(p.recordFile()));
}

// The checked-in record's header and first `inputs` inputs.
std::string RecordPrefix(int inputs) {
  std::ifstream in(std::string(PERNA_TEST_RECORDS) + "/person_vs_computer.txt");
  std::string out;
  int seen = 0;
  for (std::string line; std::getline(in, line);) {
    const bool input = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
    if (input && seen++ == inputs) break;
    out += line + "\n";
  }
  return out;
}

GameRecord ParsedRecord(const std::string& text) {
  std::string error;
  std::optional<GameRecord> r = ParseRecord(text, error);
  EXPECT_TRUE(r) << error;
  return r ? *r : GameRecord{};
}

// Once the replay has stopped, plays the person's part by looking at what is
// open every few milliseconds: the dice, the first command, no card, the
// second answer, and a card when `wantCard` and one is allowed. At a
// person's wait of the kind `quitAt` it ends the program instead: 終了 at
// the turn menu, the window closed anywhere else.
struct PlayOn {
  Program& p;
  bool wantCard = false;
  std::optional<Wait> quitAt;
  int quitTurn = 0;  // the turn it quit at, 0 before
  QTimer timer;

  explicit PlayOn(Program& program) : p(program) {
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
    timer.start(2);
  }
  bool Quit(Wait w) {
    if (quitAt != w) return false;
    quitTurn = p.state().turnNumber;
    if (w == Wait::TurnMenu) {
      p.main()->host.turnMenu()->buttons[4]->click();  // 終了
      ConfirmQuit(p);
    } else {
      p.main()->host.RequestQuit();
    }
    return true;
  }
  void Tick() {
    if (!p.main() || p.replaying() || p.main()->host.quitting()) return;
    view::QtHost& host = p.main()->host;
    const GameState& s = p.state();
    view::MainWindow& w = host.mainWindow();
    const bool persons = s.players[s.currentPlayer].controller == Person;
    if (view::TurnMenu* menu = host.turnMenu()) {
      if (!persons || Quit(Wait::TurnMenu)) return;
      menu->buttons[wantCard && menu->buttons[1]->isEnabled() ? 1 : 0]->click();
    } else if (view::BattleCommandBox* box = host.battleCommandBox()) {
      if (!box->buttons[0]->isEnabled() || Quit(Wait::BattleCommandBox)) return;
      box->buttons[0]->click();
    } else if (w.answerButtons[1]->isVisible() && w.answerButtons[1]->isEnabled()) {
      if (persons && Quit(Wait::Question)) return;
      w.answerButtons[1]->click();
    } else if (w.cancelCardButton->isVisible() && w.cancelCardButton->isEnabled()) {
      if (s.players[s.chooser].controller == Person && Quit(Wait::CardChoice)) return;
      w.cancelCardButton->click();
    }
  }
};

// A record played back in the window and then played on by the person, who
// ends the program inside one kind of wait (終了 at the turn menu, the
// window closed elsewhere): the program ends cleanly, and the game, the
// replayed part and the person's, is in a record the simulator replays. The
// sanitizer build runs it too: the person's first choice after the record
// ran out used to write into the freed replay.
class ReplayPlayOnQuit : public testing::TestWithParam<Wait> {};

TEST_P(ReplayPlayOnQuit, EndsCleanlyAndKeepsTheWholeGame) {
  const Wait target = GetParam();
  QTemporaryDir dir;
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
  p.timeScale = 0;
  p.muted = true;
  p.recordsDir = dir.path() + "/records";
  const GameRecord record = ParsedRecord(RecordPrefix(6));
  PlayOn person(p);
  person.wantCard = target == Wait::CardChoice;
  person.quitAt = target;
  // The battle phase is no person's wait: the window is closed as it begins.
  p.onMainScreenCreated = [&] {
    p.main()->host.onWaitStarted = [&](Wait w) {
      if (w != Wait::BattlePhase || target != w) return;
      QTimer::singleShot(1, &p.main()->host, [&] {
        if (!p.replaying() && person.quitTurn == 0 && !p.main()->host.quitting()) {
          person.Quit(Wait::BattlePhase);
        }
      });
    };
  };
  p.StartReplay(record, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 120000))
      << "turn " << p.state().turnNumber << ", replay: " << p.replayNote().toStdString();
  person.timer.stop();
  const int quitTurn = person.quitTurn;
  EXPECT_GT(quitTurn, record.inputs.back().turn) << "the game ended before the wait";
  EXPECT_EQ(p.replayNote(), "the record ends here: the person plays on");

  // The record holds the replayed inputs and the person's, and replays.
  ASSERT_FALSE(p.recordFile().isEmpty());
  const std::string path = (p.recordsDir + "/" + p.recordFile()).toStdString();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const GameRecord written = ParsedRecord(text.str());
  ASSERT_GT(written.inputs.size(), record.inputs.size()) << text.str();
  EXPECT_TRUE(std::equal(record.inputs.begin(), record.inputs.end(), written.inputs.begin()));
  EXPECT_FALSE(written.turns.empty());
  if (target == Wait::TurnMenu) {
    ExpectSimulatorReplaysToTheQuit(path, quitTurn, dir.path());
  } else {
    const std::string cmd =
        kInJapanese + std::string(PERNA_SIM) + " --replay '" + path + "' >/dev/null 2>&1";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << text.str();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWait, ReplayPlayOnQuit,
                         testing::Values(Wait::TurnMenu, Wait::BattleCommandBox, Wait::CardChoice,
                                         Wait::Question, Wait::BattlePhase),
                         [](const testing::TestParamInfo<Wait>& i) {
                           std::string name = WaitName(i.param);
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// A record that stops fitting the game is said in a box (and the message
// bar) with the reason; the person plays on from there, or goes back to the
// title.
TEST(Program, ReplayThatStopsFittingIsSaidAndOffersPlayOnOrTheTitle) {
  // The checked-in record with its 7th input (a turn menu's) made an answer.
  std::string text = RecordPrefix(1000);
  const std::string menu = "\n3 menu 0 1\n";
  ASSERT_NE(text.find(menu), std::string::npos);
  text.replace(text.find(menu), menu.size(), "\n3 answer 0 1\n");
  for (const bool playOn : {true, false}) {
    SCOPED_TRACE(playOn ? "play on" : "back to the title");
    QTemporaryDir dir;
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
    p.timeScale = 0;
    p.muted = true;
    QString said;
    QStringList bar;
    p.onMainScreenCreated = [&] {
      p.main()->host.onMessage = [&](std::string_view m) { bar << QString::fromUtf8(m); };
    };
    p.onModalShown = [&](QWidget* w) {
      QMessageBox* box = p.replayStoppedBox();
      if (w != box) return;
      said = box->informativeText();
      for (QAbstractButton* b : box->buttons()) {
        if (b->text() == (playOn ? "続けて遊ぶ" : "タイトルに戻る")) {
          QTimer::singleShot(0, b, [b] { b->click(); });
        }
      }
    };
    PlayOn person(p);
    p.StartReplay(ParsedRecord(text), 0);
    if (playOn) {
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return p.main() && p.main()->host.mainWindow().backToTitleButton->isVisible(); },
          120000));
      EXPECT_GT(p.state().turnNumber, 3) << "the person played on";
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return p.title().isVisible(); }, 20000));
      EXPECT_EQ(p.main(), nullptr);
    }
    EXPECT_NE(said.indexOf("line 7 (\"3 answer 0 1\"): the game at turn 3 waits for player 0's "
                           "turn menu"),
              -1)
        << said.toStdString();
    EXPECT_TRUE(bar.contains("記録がこのゲームと合わないので、再生を止めました"));
    EXPECT_FALSE(p.replaying());
  }
}

// A game whose record cannot be written says so once in the window, and
// ABOUT names no record: the folder cannot be made, or the disk fills (a
// file size limit) partway.
// (Each case in a process of its own: a quit ends every later event loop.)
class RecordNotWritten : public testing::TestWithParam<bool> {};

TEST_P(RecordNotWritten, IsSaidOnceAndNotNamed) {
  {
    const bool sizeLimit = GetParam();
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 4242);
    p.timeScale = 0;
    p.muted = true;
    p.recordsDir = sizeLimit ? dir.path() + "/records" : dir.path() + "/file/records";
    int notices = 0;
    QString info;
    p.onModalShown = [&](QWidget* w) {
      // The notice; 終了's question is answered where it is asked.
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box != p.quitBox()) {
        ++notices;
        QTimer::singleShot(0, box, [box] { box->accept(); });
      }
      if (SettingsScreen* box = p.settingsScreen(); box && w == box) {
        info = box->gameInfo;
        Click(box->okButton);
      }
    };
    OpenShortGameSetup(p, false);
    std::unique_ptr<Driver> driver;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    if (sizeLimit) {
      // As the game's main does: a write past the limit fails, no signal.
      std::signal(SIGXFSZ, SIG_IGN);
      // The header is written; a few turns later a line no longer fits.
      const rlimit small{600, old.rlim_max};
      setrlimit(RLIMIT_FSIZE, &small);
    }
    p.onMainScreenCreated = [&] {
      driver = std::make_unique<Driver>(Driver{p, 0, {}});
      driver->onMenu = [&](view::TurnMenu* menu) {
        if (driver->menus < 12) return false;
        if (driver->menus == 12) {
          Click(menu->buttons[3]);  // 設定: ABOUT's text
          return false;
        }
        Click(menu->buttons[4]);  // 終了
        ConfirmQuit(p);
        return true;
      };
      driver->Attach();
    };
    Click(p.setup()->okButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(notices, 1);
    EXPECT_NE(p.lastNotice().indexOf(sizeLimit ? "最後まで書けませんでした" : "記録を書けません"),
              -1)
        << p.lastNotice().toStdString();
    EXPECT_EQ(p.recordFile(), "");
    EXPECT_NE(info.indexOf("4242"), -1) << info.toStdString();
    EXPECT_EQ(info.indexOf("記録:"), -1) << info.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(FolderOrDisk, RecordNotWritten, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "FileSizeLimit" : "FolderUnderAFile");
                         });

// The folder keeps the game's own 20 most recent records and always this
// game's; files the game did not write (other names, names dated ahead of
// the clock) are left alone and take no place among the 20.
TEST(Program, PrunesOnlyItsOwnRecords) {
  QTemporaryDir dir;
  const QString records = dir.path() + "/records";
  QDir().mkpath(records);
  QStringList others = {"notes.txt", "20260101-000000-7.log", "my-game.txt"};
  for (int i = 0; i < 25; ++i)
    others << QStringLiteral("29991231-2359%1-7.txt").arg(i, 2, 10, QChar('0'));
  QStringList own;
  for (int i = 0; i < 22; ++i)
    own << QStringLiteral("20260101-0000%1-7.txt").arg(i, 2, 10, QChar('0'));
  for (const QString& name : others + own) {
    QFile f(records + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 99);
  p.recordsDir = records;
  std::unique_ptr<Driver> driver;
  NewGameQuitAtItsFirstMenu(p, driver);
  const QStringList left = QDir(records).entryList(QDir::Files, QDir::Name);
  for (const QString& name : others) EXPECT_TRUE(left.contains(name)) << name.toStdString();
  ASSERT_FALSE(p.recordFile().isEmpty());
  EXPECT_TRUE(left.contains(p.recordFile()));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(left.contains(own[i])) << own[i].toStdString();
  for (int i = 3; i < 22; ++i) EXPECT_TRUE(left.contains(own[i])) << own[i].toStdString();
}

// A game's record in the records folder under the game's own kind of name.
std::string WriteOwnRecord(const QString& records, const QString& name, const std::string& text) {
  QDir().mkpath(records);
  const std::string path = (records + "/" + name).toStdString();
  std::ofstream(path) << text;
  return path;
}

// The checked-in game quit at turn 19's menu ("19 quit 0" for its next input).
std::string QuitAtTurn19() {
  const std::string whole = RecordPrefix(1000);
  return whole.substr(0, whole.find("\n19 menu 0 2\n") + 1) + "19 quit 0\n";
}

// "続きから" on the title plays the last game's record back silently and at
// once, and the person plays on at the turn it was left, with the same
// hands, hit points and places; the pace and sound are the program's again,
// and the game goes on being recorded.
TEST(Program, ContinuesTheLastGameWhereItWasLeft) {
  QTemporaryDir dir;
  const QString records = dir.path() + "/records";
  WriteOwnRecord(records, "20250101-000000-1.txt", RecordPrefix(1000));  // older, finished
  const std::string left = QuitAtTurn19();
  const std::string path = WriteOwnRecord(records, "20260101-000000-1.txt", left);
  const RecordOutcome expected = PlayRecordThrough(ParsedRecord(left));
  ASSERT_EQ(expected.kind, RecordOutcome::Kind::Unfinished);

  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
  p.timeScale = 0.5;
  p.muted = true;
  p.recordsDir = records;
  p.Start();
  ASSERT_TRUE(p.title().continueButton->isVisible());
  EXPECT_EQ(p.resumableRecord().toStdString(), path);
  // The person's first menu after the record is looked at from inside its
  // own wait, then the window is closed.
  std::optional<GameState> found;
  double pace = -1;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (found || !p.main() || p.replaying() || !p.main()->host.turnMenu()) return;
    found = p.state();
    pace = p.main()->host.timeScale();
    p.main()->host.RequestQuit();
  });
  look.start(2);
  Click(p.title().continueButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return found && p.main()->host.quitting(); }, 60000))
      << p.replayNote().toStdString();
  EXPECT_EQ(p.replayNote(), "the record ends here: the person plays on");
  const GameState& s = *found;
  EXPECT_EQ(s.turnNumber, 19);
  EXPECT_EQ(s.currentPlayer, expected.state.currentPlayer);
  EXPECT_EQ(s.players, expected.state.players);
  EXPECT_EQ(s.board, expected.state.board);
  EXPECT_EQ(pace, 0.5) << "the program's own pace again";
  // The game played on is recorded from its beginning.
  ASSERT_FALSE(p.recordFile().isEmpty());
  EXPECT_NE(records + "/" + p.recordFile(), QString::fromStdString(path));
  std::ifstream in((records + "/" + p.recordFile()).toStdString());
  std::stringstream text;
  text << in.rdbuf();
  const GameRecord written = ParsedRecord(text.str());
  const GameRecord before = ParsedRecord(left);
  EXPECT_EQ(written.inputs.size(), before.inputs.size() - 1) << "all but the quit";
  EXPECT_TRUE(std::equal(written.inputs.begin(), written.inputs.end(), before.inputs.begin()));
}

// The text of a file up to its last whole line: a record being written may
// end in the middle of one.
std::string WholeLines(const QString& path) {
  std::ifstream in(path.toStdString());
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  return s.substr(0, s.rfind('\n') + 1);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The record perna-sim writes of the first game of --seed `seed`.
std::string SimulatorRecord(const QString& seed, const QStringList& setup, const QString& file) {
  QProcess sim;
  sim.setStandardOutputFile(QProcess::nullDevice());
  sim.setProcessEnvironment(JapaneseEnvironment());
  sim.start(PERNA_SIM, QStringList{"--seed", seed, "--games", "1", "--record", file} + setup);
  EXPECT_TRUE(sim.waitForFinished(120000));
  EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
  return WholeLines(file);
}

// perna-sugoroku --seed S and perna-sim --seed S, set up alike, play the same
// game: the window's record, through its first two game turns, is the start
// of the simulator's, its seed and the turn digests (the board, the draws)
// included. The window is the real program, its game started by the
// PERNA_BENCH hook: a 1P game on the normal map, the computer on both sides.
TEST(Program, SeedStartsTheSameGameInTheWindowAsInTheSimulator) {
  for (const QString seed : {"20261214", "18446744073709551615"}) {
    SCOPED_TRACE(seed.toStdString());
    QTemporaryDir home;
    const QString config = home.path() + "/config/perna-sugoroku";
    ASSERT_TRUE(QDir().mkpath(config));
    QFile settings(config + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[window]\nfastComputerTurns=on\n");  // digests do not depend on the pace
    settings.close();
    QProcessEnvironment env = JapaneseEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PERNA_BENCH", "com");
    QProcess game;
    game.setProcessEnvironment(env);
    game.setStandardOutputFile(QProcess::nullDevice());
    game.start(PERNA_GAME, {"--seed", seed});
    ASSERT_TRUE(game.waitForStarted());
    const QString records = home.path() + "/data/perna-sugoroku/records";
    std::string window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const QStringList files = QDir(records).entryList({"*.txt"}, QDir::Files);
          if (files.size() == 1) window = WholeLines(records + "/" + files[0]);
          return Count(window, " digest ") >= 2 || game.state() == QProcess::NotRunning;
        },
        120000));
    game.kill();
    game.waitForFinished();
    ASSERT_GE(Count(window, " digest "), 2u) << window << game.readAllStandardError().toStdString();

    const std::string sim =
        SimulatorRecord(seed, {"--map", "normal", "--player0", "com", "--player1", "com"},
                        home.path() + "/sim.txt");
    EXPECT_EQ(sim.substr(0, window.size()), window);
  }
}

// Every game of a window run has a seed that starts it again: ABOUT shows S
// for the first game of --seed S and S + 1 for the next, whose record has the
// seed of the first game of perna-sim --seed S + 1.
TEST(Program, EveryGameOfARunShowsTheSeedThatStartsItAgain) {
  constexpr uint64_t kSeed = 18446744073709551614u;  // the next game's is the largest
  QTemporaryDir dir;
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", GameSeed(kSeed, 0));  // as --seed kSeed
  p.timeScale = 0;
  p.muted = true;
  p.recordsDir = dir.path() + "/records";
  QStringList about;  // ABOUT's text, one a game
  p.onModalShown = [&](QWidget* w) {
    SettingsScreen* box = p.settingsScreen();
    if (w != box) return;
    about << box->gameInfo;
    Click(box->okButton);
  };
  // Each game: 設定 at the first turn menu; the first then rolls to the goal,
  // the second quits (終了).
  std::unique_ptr<Driver> driver;
  int games = 0;
  p.onMainScreenCreated = [&] {
    ++games;
    driver = std::make_unique<Driver>(Driver{p, 0, {}});
    driver->onMenu = [&](view::TurnMenu* menu) {
      if (driver->menus > 1) return false;
      Click(menu->buttons[3]);  // 設定
      if (games < 2) return false;
      WhenNoBoxOpen(menu, [&p, menu] {
        Click(menu->buttons[4]);  // 終了
        ConfirmQuit(p);
      });
      return true;
    };
    driver->Attach();
  };
  OpenShortGameSetup(p, false);
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return p.main() && p.main()->host.mainWindow().backToTitleButton->isVisible(); },
      120000));
  Click(p.main()->host.mainWindow().backToTitleButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.title().isVisible(); }, 5000));
  Click(p.title().newButton);
  Click(p.title().modeButtons[0]);
  ASSERT_NE(p.setup(), nullptr);
  QTest::mouseClick(p.setup()->mapLengthButtons[0], Qt::LeftButton, {}, QPoint(4, 8));
  p.setup()->guideCheck->setChecked(false);
  Click(p.setup()->okButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));

  ASSERT_EQ(about.size(), 2);
  EXPECT_TRUE(about[0].contains(QStringLiteral("シード: %1（").arg(kSeed)))
      << about[0].toStdString();
  EXPECT_TRUE(about[1].contains(QStringLiteral("シード: %1（").arg(kSeed + 1)))
      << about[1].toStdString();
  const auto seedLine = [](const std::string& record) {
    const size_t at = record.find("\nseed ");
    return at == std::string::npos ? std::string()
                                   : record.substr(at, record.find('\n', at + 1) - at);
  };
  const std::string second = WholeLines(p.recordsDir + "/" + p.recordFile());
  const std::string sim =
      SimulatorRecord(QString::number(kSeed + 1), {"--map", "short"}, dir.path() + "/sim.txt");
  EXPECT_NE(seedLine(second), "") << second;
  EXPECT_EQ(seedLine(second), seedLine(sim));
}

// No "続きから" when the last game reached its end or there is no record; a
// last record that no longer fits its game is said so and starts nothing.
TEST(Program, ContinueOffersNothingForAFinishedOrDamagedGame) {
  std::string damaged = QuitAtTurn19();
  damaged.replace(damaged.find("\n3 menu 0 1\n"), 12, "\n3 answer 0 1\n");
  const struct {
    const char* name;
    std::string text;  // empty: no record at all
    bool shown;
  } cases[] = {
      {"none", "", false}, {"finished", RecordPrefix(1000), false}, {"damaged", damaged, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString records = dir.path() + "/records";
    QDir().mkpath(records);
    if (!c.text.empty()) WriteOwnRecord(records, "20260101-000000-1.txt", c.text);
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
    p.timeScale = 0;
    p.muted = true;
    p.recordsDir = records;
    QString said;
    p.onModalShown = [&](QWidget* w) {
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        said = box->informativeText();
        QTimer::singleShot(0, box, [box] { box->accept(); });
      }
    };
    p.Start();
    EXPECT_EQ(p.title().continueButton->isVisible(), c.shown);
    EXPECT_EQ(p.resumableRecord(), "");
    if (!c.shown) continue;
    Click(p.title().continueButton);
    EXPECT_NE(p.lastNotice().indexOf("続けられません"), -1);
    EXPECT_NE(said.indexOf("line 7 (\"3 answer 0 1\")"), -1) << said.toStdString();
    EXPECT_EQ(p.main(), nullptr) << "no game started";
    EXPECT_TRUE(p.title().isVisible());
  }
}

// The window's close button and 終了 on the turn menu ask 「ゲームを終了しますか?」
// the same way: やめる (Esc) plays on with the menu and the game as they were,
// 終了 (Enter) quits and keeps the record, which the next start offers to
// continue.
enum class QuitWay { CloseButton, MenuButton };

class QuitAsks : public testing::TestWithParam<QuitWay> {};

TEST_P(QuitAsks, YameruPlaysOnAndShuuryouKeepsTheRecord) {
  const QuitWay way = GetParam();
  QTemporaryDir dir;
  const QString records = dir.path() + "/records";
  QString recordFile;
  {
    Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 20261214);
    p.timeScale = 0;
    p.muted = true;
    p.recordsDir = records;
    OpenShortGameSetup(p, false);
    std::vector<QMessageBox*> asked;
    p.onModalShown = [&](QWidget* w) {
      if (w == p.quitBox()) asked.push_back(p.quitBox());
    };
    const auto ask = [&](view::TurnMenu* menu) {
      if (way == QuitWay::CloseButton) {
        EXPECT_FALSE(p.main()->host.mainWindow().close()) << "the window stays while it asks";
      } else {
        Click(menu->buttons[4]);  // 終了
      }
    };
    int menuTurn = 0;
    std::unique_ptr<Driver> driver;
    p.onMainScreenCreated = [&] {
      driver = std::make_unique<Driver>(Driver{p, 0, {}});
      driver->onMenu = [&](view::TurnMenu* menu) {
        if (driver->menus < 2) return false;
        view::QtHost& host = p.main()->host;
        menuTurn = p.state().turnNumber;
        const uint64_t draws = p.main()->game.rng.draws();
        const std::string inputsBefore = WholeLines(p.recordsDir + "/" + p.recordFile());
        ask(menu);
        EXPECT_EQ(asked.size(), 1u);
        if (asked.size() != 1) return true;
        EXPECT_EQ(asked[0]->text(), QStringLiteral("ゲームを終了しますか?"));
        EXPECT_EQ(asked[0]->defaultButton()->text(), QStringLiteral("終了"));
        EXPECT_EQ(asked[0]->escapeButton()->text(), QStringLiteral("やめる"));
        QTest::keyClick(asked[0], Qt::Key_Escape);  // やめる
        EXPECT_FALSE(host.quitting());
        EXPECT_EQ(host.turnMenu(), menu) << "the game goes on";
        EXPECT_EQ(p.state().box.kind, Box::TurnMenu);
        EXPECT_EQ(p.main()->game.rng.draws(), draws);
        EXPECT_EQ(WholeLines(p.recordsDir + "/" + p.recordFile()), inputsBefore)
            << "やめる is no input of the game";
        WhenNoBoxOpen(menu, [&, menu] {
          EXPECT_EQ(p.main()->host.turnMenu(), menu);
          ask(menu);
          if (asked.size() == 2) QTest::keyClick(asked[1], Qt::Key_Return);  // 終了
        });
        return true;
      };
      driver->Attach();
    };
    Click(p.setup()->okButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 60000));
    EXPECT_EQ(asked.size(), 2u);
    // The record keeps the game up to the menu where it was quit; the
    // menu's 終了 is in it as the game's own quit, the close button is not.
    recordFile = p.recordFile();
    const std::string record = WholeLines(p.recordsDir + "/" + recordFile);
    EXPECT_EQ(record.find(" quit") != std::string::npos, way == QuitWay::MenuButton) << record;
    EXPECT_NE(record.find(" menu 0 1\n"), std::string::npos) << record;
    EXPECT_GT(menuTurn, 1);
  }
  // The next start offers to continue that game.
  Program next(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
  next.recordsDir = records;
  next.Start();
  EXPECT_TRUE(next.title().continueButton->isVisible());
  EXPECT_EQ(QFileInfo(next.resumableRecord()).fileName(), recordFile);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitAsks, testing::Values(QuitWay::CloseButton, QuitWay::MenuButton),
                         [](const testing::TestParamInfo<QuitWay>& i) {
                           return std::string(i.param == QuitWay::CloseButton ? "CloseButton"
                                                                              : "MenuButton");
                         });

}  // namespace
}  // namespace perna
