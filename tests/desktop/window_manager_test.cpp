// SPDX-License-Identifier: GPL-3.0-or-later
// A game under a real window manager: openbox on an X server of the test's
// own (tests/desktop/under_openbox.sh). What the window manager is offered
// and sees is read back from the X server with xprop and xwininfo, and the
// person's clicks and keys are real X input sent with xdotool.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "screens/keys_help.h"
#include "screens/screens.h"
#include "state/game.h"
#include "tests/desktop/x_tools.h"
#include "view/advice_box.h"
#include "view/fonts.h"
#include "view/history_window.h"
#include "view/qt_host.h"
#include "view/scale.h"
#include "view/window_scale.h"

namespace perna::view {
namespace {

using xtest::Prop;
using xtest::RunTool;
using xtest::Xdotool;

// The numbers of an xprop CARDINAL list ("NAME(CARDINAL) = 1, 1, 20, 1").
std::vector<int> Numbers(const QString& line) {
  std::vector<int> out;
  const qsizetype eq = line.indexOf('=');
  if (eq < 0) return out;
  for (const QString& n : line.mid(eq + 1).split(',', Qt::SkipEmptyParts)) {
    out.push_back(n.trimmed().toInt());
  }
  return out;
}

// Where the X server has the window's client area on the screen.
QPoint XPosition(const QWidget& w) {
  const QString info = RunTool(QStringLiteral("xwininfo"), {"-id", QString::number(w.winId())});
  QPoint at;
  for (const QString& line : info.split('\n')) {
    if (line.contains("Absolute upper-left X:")) at.setX(line.section(':', 1).trimmed().toInt());
    if (line.contains("Absolute upper-left Y:")) at.setY(line.section(':', 1).trimmed().toInt());
  }
  return at;
}

// The size of the window's client area on the X server.
QSize XSize(const QWidget& w) {
  const QString info = RunTool(QStringLiteral("xwininfo"), {"-id", QString::number(w.winId())});
  QSize size;
  for (const QString& line : info.split('\n')) {
    if (line.trimmed().startsWith("Width:")) size.setWidth(line.section(':', 1).trimmed().toInt());
    if (line.trimmed().startsWith("Height:"))
      size.setHeight(line.section(':', 1).trimmed().toInt());
  }
  return size;
}

QPoint Centre(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }

void ClickAt(QPoint at) {
  Xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// The share of the pixels of `shown` (a grab of the whole screen, cut to
// the widget's place) that are the widget's own.
double Match(const QImage& shown, const QImage& own) {
  if (shown.size() != own.size() || own.isNull()) return 0;
  long same = 0;
  for (int y = 0; y < own.height(); ++y) {
    for (int x = 0; x < own.width(); ++x) {
      same += (shown.pixel(x, y) & 0xFFFFFF) == (own.pixel(x, y) & 0xFFFFFF);
    }
  }
  return double(same) / (own.width() * own.height());
}

// The screen's pixels where `w` is, against what `w` draws.
double OnScreen(QWidget* w) {
  const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  if (qEnvironmentVariableIsSet("PERNA_DESKTOP_SHOTS")) {
    static int n = 0;
    const QString dir = qEnvironmentVariable("PERNA_DESKTOP_SHOTS");
    screen.save(QStringLiteral("%1/screen%2.png").arg(dir).arg(n));
    w->grab().save(QStringLiteral("%1/widget%2.png").arg(dir).arg(n++));
  }
  return Match(screen.copy(r).convertToFormat(QImage::Format_RGB32),
               w->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// How many pixels of `board` (a 1x picture) are not drawn as n x n squares
// of their colour on `shown` (a grab of the screen) from `origin`, leaving
// out the 1x rectangle `skip`.
long NotSquares(const QImage& shown, const QImage& board, QPoint origin, int n, QRect skip = {}) {
  long wrong = 0;
  for (int y = 0; y < board.height(); ++y) {
    for (int x = 0; x < board.width(); ++x) {
      if (skip.contains(x, y)) continue;
      const QRgb want = board.pixel(x, y) & 0xFFFFFF;
      for (int d = 0; d < n * n; ++d) {
        wrong += (shown.pixel(origin.x() + n * x + d % n, origin.y() + n * y + d / n) & 0xFFFFFF) !=
                 want;
      }
    }
  }
  return wrong;
}

class UnderWindowManager : public ::testing::Test {
 protected:
  UnderWindowManager() : screen(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR)) {
    InitFixedTables(s);
    host().SetMuted(true);
    host().SetTimeScale(0);
    screen.game.SetUpNewGame({.mapScale = 2});
    // Status-up cells only: every turn is a roll, a walk and a step up, so
    // the person is asked nothing but the turn menu.
    for (int i = 1; i < 79; ++i) s.board[i] = CellStatUp;
    host().onWaitStarted = [this](Wait w) {
      if (w != Wait::TurnMenu || s.players[s.currentPlayer].controller != Person) return;
      QTimer::singleShot(0, &host(), [this] {
        if (steps.empty()) {
          ADD_FAILURE() << "no step left for this turn menu";
          host().RequestQuit();
          return;
        }
        auto step = std::move(steps.front());
        steps.pop_front();
        step(*host().turnMenu());
        if (HasFailure()) host().RequestQuit();
      });
    };
  }

  QtHost& host() { return screen.host; }
  MainWindow& window() { return screen.host.mainWindow(); }

  // Waits until the window manager has taken the main window in its frame.
  void WaitFramed() {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window(), 30000))
        << "visible " << window().isVisible() << " "
        << RunTool("xwininfo", {"-id", QString::number(window().winId())}).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return Numbers(Prop(window(), "_NET_FRAME_EXTENTS")).size() == 4;
    })) << "openbox never framed the main window";
  }

  // Plays from the first turn; `steps` answer the person's turn menus in order.
  void Play() {
    host().StartGame();
    // Every later turn starts from a timer in the application's loop, which
    // "終了" ends.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [this] {
      ADD_FAILURE() << "the game never reached its last step";
      host().RequestQuit();
    });
    limit.start(120000);
    if (!host().quitting()) QApplication::exec();
    EXPECT_TRUE(host().quitting()) << "the game ended without its last step";
    EXPECT_TRUE(steps.empty()) << steps.size() << " steps not reached";
  }

  GameState s;
  Mt19937Rng rng{11};
  MainScreen screen;
  std::deque<std::function<void(TurnMenu&)>> steps;
};

