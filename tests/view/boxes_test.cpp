// SPDX-License-Identifier: GPL-3.0-or-later
// The turn menu (TurnMenu) and the battle command box (BattleCommandBox): their buttons,
// which are enabled, and that only the game closes them.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "play_step.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

// Each box test answers a modal box from inside its own wait. WhenOpen installs a hook on the
// host, PlayStep then runs the engine step that opens the box, and the hook queues the check,
// which inspects the box and clicks a button so that the step can end. WhenOpen therefore has to
// come before PlayStep, and a second call replaces the first hook. Results are read from the
// shared game state `s` after PlayStep returns. The last test needs no box and closes the main
// window directly.
class Boxes : public ViewFixture {
 protected:
  // The base constructor has already built the host. The screen must be shown first, since a child
  // widget counts as visible only while its window is.
  Boxes() { host->ShowMainScreen(); }

  static std::vector<bool> Enabled(const ButtonBox* box) {
    std::vector<bool> out;
    for (auto* b : box->buttons) out.push_back(b->isEnabled());
    return out;
  }
  // Runs `check` on the box once it is up (inside its modal loop).
  void WhenOpen(std::function<void(ButtonBox*)> check) {
    // `check` is captured by value because the hook runs after WhenOpen has returned.
    host->onWaitStarted = [this, check](Wait w) {
      // Every wait other than TurnMenu is taken for the battle command box, so this helper does
      // not suit card choices or questions.
      ButtonBox* box = w == Wait::TurnMenu ? static_cast<ButtonBox*>(host->turnMenu())
                                           : static_cast<ButtonBox*>(host->battleCommandBox());
      // A failed assertion leaves only this callback: no check is queued, and the step waits until
      // the watchdog or PlayStep's time limit ends it.
      ASSERT_NE(box, nullptr);
      // The zero timer lets the callback return before the check runs from the event loop. With
      // `box` as context, the check is dropped if the box is destroyed first.
      QTimer::singleShot(0, box, [box, check] { check(box); });
    };
  }
};

TEST_F(Boxes, TurnMenuLayoutAndPersonsChoice) {
  s.players[0].cardCount = 0;
  int saves = 0;
  host->onOpenSaveScreen = [&] { ++saves; };
  WhenOpen([&](ButtonBox* box) {
    EXPECT_TRUE(box->isVisible());
    // Part of the main window, never a window the window manager could
    // decorate, minimize or move away.
    EXPECT_FALSE(box->isWindow());
    EXPECT_EQ(box->window(), &mainWindow());
    EXPECT_EQ(mainWindow().focusWidget(), box->buttons[0]) << "the box has the keys";
    EXPECT_EQ(box->size(), QSize(90, 122));
    const char* captions[] = {"サイコロ", "カード", "セーブ", "設定", "終了"};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(box->buttons[i]->text(), QString::fromUtf8(captions[i]));
      // Buttons are 25 high but 24 apart, so neighbours share one pixel row. The fifth covers y 96
      // to 120, inside the box's height of 122.
      EXPECT_EQ(box->buttons[i]->geometry(), QRect(0, 24 * i, 89, 25));
    }
    EXPECT_EQ(Enabled(box), (std::vector<bool>{true, false, true, true, true})) << "no card";
    // Neither Escape nor the window's close button ends the menu.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->close());
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->buttons[1], Qt::LeftButton);  // disabled
    QTest::mouseClick(box->buttons[2], Qt::LeftButton);  // save: the menu stays
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->buttons[0], Qt::LeftButton);
  });
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(false, true)));
  // The choice is the button's index plus one: button 0 gives 1. Had the disabled card button
  // taken its click, this would be 2.
  EXPECT_EQ(s.menuChoice, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(host->turnMenu(), nullptr);

  WhenOpen([&](ButtonBox* box) {
    EXPECT_EQ(Enabled(box), (std::vector<bool>{true, true, false, true, true})) << "no saving";
    QTest::mouseClick(box->buttons[1], Qt::LeftButton);
  });
  // The first argument governs the card button and the second the save button. The card button is
  // enabled here although cardCount is still 0.
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, false)));
  EXPECT_EQ(s.menuChoice, 2);
}

TEST_F(Boxes, ComputersTurnMenuIsDisabledAndClosesByItsTimer) {
  s.currentPlayer = 1;
  // Cleared so that the 1 expected below must come from this step.
  s.menuChoice = 0;
  // Without this flag the test could pass with the check never run, its expectations silently
  // skipped.
  bool seen = false;
  WhenOpen([&](ButtonBox* box) {
    seen = true;
    EXPECT_EQ(Enabled(box), std::vector<bool>(5, false));
  });
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.menuChoice, 1) << "full hp: the dice";
}

TEST_F(Boxes, CommandBoxLayoutAndChoice) {
  s.box.kind = Box::BattleCommandBox;
  s.box.enabled = {true, true, false, false, false};
  WhenOpen([&](ButtonBox* box) {
    EXPECT_EQ(box->size(), QSize(90, 74));
    const char* captions[] = {"攻撃", "練成", "カード"};
    const char* tips[] = {"敵単体に攻撃します", "敵全体に攻撃します", ""};
    // Stops the check before the loop could index past the end of a shorter list.
    ASSERT_EQ(box->buttons.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(box->buttons[i]->text(), QString::fromUtf8(captions[i]));
      EXPECT_EQ(box->buttons[i]->toolTip(), QString::fromUtf8(tips[i]));
      EXPECT_EQ(box->buttons[i]->geometry(), QRect(0, 24 * i, 89, 25));
    }
    EXPECT_EQ(Enabled(box), (std::vector<bool>{true, true, false})) << "no card";
    QTest::keyClick(box, Qt::Key_Escape);
    QTest::mouseClick(box->buttons[2], Qt::LeftButton);  // disabled
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->buttons[1], Qt::LeftButton);
  });
  // AwaitBox shows the box straight from `s.box`, so no battle has to be started.
  ASSERT_TRUE(PlayStep(*host, AwaitBox(*host, s.box, game->Pieces())));
  EXPECT_EQ(s.menuChoice, 2);
  EXPECT_EQ(s.box.kind, Box::None);
  EXPECT_EQ(host->battleCommandBox(), nullptr);
}

