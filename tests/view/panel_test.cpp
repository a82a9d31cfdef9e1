// SPDX-License-Identifier: GPL-3.0-or-later
// The status panel and the hand row under the board view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include "cards/catalogue.h"
#include "play_step.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

using Panel = ViewFixture;

TEST_F(Panel, StatusShowsThePlayersValuesAndPlace) {
  struct Case {
    int16_t controller, character, condition, position, mapScale;
    const char* caption;
    const char* place;
  };
  const Case cases[] = {
      {Person, 0, CondNone, 0, 3, "ヴォルカス", "海岸1-1"},
      {Computer, 1, CondAsleep, 9, 3, "COM ミトリアス(休)", "海岸1-10"},
      {Person, 1, CondSwamp, 20, 2, "ミトリアス(鈍)", "森1-1"},
      {Computer, 0, CondDetourIce, 79, 2, "COM ヴォルカス(休)", "洞窟2-10"},
      {Person, 0, CondNone, 30, 3, "ヴォルカス", "森1-1"},
  };
  MainWindow& f = mainWindow();
  EXPECT_EQ(f.hpLabel->text(), QStringLiteral("999")) << "before the first ShowStatus";
  for (const Case& c : cases) {
    PlayerState& p = s.players[1];
    p.controller = c.controller;
    p.character = c.character;
    p.condition = c.condition;
    p.position = c.position;
    p.hp = 123;
    p.maxHp = 150;
    p.attack = 7;
    p.alchemy = 88;
    p.agility = 0;
    s.mapScale = c.mapScale;
    game->ShowStatus(1);
    EXPECT_EQ(f.statusPanel->caption(), QString::fromUtf8(c.caption));
    EXPECT_EQ(f.positionLabel->text(), QString::fromUtf8(c.place)) << c.caption;
    EXPECT_EQ(f.hpLabel->text(), QStringLiteral("123"));
    EXPECT_EQ(f.maxHpLabel->text(), QStringLiteral("150"));
    EXPECT_EQ(f.statLabels[0]->text(), QStringLiteral("7"));
    EXPECT_EQ(f.statLabels[1]->text(), QStringLiteral("88"));
    EXPECT_EQ(f.statLabels[2]->text(), QStringLiteral("0"));
  }
}

TEST_F(Panel, HandRowShowsTheCardsEachOverItsLeftNeighbour) {
  host->ShowMainScreen();
  MainWindow& f = mainWindow();
  PlayerState& p = s.players[0];
  p.cardCount = 10;
  for (int i = 0; i < 10; ++i) p.cards[i] = static_cast<int16_t>((i * 5) % kItemCount);
  game->ShowStatus(0);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(f.handRow[i]->isVisible()) << i;
    EXPECT_EQ(f.handRow[i]->geometry(), QRect(8 + 56 * i, 384, 70, 100));
    EXPECT_EQ(f.handRow[i]->image.pixel(30, 30), ItemColour(p.cards[i])) << "face of card " << i;
  }
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(f.childAt(8 + 56 * i + 5, 430), f.handRow[i])
        << "card " << i << " lies over " << i - 1;
  }
  EXPECT_EQ(f.handRow[8]->toolTip(),
            QStringLiteral("攻撃力が50%アップします\n複数持っていても効果は変わりません"));

  // A card taken out: the rest close up, the last place is hidden.
  game->RemoveCard(0, 3);
  game->ShowHand(0);
  EXPECT_FALSE(f.handRow[9]->isVisible());
  EXPECT_EQ(f.handRow[3]->image.pixel(30, 30), ItemColour(p.cards[3]));

  p.cardCount = 0;
  game->ShowHand(0);
  for (int i = 0; i < 10; ++i) EXPECT_FALSE(f.handRow[i]->isVisible()) << i;
}