TEST_F(UnderWindowManager, BoxesBelongToTheMainWindowWhereverItGoes) {
  steps.push_back([&](TurnMenu& menu) {
    WaitFramed();
    MainWindow& w = window();
    const std::vector<int> frame = Numbers(Prop(w, "_NET_FRAME_EXTENTS"));
    EXPECT_GT(frame[2], 0) << "the main window has a title bar";

    // The window manager manages one window of ours, the main window: the
    // menu is part of it, with no frame and no title bar of its own.
    const QString clients = RunTool("xprop", {"-root", "_NET_CLIENT_LIST"});
    EXPECT_EQ(clients.count("0x"), 1) << clients.toStdString();
    EXPECT_FALSE(menu.isWindow());
    EXPECT_TRUE(menu.isVisible());

    // Offered: move and minimize; not maximize, not resize.
    const QString actions = Prop(w, "_NET_WM_ALLOWED_ACTIONS");
    for (const char* a : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_MINIMIZE"}) {
      EXPECT_TRUE(actions.contains(a)) << a << " missing: " << actions.toStdString();
    }
    for (const char* a : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                          "_NET_WM_ACTION_RESIZE"}) {
      EXPECT_FALSE(actions.contains(a)) << a << " offered: " << actions.toStdString();
    }

    // Where the menu is on the screen, it is what the screen shows.
    EXPECT_EQ(XPosition(w), w.mapToGlobal(QPoint(0, 0)));
    const QPoint offset = menu.mapToGlobal(QPoint(0, 0)) - w.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }))
        << "the screen does not show the menu where it is";

    // The window manager moves the main window by 100 pixels: the menu goes along.
    const QPoint before = w.mapToGlobal(QPoint(0, 0));
    w.move(w.pos() + QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return XPosition(w) == before + QPoint(100, 100); }))
        << "openbox did not move the window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.mapToGlobal(QPoint(0, 0)) == XPosition(w); }));
    EXPECT_EQ(menu.mapToGlobal(QPoint(0, 0)) - w.mapToGlobal(QPoint(0, 0)), offset);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }))
        << "the screen does not show the menu where it belongs";

    // A real click on the board leaves the keys with the menu and the game waiting.
    ClickAt(Centre(w.boardView));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::focusWidget(), menu.buttons[0]);
    EXPECT_EQ(s.box.kind, Box::TurnMenu);

    // A real click on "サイコロ" plays the turn.
    ClickAt(Centre(menu.buttons[0]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.box.kind != Box::TurnMenu; }))
        << "the click never reached the menu";
    EXPECT_EQ(s.menuChoice, 1);
  });

  steps.push_back([&](TurnMenu& menu) {
    MainWindow& w = window();
    // Minimized, the game simply waits; restored, the menu is back with the keys.
    Xdotool({"windowminimize", "--sync", QString::number(w.winId())});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isMinimized(); }));
    EXPECT_TRUE(Prop(w, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"));
    QTest::qWait(200);
    EXPECT_EQ(host().turnMenu(), &menu);
    Xdotool({"windowactivate", "--sync", QString::number(w.winId())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isMinimized() && w.isActiveWindow(); }));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }));
    EXPECT_EQ(QApplication::focusWidget(), menu.buttons[0]);

    // Real keys: Tab once round the enabled buttons to "サイコロ" again, Space
    // presses it.
    QStringList tabs = {"key", "--clearmodifiers"};
    for (QPushButton* b : menu.buttons) {
      if (b->isEnabled()) tabs << "Tab";
    }
    Xdotool(tabs);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == menu.buttons[0]; }));
    Xdotool({"key", "--clearmodifiers", "space"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.box.kind != Box::TurnMenu; }))
        << "the key never reached the menu";
    EXPECT_EQ(s.menuChoice, 1);
  });

  steps.push_back([&](TurnMenu& menu) {
    MainWindow& w = window();
    const QPoint windowed = w.mapToGlobal(QPoint(0, 0));
    const QPoint menuAt = menu.mapTo(&w, QPoint(0, 0));
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    ASSERT_EQ(screenRect.size(), QSize(1920, 1080));

    // F11: the whole screen, the layout at 2x (3x would not fit 1080 lines),
    // centred on black.
    Xdotool({"key", "--clearmodifiers", "F11"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == screenRect; })) << "never full screen";
    EXPECT_TRUE(Prop(w, "_NET_WM_STATE").contains("_NET_WM_STATE_FULLSCREEN"));
    EXPECT_TRUE(Numbers(Prop(w, "_NET_FRAME_EXTENTS")) == std::vector<int>(4, 0));
    const QPoint origin((1920 - 1600) / 2, (1080 - 1004) / 2);
    EXPECT_EQ(w.boardView->geometry(), QRect(origin, QSize(1600, 600)));
    EXPECT_EQ(menu.geometry(), QRect(origin + menuAt * 2, QSize(180, 244)));
    EXPECT_EQ(w.statusPanel->geometry(), QRect(origin + QPoint(592, 312) * 2, QSize(402, 338)));

    // Sharp: every board pixel is a 2 x 2 square of the same colour on the screen.
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
          QImage::Format_RGB32);
      return (shown.pixel(origin.x() + 10, origin.y() + 10) & 0xFFFFFF) ==
             (w.view().pixel(5, 5) & 0xFFFFFF);
    }));
    EXPECT_EQ(NotSquares(shown, w.view(), origin, 2, QRect(menuAt, QSize(90, 122))), 0)
        << "board pixels not drawn as 2 x 2 squares";
    for (const QPoint at : {QPoint(0, 0), QPoint(159, 500), QPoint(1919, 1079), QPoint(960, 20)}) {
      EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, 0u) << "not black at " << at.x() << "," << at.y();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }))
        << "the screen does not show the menu where it is";
    EXPECT_EQ(QApplication::focusWidget(), menu.buttons[0]);

    // Escape leaves full screen also while the menu asks; the menu still
    // asks, with the keys. F11 fills the screen again.
    Xdotool({"key", "--clearmodifiers", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == QSize(800, 502); }));
    EXPECT_FALSE(w.fullScreen());
    EXPECT_EQ(s.box.kind, Box::TurnMenu);
    EXPECT_EQ(QApplication::focusWidget(), menu.buttons[0]);
    Xdotool({"key", "--clearmodifiers", "F11"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.fullScreen() && w.size() == QSize(1920, 1080); }));

    // F11 again: the window as it was, where it was.
    Xdotool({"key", "--clearmodifiers", "F11"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.size() == QSize(800, 502); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.mapToGlobal(QPoint(0, 0)) == windowed; }))
        << "at " << w.mapToGlobal(QPoint(0, 0)).x() << "," << w.mapToGlobal(QPoint(0, 0)).y()
        << " (X: " << XPosition(w).x() << "," << XPosition(w).y() << "), was " << windowed.x()
        << "," << windowed.y();
    EXPECT_EQ(w.boardView->geometry(), QRect(0, 0, 800, 300));
    EXPECT_EQ(menu.geometry(), QRect(menuAt, QSize(90, 122)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }));

    // Full screen once more, and a click where "サイコロ" is shown plays the turn.
    Xdotool({"key", "--clearmodifiers", "F11"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == screenRect; }));
    ClickAt(Centre(menu.buttons[0]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.box.kind != Box::TurnMenu; }));
    EXPECT_EQ(s.menuChoice, 1);
  });

  steps.push_back([&](TurnMenu& menu) {
    // Ctrl+2 in full screen: chosen, but full screen keeps its own scale.
    // Leaving it, the window is at twice the layout, on the X server too,
    // the menu shown where it is, and a click where "サイコロ" is shown
    // plays the turn.
    MainWindow& w = window();
    ASSERT_TRUE(w.fullScreen());
    Xdotool({"key", "--clearmodifiers", "ctrl+2"});
    EXPECT_EQ(w.boardView->size(), QSize(1600, 600));
    EXPECT_EQ(w.geometry(), QGuiApplication::primaryScreen()->geometry());
    Xdotool({"key", "--clearmodifiers", "F11"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return XSize(w) == QSize(1600, 1004); }))
        << XSize(w).width() << " x " << XSize(w).height();
    // Grown from where the window was, it still lies on the screen whole.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.contains(QRect(XPosition(w), XSize(w))); }))
        << "at " << XPosition(w).x() << "," << XPosition(w).y();
    EXPECT_EQ(w.boardView->size(), QSize(1600, 600));
    EXPECT_EQ(menu.size(), QSize(180, 244));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OnScreen(&menu) > 0.98; }))
        << "the screen does not show the menu where it is";
    ClickAt(Centre(menu.buttons[0]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.box.kind != Box::TurnMenu; }));
    EXPECT_EQ(s.menuChoice, 1);
  });

  steps.push_back([&](TurnMenu& menu) {
    // "終了", clicked: the program ends from inside the menu.
    ClickAt(Centre(menu.buttons[4]));
    EXPECT_TRUE(QTest::qWaitFor([&] { return host().quitting(); }));
  });
  Play();
  EXPECT_GE(s.turnNumber, 7) << "three turns of each player were played";
}

