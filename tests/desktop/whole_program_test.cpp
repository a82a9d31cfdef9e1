// SPDX-License-Identifier: GPL-3.0-or-later
// The real program under openbox: closed the ways a desktop closes it, killed
// outright and started again, and its windows at every scale the screen
// takes. The program runs as a process of its own (perna-sugoroku, with a
// home folder of the test's) where how it ends matters; it runs inside the
// test where the test reads its windows.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <csignal>
#include <fstream>
#include <sstream>

#include "app/program.h"
#include "screens/keys_help.h"
#include "screens/user_settings.h"
#include "sim/replay.h"
#include "state/record.h"
#include "tests/desktop/x_tools.h"
#include "view/boxes.h"
#include "view/qt_host.h"
#include "view/scale.h"
#include "view/window_scale.h"

namespace perna {
namespace {

using xtest::Prop;
using xtest::RunTool;
using xtest::TypeKey;

std::string FileText(const QString& path) {
  std::ifstream in(path.toStdString());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// perna-sugoroku with a home of its own: its settings, records and the
// bench hook's game (PERNA_BENCH: "menu" waits at the person's first turn
// menu, "com" plays on its own). Every wait it reaches is said on stdout.
struct GameProcess {
  QTemporaryDir home;
  QProcess process;
  QString out;

  QString records() const { return home.path() + "/data/perna-sugoroku/records"; }

  void Start(const QString& bench, const QStringList& args = {}) {
    const QString config = home.path() + "/config/perna-sugoroku";
    ASSERT_TRUE(QDir().mkpath(config));
    std::ofstream(QString(config + "/settings.ini").toStdString())
        << "[window]\nfastComputerTurns=on\nscale=1\n";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    // The windows these tests look at are the Japanese ones, whatever the
    // desktop's language.
    env.insert("LANGUAGE", "ja");
    if (!bench.isEmpty()) env.insert("PERNA_BENCH", bench);
    process.setProcessEnvironment(env);
    process.start(PERNA_GAME, args);
    ASSERT_TRUE(process.waitForStarted());
  }
  // Whether the program has said `what` ("menu", "battle", ...) by now.
  bool Said(const QString& what) {
    Read();
    return out.contains("perna-bench: " + what + ' ');
  }
  // All it has said by now.
  const QString& Read() {
    out += QString::fromLocal8Bit(process.readAllStandardOutput());
    return out;
  }
  // The ids of the program's windows the window manager manages.
  QStringList WindowIds() {
    const QString pid = QString::number(process.processId());
    QStringList ids;
    for (const QString& line : RunTool("wmctrl", {"-lp"}).split('\n')) {
      if (line.section(' ', 2, 2, QString::SectionSkipEmpty) == pid)
        ids << line.section(' ', 0, 0, QString::SectionSkipEmpty);
    }
    return ids;
  }
  int Windows() { return static_cast<int>(WindowIds().size()); }
  std::string Record() {
    const QStringList files = QDir(records()).entryList({"*.txt"}, QDir::Files, QDir::Name);
    return files.isEmpty() ? std::string() : FileText(records() + "/" + files.last());
  }
  ~GameProcess() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
};

// How a person asks the program to close while a game waits at the turn
// menu.
struct CloseWay {
  const char* name;
  std::function<void(GameProcess&)> ask;
  bool gameQuits;  // the game's own 終了, which its record holds
};

class ClosingTheRealProgram : public testing::TestWithParam<CloseWay> {};

// Each way asks 「ゲームを終了しますか?」 (a second window of the program);
// Enter answers 終了, the program ends with status 0, and the next start
// offers to continue the game from its record.
TEST_P(ClosingTheRealProgram, AsksThenEndsWithStatusZeroAndKeepsTheRecord) {
  const CloseWay& way = GetParam();
  GameProcess game;
  game.Start("menu", {"--seed", "7"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return game.Said("turn menu") && game.Windows() == 1; }, 60000))
      << game.out.toStdString();
  QTest::qWait(300);  // the menu has the keys
  for (int tries = 0; tries < 3 && game.Windows() < 2; ++tries) {
    way.ask(game);
    (void)QTest::qWaitFor([&] { return game.Windows() == 2; }, 3000);
  }
  ASSERT_EQ(game.Windows(), 2) << way.name << " did not ask";
  EXPECT_EQ(game.process.state(), QProcess::Running) << "asks before it ends";
  TypeKey("Return");  // 終了
  ASSERT_TRUE(game.process.waitForFinished(15000)) << way.name;
  EXPECT_EQ(game.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(game.process.exitCode(), 0);
  const std::string record = game.Record();
  ASSERT_FALSE(record.empty()) << "no record kept";
  EXPECT_EQ(record.find(" quit") != std::string::npos, way.gameQuits) << record;

  Program next(PERNA_TEST_DAT_DIR, game.home.path() + "/saves/", 1);
  next.recordsDir = game.records();
  next.Start();
  EXPECT_TRUE(next.title().continueButton->isVisible());
  EXPECT_FALSE(next.resumableRecord().isEmpty());
  next.title().hide();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTheRealProgram,
    testing::Values(CloseWay{"wmctrl_c",
                             [](GameProcess& g) {
                               RunTool("wmctrl", {"-i", "-c", g.WindowIds().value(0)});
                             },
                             false},
                    CloseWay{"alt_F4", [](GameProcess&) { TypeKey("alt+F4"); }, false},
                    CloseWay{"menu_5", [](GameProcess&) { TypeKey("5"); }, true}),
    [](const testing::TestParamInfo<CloseWay>& i) { return std::string(i.param.name); });

// On the title there is no game to lose: the window manager's close ends the
// program at once.
TEST(ClosingTheRealProgram, TitleClosesAtOnce) {
  GameProcess game;
  game.Start({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return game.Windows() == 1; }, 30000));
  RunTool("wmctrl", {"-c", "ペルナ スゴロク"});
  ASSERT_TRUE(game.process.waitForFinished(15000)) << "the title did not close";
  EXPECT_EQ(game.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(game.process.exitCode(), 0);
}

// The game killed outright in the middle of a turn: the next start offers
// 続きから, which plays the record through and goes on from its last choice,
// every turn beginning as it did (the turn digests: the board, the hands, the hit
// points and the places) and every choice made as it was.
TEST(ClosingTheRealProgram, KilledMidTurnResumesAtThatTurn) {
  GameProcess game;
  // The person (player 0) presses 1 at each of their waits, as keys_only
  // does: the dice, the first card, the left answer, attack.
  game.Start("menu", {"--seed", "20261214"});
  std::string killed;
  qsizetype answered = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (game.Read().size() > answered) {
          answered = game.out.size();
          TypeKey("1");
        }
        killed = game.Record();
        // A few turns in, and a choice of the next turn after the last digest.
        const size_t lastDigest = killed.rfind(" digest ");
        return Count(killed, " digest ") >= 2 && lastDigest != std::string::npos &&
               killed.find('\n', killed.find('\n', lastDigest) + 1) != std::string::npos;
      },
      150000))
      << killed;
  ::kill(static_cast<pid_t>(game.process.processId()), SIGKILL);
  ASSERT_TRUE(game.process.waitForFinished(15000));
  EXPECT_EQ(game.process.exitStatus(), QProcess::CrashExit);
  const QString name = QDir(game.records()).entryList({"*.txt"}, QDir::Files, QDir::Name).last();
  std::string error;
  const std::optional<GameRecord> before =
      ReadRecordFile((game.records() + "/" + name).toStdString(), error);
  ASSERT_TRUE(before) << error;
  ASSERT_FALSE(before->inputs.empty());
  ASSERT_FALSE(before->turns.empty());
  const int killedTurn = before->inputs.back().turn;
  // A digest is written as a turn begins (labelled with that turn).
  EXPECT_GT(before->inputs.size(), before->turns.back().inputsBefore) << "killed inside a turn";
  EXPECT_EQ(killedTurn, before->turns.back().turn);

