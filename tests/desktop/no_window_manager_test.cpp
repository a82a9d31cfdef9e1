// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on an X server with no window manager: nobody answers its
// full-screen request, so the window fills the screen itself; full screen is
// remembered only as it really is, and leaving it puts the window back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "state/game.h"
#include "tests/desktop/x_tools.h"
#include "view/qt_host.h"

namespace perna::view {
namespace {

TEST(NoWindowManager, F11FillsTheScreenAndIsRememberedAsItIs) {
  ASSERT_TRUE(xtest::RunTool("xprop", {"-root"}).indexOf("_NET_SUPPORTING_WM_CHECK") < 0)
      << "a window manager is running";
  GameState s;
  InitFixedTables(s);
  Mt19937Rng rng(3);
  MainScreen screen(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
  screen.host.SetMuted(true);
  screen.game.SetUpNewGame({.mapScale = 2});
  MainWindow& w = screen.host.mainWindow();
  std::vector<bool> remembered;
  w.onFullScreenChanged = [&](bool on) { remembered.push_back(on); };
  screen.host.ShowMainScreen();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 10000));
  const QRect windowed = w.geometry();
  const QRect whole = QGuiApplication::primaryScreen()->geometry();

  QTest::keyClick(&w, Qt::Key_F11);
  // Filled within a few seconds, or given up; never left in between.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry() == whole || !w.fullScreen(); }, 10000));
  QTest::qWait(1000);
  EXPECT_TRUE(w.fullScreen()) << "the window can fill the screen itself";
  EXPECT_EQ(w.geometry(), whole);
  EXPECT_EQ(w.boardView->size(), QSize(1600, 600)) << "laid out at the screen's scale";
  ASSERT_FALSE(remembered.empty());
  EXPECT_EQ(remembered.back(), w.fullScreen()) << "remembered as it is";

  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.geometry() == windowed; }, 5000))
      << w.x() << "," << w.y() << " " << w.width() << "x" << w.height();
  EXPECT_FALSE(w.fullScreen());
  EXPECT_EQ(remembered.back(), false);
  QTest::qWait(2500);  // no late check takes it back to full screen
  EXPECT_EQ(w.geometry(), windowed);
}

}  // namespace
}  // namespace perna::view