// B at full screen, a few turns in: the message history opens over the board
// at its scale (x2), wholly on the screen, with every turn under its rule;
// Esc closes it and the menu asks on.
TEST_F(UnderWindowManager, TheHistoryOpensAtTheBoardsScale) {
  const auto roll = [](TurnMenu& menu) { menu.buttons[0]->click(); };
  steps.push_back([&](TurnMenu& menu) {
    WaitFramed();
    roll(menu);
  });
  steps.push_back(roll);
  steps.push_back(roll);
  steps.push_back([&](TurnMenu& menu) {
    MainWindow& w = window();
    const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
    w.SetFullScreen(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == screenRect; })) << "never full screen";
    xtest::TypeKey("b");
    ASSERT_TRUE(QTest::qWaitFor([&] { return host().historyWindow() != nullptr; }))
        << "B opened no history";
    MessageHistoryWindow* history = host().historyWindow();
    ASSERT_TRUE(xtest::WaitForKeys(history, 10000));
    EXPECT_EQ(ScaleOf(history), 2) << "not at the board's scale";
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenRect.contains(history->frameGeometry()); }))
        << "the history leaves the screen";
    int rules = 0;
    for (int i = 0; i < history->list->count(); ++i)
      rules += history->list->item(i)->data(MessageHistoryWindow::kTurnRole).toInt() > 0;
    EXPECT_EQ(rules, s.turnNumber) << "a rule for each turn";
    xtest::Shoot(history, "history_full.png");
    // The key goes where the X focus is: it must still be on the history.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == history; }))
        << "the focus left the history for "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                          : "nothing");
    xtest::TypeKey("Escape");
    EXPECT_TRUE(QTest::qWaitFor([&] { return host().historyWindow() == nullptr; }))
        << "Esc left the history open";
    EXPECT_TRUE(w.fullScreen());
    EXPECT_EQ(s.box.kind, Box::TurnMenu);
    menu.buttons[4]->click();  // 終了
  });
  Play();
}