TEST_F(Panel, HoverRaisesOnlyACardThatCanBePicked) {
  host->ShowMainScreen();
  MainWindow& f = mainWindow();
  PlayerState& p = s.players[0];
  p.cardCount = 3;
  p.cards = {Rock, Acorn, Move2};
  s.chooser = 0;
  s.cardMode = CardUseBoard;
  game->ShowHand(0);
  auto hover = [&](int i) {
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), f.handRow[i]->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.handRow[i], &move);
  };
  const QPoint overlap01(8 + 56 + 5, 430);
  const QPoint overlap12(8 + 112 + 5, 430);
  hover(0);  // a rock cannot be used on the board
  EXPECT_EQ(f.childAt(overlap01), f.handRow[1]);
  hover(1);  // an acorn can
  EXPECT_EQ(f.childAt(overlap12), f.handRow[1]);
  s.cardMode = CardUseBattle;
  hover(0);
  EXPECT_EQ(f.childAt(overlap01), f.handRow[0]);
  // Showing the hand again puts every card back over its left neighbour.
  game->ShowHand(0);
  EXPECT_EQ(f.childAt(overlap01), f.handRow[1]);
  EXPECT_EQ(f.childAt(overlap12), f.handRow[2]);
}

// Every value label shows the widest value it can hold whole: the narrowed
// face must fit the label's box (the box itself keeps its size).
TEST_F(Panel, ValueLabelsShowTheirWidestValueWhole) {
  MainWindow& f = mainWindow();
  const QStringList numbers = {"999", "-99", "-12", "150", "100"};
  const QStringList places = {"海岸4-10", "森4-10", "山4-10", "洞窟4-10", "洞窟1-1"};
  struct Case {
    QLabel* label;
    QRect box;  // its place in the window, unchanged
    QStringList widest;
  };
  const Case cases[] = {
      {f.hpLabel, {72, 24, 39, 24}, numbers},         {f.maxHpLabel, {136, 24, 39, 24}, numbers},
      {f.statLabels[0], {120, 64, 30, 19}, numbers},  {f.statLabels[1], {120, 88, 30, 19}, numbers},
      {f.statLabels[2], {120, 112, 30, 19}, numbers}, {f.positionLabel, {72, 144, 113, 17}, places},
  };
  for (const Case& c : cases) {
    const std::string name = c.label->objectName().toStdString();
    EXPECT_EQ(c.label->geometry(), c.box) << name;
    const QFontMetrics fm(c.label->font());
    const QRect inside = c.label->contentsRect();
    for (const QString& text : c.widest) {
      EXPECT_LE(fm.horizontalAdvance(text), inside.width()) << name << " " << text.toStdString();
      // Top-aligned: the ink of the glyphs ends above the box's bottom.
      EXPECT_LE(fm.ascent() + fm.tightBoundingRect(text).bottom(), inside.height())
          << name << " " << text.toStdString();
    }
  }
  // And what ShowStatus writes is what shows.
  PlayerState& p = s.players[0];
  p.hp = -12;
  p.maxHp = 150;
  game->ShowStatus(0);
  EXPECT_EQ(f.hpLabel->text(), QStringLiteral("-12"));
  EXPECT_EQ(f.maxHpLabel->text(), QStringLiteral("150"));
}

// The hand row: every card's name is drawn inside the part of the card that
// the next card leaves showing.
TEST_F(Panel, CardNamesLieInTheShownPartOfTheCard) {
  const int shown = 56;  // the next card starts 56 pixels on
  const QImage blank = host->sheets().cardFrame;
  ASSERT_FALSE(blank.isNull());
  for (int item = 0; item < kItemCount; ++item) {
    if (ItemName(item).empty()) continue;
    host->DrawCardFace(mainWindow().handRow[0], item);
    const QImage& face = mainWindow().handRow[0]->image;
    bool ink = false;
    for (int y = 72; y < face.height(); ++y) {
      for (int x = 6; x < face.width(); ++x) {
        if (face.pixel(x, y) == blank.pixel(x, y)) continue;
        ink = true;
        EXPECT_LT(x, shown) << ItemName(item) << " reaches x " << x;
      }
    }
    EXPECT_TRUE(ink) << ItemName(item) << " is drawn at all";
  }
}