TEST_F(Boxes, WhileABoxAsksTheRestOfTheWindowTakesNoClicksAndTheKeysStayInIt) {
  // With the hand emptied first, the apple is the only card and lands in handRow[0].
  s.players[0].cardCount = 0;
  game->AddCard(0, Apple);
  game->ShowHand(0);
  MainWindow& w = mainWindow();
  const QPoint onCard = w.handRow[0]->geometry().center();
  ASSERT_EQ(w.childAt(onCard), w.handRow[0]) << "before the menu the card takes clicks";
  WhenOpen([&](ButtonBox* box) {
    // The points lie on the card, the board and, at (400, 340), the message bar, which spans y 312
    // to 352.
    for (const QPoint at : {onCard, w.boardView->geometry().center(), QPoint(400, 340)}) {
      QWidget* hit = w.childAt(at);
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(hit->objectName(), QStringLiteral("boxShield")) << at.x() << "," << at.y();
    }
    const QPoint onButton = box->buttons[1]->mapTo(&w, QPoint(5, 5));
    EXPECT_EQ(w.childAt(onButton), box->buttons[1]) << "the box itself is on top";
    // Tab goes round the enabled buttons and never leaves the box.
    for (int i = 0; i < 7; ++i) QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(box->isAncestorOf(w.focusWidget()));
    EXPECT_EQ(w.focusWidget(), box->buttons[2]) << "five buttons, seven steps from the first";
    // Shift+Tab steps back from button 2 to button 1, so focus moves both ways within the box.
    QTest::keyClick(w.focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(w.focusWidget(), box->buttons[1]);
    QTest::mouseClick(box->buttons[0], Qt::LeftButton);
  });
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  EXPECT_EQ(s.menuChoice, 1);
  EXPECT_EQ(w.childAt(onCard), w.handRow[0]) << "after the menu the card takes clicks again";
}

TEST_F(Boxes, F11SwitchesFullScreenAndEscapeReturnsAlsoWhileABoxAsks) {
  MainWindow& w = mainWindow();
  bool remembered = false;
  w.onFullScreenChanged = [&](bool on) { remembered = on; };
  QTest::keyClick(&w, Qt::Key_F11);
  ASSERT_TRUE(w.fullScreen());
  EXPECT_TRUE(remembered);
  // The offscreen screen is 800 x 600: 1x, centred, the window's sizes kept.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.height() > 502; }));
  // On an 800 x 600 screen this is (0, 49), since (600 - 502) / 2 = 49; the message bar's top then
  // lies at 49 + 312 = 361.
  const QPoint origin((w.width() - 800) / 2, (w.height() - 502) / 2);
  EXPECT_EQ(w.boardView->geometry(), QRect(origin, QSize(800, 300)));
  EXPECT_EQ(w.messageBar->geometry(), QRect(origin + QPoint(8, 312), QSize(577, 41)));

  WhenOpen([&](ButtonBox* box) {
    // The menu lies over the board where the board is now.
    EXPECT_TRUE(w.boardView->geometry().contains(box->geometry()));
    QTest::keyClick(w.focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w.fullScreen()) << "Escape leaves full screen also while a box asks";
    EXPECT_TRUE(box->isVisible()) << "and the box still asks";
    EXPECT_EQ(w.focusWidget(), box->buttons[0]);
    QTest::keyClick(w.focusWidget(), Qt::Key_F11);
    EXPECT_TRUE(w.fullScreen()) << "F11 works while a box asks";
    QTest::keyClick(w.focusWidget(), Qt::Key_F11);
    EXPECT_FALSE(w.fullScreen());
    // Outside full screen the board starts at y 0 again. A menu that kept the full-screen offset,
    // 49 on a 600-high screen, would sit lower than 16.
    EXPECT_EQ(box->mapTo(&w, QPoint(0, 0)).y(), 16) << "the menu went along";
    // Full screen is switched on again so that the Escape after the menu has closed has something
    // to leave.
    QTest::keyClick(w.focusWidget(), Qt::Key_F11);
    EXPECT_TRUE(w.fullScreen());
    QTest::mouseClick(box->buttons[0], Qt::LeftButton);
  });
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.fullScreen());
  // Escape must report the change through onFullScreenChanged just as F11 does, or this would
  // still be true.
  EXPECT_FALSE(remembered);
  EXPECT_EQ(w.size(), QSize(800, 502));
  EXPECT_EQ(w.boardView->geometry(), QRect(0, 0, 800, 300));
}

TEST_F(Boxes, MainWindowStaysWhenNobodyDecidesOnAClose) {
  // close() returns false when the window refuses the close event, so it must still be visible at
  // its full size afterwards.
  EXPECT_FALSE(mainWindow().close());
  EXPECT_TRUE(mainWindow().isVisible());
  EXPECT_EQ(mainWindow().size(), QSize(800, 502));
  EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("ペルナ スゴロク"));
}

}  // namespace
}  // namespace perna::view::test