// The computer's win with the window at full screen: the board of the goal,
// the winner on it, fills the screen at 2x, every pixel a 2 x 2 square, on
// black.
TEST_F(UnderWindowManager, AComputersWinFillsTheScreen) {
  const int goal = s.TrackLength() - 1;
  const int computer = s.players[1].controller == Computer ? 1 : 0;
  s.players[computer].position = static_cast<int16_t>(goal);
  s.players[1 - computer].position = static_cast<int16_t>(goal - 3);
  for (int p = goal - 9; p < goal; ++p) s.board[p] = CellEmpty;
  s.board[goal] = CellGoal;
  host().ShowMainScreen();
  WaitFramed();
  MainWindow& w = window();
  w.SetFullScreen(true);
  const QRect screenRect = QGuiApplication::primaryScreen()->geometry();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == screenRect; })) << "never full screen";
  screen.game.ShowStatus(computer);
  screen.game.ShowWinnerAtGoal(computer);
  bool said = false;
  const Text reached =
      F("%sがゴールしました", screen.game.CharacterName(s.players[computer].character));
  host().Start(screen.game.ShowMessage(reached, 1), [&] { said = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return said; }));

  const QPoint origin((1920 - 1600) / 2, (1080 - 1004) / 2);
  QImage shown;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
    return NotSquares(shown, w.view(), origin, 2) == 0;
  })) << NotSquares(shown, w.view(), origin, 2)
      << " board pixels not drawn as 2 x 2 squares";
  for (const QPoint at : {QPoint(0, 0), QPoint(159, 500), QPoint(1919, 1079)}) {
    EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, 0u) << "not black at " << at.x() << "," << at.y();
  }
  xtest::Shoot(&w, "ending_computer_full.png");
}