  // The next start (the program in this test, to read its game) finds the
  // killed game's record where it keeps its records.
  Program next(PERNA_TEST_DAT_DIR, game.home.path() + "/saves/", 1);
  next.timeScale = 0;
  next.muted = true;
  next.recordsDir = game.home.path() + "/records2";
  ASSERT_TRUE(QDir().mkpath(next.recordsDir));
  ASSERT_TRUE(QFile::copy(game.records() + "/" + name, next.recordsDir + "/" + name));
  next.Start();
  ASSERT_TRUE(next.title().continueButton->isVisible()) << "続きから is not offered";
  next.title().continueButton->click();
  // Played back to the end of the record, the game waits for the person.
  ASSERT_TRUE(QTest::qWaitFor([&] { return next.main() && !next.replaying(); }, 120000))
      << next.replayNote().toStdString();
  const int resumedAt = next.state().turnNumber;
  EXPECT_EQ(next.state().players[next.state().currentPlayer].controller, Person);
  EXPECT_EQ(next.replayStoppedBox(), nullptr) << next.replayNote().toStdString();
  // On from the last choice the killed game had: at the person's next wait,
  // in that turn or at the turn menu of their next.
  EXPECT_GE(resumedAt, killedTurn);
  EXPECT_LE(resumedAt, killedTurn + 2);
  const std::optional<GameRecord> after =
      ReadRecordFile((next.recordsDir + "/" + next.recordFile()).toStdString(), error);
  next.main()->host.RequestQuit();
  ASSERT_TRUE(after) << error;
  ASSERT_GE(after->turns.size(), before->turns.size());
  for (size_t i = 0; i < before->turns.size(); ++i) {
    EXPECT_EQ(after->turns[i].turn, before->turns[i].turn);
    EXPECT_EQ(after->turns[i].digest, before->turns[i].digest) << "turn " << before->turns[i].turn;
  }
  ASSERT_GE(after->inputs.size(), before->inputs.size());
  for (size_t i = 0; i < before->inputs.size(); ++i) {
    EXPECT_EQ(after->inputs[i], before->inputs[i]) << "input " << i;
  }
}

