// The whole program driven by clicks, as a person would: title, set-up, a
// game played to its end, a save, the title again, a load, and quitting.
#include "app/program.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "screens/user_settings.h"
#include "view/boxes.h"
#include "view/qt_host.h"

namespace perna {
namespace {

void Click(QAbstractButton* b) {
  ASSERT_TRUE(b->isVisible() && b->isEnabled()) << b->text().toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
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
          Click(menu->buttons[0]);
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
      QTimer::singleShot(0, menu, [menu] { Click(menu->buttons[0]); });
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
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
      return true;
    };
    driver->Attach();
  };
  Click(p.loadScreen()->okButton);
  EXPECT_EQ(menusAfterLoad, 1);
  EXPECT_TRUE(quitAsked);
  EXPECT_TRUE(p.main()->host.quitting());
}

// A new game in the window starts with the sound and message speed chosen
// last, in full screen if it was left so, and what is chosen in the settings
// box is remembered for the next run.
TEST(Program, NewGameStartsWithRememberedSettings) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/settings.ini";
  UserSettings remembered(file);
  remembered.setSoundOn(false);
  remembered.setMessageSpeed(2);  // slow
  remembered.setFullScreen(true);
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
    // A dialog of the main window (Qt centres it over it, the window manager
    // keeps it above).
    EXPECT_EQ(box->parentWidget(), &p.main()->host.mainWindow());
    box->soundCheck->setChecked(true);
    box->fullScreenCheck->setChecked(false);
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
      menu->buttons[4]->click();  // 終了
      return true;
    };
    driver->Attach();
  };
  Click(p.setup()->okButton);
  EXPECT_EQ(soundAtStart, 0);
  EXPECT_EQ(speedAtStart, 2);
  EXPECT_TRUE(boxAnswered);
  EXPECT_TRUE(p.main()->host.quitting());
  EXPECT_FALSE(p.main()->host.mainWindow().fullScreen()) << "unchecked in the box";

  UserSettings reread(file);
  EXPECT_TRUE(reread.soundOn());
  EXPECT_EQ(reread.messageSpeed(), 3);
  EXPECT_FALSE(reread.fullScreen());
}

}  // namespace
}  // namespace perna

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