// The boxes of a fixed size, each opened over a window as the game opens
// them, at x1 and at x2: openbox offers to close and move them, never to
// minimize or maximize them, shows them centred over their window, and gives
// them the keys: Esc closes each.
TEST(FixedBoxesUnderOpenbox, OfferNoMinimizeOrMaximizeAndTakeTheKeys) {
  QWidget owner;
  owner.setFixedSize(800, 502);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner, 30000));
  GameState s;
  InitFixedTables(s);
  QTemporaryDir dir;
  SaveStore store(dir.path() + "/");
  const std::pair<const char*, std::function<QDialog*()>> boxes[] = {
      {"the settings box", [&] { return new SettingsScreen(s, &owner); }},
      {"the save slots", [&] { return new SlotScreen(SlotScreen::Mode::Save, store, s, &owner); }},
      {"the load slots", [&] { return new SlotScreen(SlotScreen::Mode::Load, store, s, &owner); }},
      {"the version box",
       [&] {
         return new TextBox(QStringLiteral("バージョン情報"), SettingsScreen::VersionText(),
                            &owner);
       }},
      {"the keys", [&] { return new KeysHelpWindow(&owner); }},
      {"the advice",
       [&] {
         return new AdviceBox(
             QStringLiteral("サイコロを振る?"),
             {{QStringLiteral("サイコロ"), 0.6, true}, {QStringLiteral("カード"), 0.4, false}},
             &owner);
       }},
  };
  struct ScaleBack {
    ~ScaleBack() { WindowScale::Instance().SetFactor(1); }
  } scaleBack;
  for (int scale : {1, 2}) {
    WindowScale::Instance().SetFactor(scale);
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner.size() == QSize(800, 502) * scale; }));
    for (const auto& [name, make] : boxes) {
      const std::string what = name + std::string(" at x") + std::to_string(scale);
      std::unique_ptr<QDialog> box(make());
      box->open();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get(), 10000)) << what;
      xtest::ExpectFixedBox(*box, what);
      EXPECT_TRUE(Prop(*box, "WM_TRANSIENT_FOR").contains(QString::number(owner.winId(), 16)))
          << what << " is not kept over its window";
      EXPECT_TRUE(Prop(*box, "_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MOVE"))
          << what << " cannot be moved";
      // Centred as Qt places a dialog: its client area on its window's, the
      // title bar aside.
      const auto off = [&] { return box->geometry().center() - owner.geometry().center(); };
      EXPECT_TRUE(QTest::qWaitFor([&] { return off().manhattanLength() <= 40; }, 3000))
          << what << " is " << off().x() << "," << off().y() << " off its window's centre";
      ASSERT_TRUE(xtest::WaitForKeys(box.get(), 10000)) << what << " never has the keys";
      xtest::TypeKey("Escape");
      EXPECT_TRUE(QTest::qWaitFor([&] { return !box->isVisible(); }, 5000))
          << "Esc does not close " << what;
    }
  }
}

}  // namespace
}  // namespace perna::view