// ------------------------------------------------------------ scales

// Waits until openbox has framed `w` (its frame is known on the X server).
bool Framed(QWidget* w) {
  return QTest::qWaitForWindowExposed(w, 10000) &&
         QTest::qWaitFor([w] { return Prop(*w, "_NET_FRAME_EXTENTS").contains('='); }, 10000);
}

// Where `w` lies, frame and all, against the screen's free area.
::testing::AssertionResult Inside(QWidget* w, const char* what) {
  if (!w || !Framed(w)) return ::testing::AssertionFailure() << what << " never shown framed";
  QTest::qWait(100);  // placed by the window manager
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect outer = w->frameGeometry();
  if (area.contains(outer)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << what << " at " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
         << outer.height() << " leaves the screen";
}

TextBox* VersionBox(QWidget* settings) {
  for (auto* box : settings->findChildren<TextBox*>()) {
    if (box->isVisible()) return box;
  }
  return nullptr;
}

// On 1920 x 1080: x3 cannot be chosen (Ctrl+3 says so, the settings box greys
// it out); at x2 every window and box lies inside the screen; a fixed-size
// box offers no maximize or minimize; at full screen the boxes (settings,
// version, the save slots, F1) open at the board's scale; leaving full screen puts the window back;
// the x2 chosen is there again at the next start.
TEST(ScalesUnderOpenbox, ThreeIsRefusedAndEveryBoxFitsAtTwo) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
  QTemporaryDir dir;
  const QString file = dir.path() + "/settings.ini";
  view::WindowScale& scale = view::WindowScale::Instance();
  UserSettings settings(file);
  Program p(PERNA_TEST_DAT_DIR, dir.path() + "/", 20261214);
  p.timeScale = 0;
  p.muted = true;
  p.userSettings = &settings;
  p.Start();
  ASSERT_TRUE(Inside(&p.title(), "the title"));
  EXPECT_EQ(scale.factor(), 1) << "the first start on 1920 x 1080";
  xtest::Xdotool({"windowactivate", "--sync", QString::number(p.title().winId())});
  TypeKey("ctrl+3");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !scale.refusal().isEmpty(); }, 5000));
  EXPECT_EQ(scale.refusal(), QStringLiteral("×3 は画面に入りません"));
  EXPECT_EQ(scale.factor(), 1);
  EXPECT_TRUE(QToolTip::isVisible()) << "said over the window";

  bool checked = false;
  p.onMainScreenCreated = [&] {
    view::QtHost& host = p.main()->host;
    host.onWaitStarted = [&](Wait w) {
      const GameState& st = p.state();
      if (w != Wait::TurnMenu || st.players[st.currentPlayer].controller != Person) return;
      QTimer::singleShot(0, &host, [&] {
        view::TurnMenu* menu = p.main() ? p.main()->host.turnMenu() : nullptr;
        if (!menu) return;
        if (checked) return;
        checked = true;
        view::MainWindow& window = p.main()->host.mainWindow();
        // x1: the settings box and the version box.
        menu->buttons[3]->click();  // 設定
        SettingsScreen* box = p.settingsScreen();
        ASSERT_TRUE(Inside(box, "the settings box at x1"));
        EXPECT_TRUE(box->scaleButtons[2]->isEnabled());
        EXPECT_FALSE(box->scaleButtons[3]->isEnabled()) << "x3 does not fit";
        xtest::ExpectFixedBox(*box, "the settings box");
        xtest::Shoot(box, "settings_x1.png");
        box->aboutButton->click();
        TextBox* about = VersionBox(box);
        ASSERT_TRUE(Inside(about, "the version box at x1"));
        EXPECT_EQ(about->windowTitle(), QStringLiteral("バージョン情報"));
        xtest::ExpectFixedBox(*about, "the version box");
        xtest::Shoot(about, "version_x1.png");
        about->accept();

        // Ctrl+2 with the box open: every window at x2, inside the screen.
        xtest::Xdotool({"windowactivate", "--sync", QString::number(box->winId())});
        TypeKey("ctrl+2");
        ASSERT_TRUE(QTest::qWaitFor([&] { return scale.factor() == 2; }, 5000));
        EXPECT_TRUE(Inside(&window, "the main window at x2"));
        EXPECT_TRUE(Inside(box, "the settings box at x2"));
        EXPECT_EQ(box->size(), SettingsScreen::kDesignSize * 2);
        xtest::Shoot(box, "settings_x2.png");
        box->aboutButton->click();
        about = VersionBox(box);
        EXPECT_TRUE(Inside(about, "the version box at x2"));
        xtest::Shoot(about, "version_x2.png");
        if (about) about->accept();
        box->okButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.settingsScreen() == nullptr; }, 5000));

        menu->buttons[2]->click();  // セーブ
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.saveScreen() != nullptr; }, 5000));
        EXPECT_TRUE(Inside(p.saveScreen(), "the slot screen at x2"));
        xtest::ExpectFixedBox(*p.saveScreen(), "the slot screen");
        p.saveScreen()->backButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.saveScreen() == nullptr; }, 5000));

        QTest::keyClick(&window, Qt::Key_F1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.keysHelp() != nullptr; }, 5000));
        EXPECT_TRUE(Inside(p.keysHelp(), "the keys at x2"));
        xtest::ExpectFixedBox(*p.keysHelp(), "the keys");
        QTest::keyClick(p.keysHelp(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.keysHelp() == nullptr; }, 5000));

        EXPECT_FALSE(window.close());
        EXPECT_TRUE(Inside(p.quitBox(), "the question at x2"));
        if (p.quitBox()) xtest::ExpectFixedBox(*p.quitBox(), "the question");
        if (p.quitBox()) QTest::keyClick(p.quitBox(), Qt::Key_Escape);  // やめる
        ASSERT_TRUE(QTest::qWaitFor([&] { return !p.quitBox(); }, 5000));

        SetupScreen setup(0);
        setup.show();
        EXPECT_TRUE(Inside(&setup, "the set-up screen at x2"));
        setup.hide();

        // Full screen with the windows at x1: the boxes open at the board's x2.
        scale.SetFactor(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(800, 502); }, 5000));
        QTest::qWait(300);
        const QRect windowed = window.geometry();
        window.SetFullScreen(true);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window.geometry() == QGuiApplication::primaryScreen()->geometry(); },
            5000));
        // The save slots open at the board's x2 too; the game saved in DATA1
        // shows there, chosen.
        menu->buttons[2]->click();  // セーブ
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.saveScreen() != nullptr; }, 5000));
        ASSERT_TRUE(Inside(p.saveScreen(), "the slot screen at full screen"));
        EXPECT_EQ(p.saveScreen()->size(), QSize(312, 305) * 2) << "the board's scale";
        p.saveScreen()->SlotClicked(0);
        p.saveScreen()->okButton->click();
        EXPECT_TRUE(p.saveScreen()->noDataCovers[0]->isHidden()) << "DATA1 shows no game";
        xtest::Shoot(p.saveScreen(), "slots_save_full.png");
        p.saveScreen()->backButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.saveScreen() == nullptr; }, 5000));
        menu->buttons[3]->click();  // 設定
        box = p.settingsScreen();
        ASSERT_TRUE(Inside(box, "the settings box at full screen"));
        EXPECT_EQ(box->size(), SettingsScreen::kDesignSize * 2) << "the board's scale";
        xtest::Shoot(box, "settings_full.png");
        box->aboutButton->click();
        about = VersionBox(box);
        EXPECT_TRUE(Inside(about, "the version box at full screen"));
        xtest::Shoot(about, "version_full.png");
        if (about) about->accept();
        QTest::keyClick(&window, Qt::Key_F1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.keysHelp() != nullptr; }, 5000));
        EXPECT_EQ(view::ScaleOf(p.keysHelp()), 2) << "F1 at the board's scale";
        QTest::keyClick(p.keysHelp(), Qt::Key_Escape);
        box->fullScreenCheck->setChecked(false);
        box->okButton->click();  // leaves full screen
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.geometry() == windowed; }, 5000))
            << "back at " << window.x() << "," << window.y() << ", was " << windowed.x() << ","
            << windowed.y();
        scale.SetFactor(2);         // as chosen, for the next start
        menu->buttons[4]->click();  // 終了
        ASSERT_NE(p.quitBox(), nullptr);
        QTest::keyClick(p.quitBox(), Qt::Key_Return);
      });
    };
  };
  p.title().newButton->click();
  p.title().modeButtons[0]->click();
  ASSERT_NE(p.setup(), nullptr);
  p.setup()->guideCheck->setChecked(false);
  p.setup()->okButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.main() && p.main()->host.quitting(); }, 120000));
  EXPECT_TRUE(checked);

  // The next start is at x2 again (this program no longer hears the scale).
  QObject::disconnect(&scale, nullptr, &p, nullptr);
  scale.SetFactor(1);
  UserSettings again(file);
  EXPECT_EQ(again.windowScale(), 2);
  Program next(PERNA_TEST_DAT_DIR, dir.path() + "/", 1);
  next.userSettings = &again;
  next.Start();
  EXPECT_EQ(scale.factor(), 2);
  EXPECT_TRUE(Inside(&next.title(), "the title at x2"));
  scale.SetFactor(1);
}

}  // namespace
}  // namespace perna