// The hover asks about the hand the row shows, which need not be the current
// player's: here the row shows player 1's hand on player 0's turn.
TEST_F(Panel, HoverFollowsTheShownHand) {
  host->ShowMainScreen();
  MainWindow& f = mainWindow();
  s.currentPlayer = 0;
  s.chooser = 0;
  s.cardMode = CardUseBoard;
  s.players[0].cardCount = 2;
  s.players[0].cards = {Acorn, Rock};
  s.players[1].cardCount = 2;
  s.players[1].cards = {Rock, Acorn};
  game->ShowStatus(1);
  EXPECT_EQ(game->ShownHand(), 1);
  auto hover = [&](int i) {
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), f.handRow[i]->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.handRow[i], &move);
  };
  const QPoint overlap01(8 + 56 + 5, 430);
  hover(0);  // player 1's rock: not usable on the board
  EXPECT_EQ(f.childAt(overlap01), f.handRow[1]);
  hover(1);  // player 1's acorn
  EXPECT_EQ(f.childAt(overlap01), f.handRow[1]);
  game->ShowStatus(0);
  hover(0);  // player 0's acorn: raised over card 1
  EXPECT_EQ(f.childAt(overlap01), f.handRow[0]);
}

// Black from edge to edge (no seam of the window's own colour between the
// board, the panel and the bottom edge); its close button asks the game.
TEST_F(Panel, MainWindowIsBlackAndItsCloseButtonAsksTheGame) {
  host->ShowMainScreen();
  MainWindow& f = mainWindow();
  const QImage shot = f.grab().toImage();
  ASSERT_EQ(shot.size(), QSize(800, 502));
  for (int y : {300, 501}) {
    for (int x = 0; x < 800; ++x) {
      ASSERT_EQ(shot.pixel(x, y) & 0xFFFFFF, 0u) << "at " << x << ", " << y;
    }
  }
  EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(f.windowFlags() & Qt::CustomizeWindowHint);
  int asked = 0;
  f.onCloseAsked = [&asked] { ++asked; };
  EXPECT_FALSE(f.close()) << "the window stays: the game decides";
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(asked, 1);
}

TEST_F(Panel, CardClicksReachTheChoiceAndTheButtonsAnswerIt) {
  host->ShowMainScreen();
  MainWindow& f = mainWindow();
  PlayerState& p = s.players[0];
  p.cardCount = 2;
  p.cards = {Rock, Apple};
  game->ShowHand(0);
  // The person's click on the apple: the rock cannot be used on the board.
  host->onWaitStarted = [&](Wait w) {
    ASSERT_EQ(w, Wait::CardChoice);
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(f.cancelCardButton->isVisible());
      QTest::mouseClick(f.handRow[0], Qt::LeftButton, {}, QPoint(20, 50));
      EXPECT_EQ(s.choiceState, ChoiceWaiting);
      QTest::mouseClick(f.handRow[1], Qt::LeftButton, {}, QPoint(20, 50));
    });
  };
  EXPECT_EQ(PlayStepFor(*host, game->OpenCardChoice(0, CardUseBoard)), ChoiceDone);
  EXPECT_EQ(s.chosenItem, Apple);
  EXPECT_EQ(p.cardCount, 1);
  EXPECT_FALSE(f.cancelCardButton->isVisible());
  EXPECT_FALSE(f.handRow[1]->isVisible());

  host->onWaitStarted = [&](Wait) {
    QTimer::singleShot(0, [&] { QTest::mouseClick(f.cancelCardButton, Qt::LeftButton); });
  };
  EXPECT_EQ(PlayStepFor(*host, game->OpenCardChoice(0, CardDiscard)), ChoiceCancelled);

  host->onWaitStarted = [&](Wait w) {
    ASSERT_EQ(w, Wait::Question);
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(f.answerButtons[0]->text(), QStringLiteral("あげる"));
      EXPECT_EQ(f.answerButtons[1]->text(), QStringLiteral("あげない"));
      QTest::mouseClick(f.answerButtons[1], Qt::LeftButton);
    });
  };
  EXPECT_EQ(PlayStepFor(*host, game->AskQuestion(Text("あげる"), Text("あげない"), 0)),
            ChoiceCancelled);
  EXPECT_FALSE(f.answerButtons[0]->isVisible());
  EXPECT_FALSE(f.answerButtons[1]->isVisible());
}

}  // namespace
}  // namespace perna::view::test
