// SPDX-License-Identifier: GPL-3.0-or-later
// The window scale (x1, x2, x3) on the main window: its size, where clicks
// land, pictures copied pixel by pixel, text drawn at the larger size, the
// keys, and how full screen and the chosen scale agree.
#include "view/window_scale.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <functional>
#include <vector>

#include "play_step.h"
#include "state/geometry.h"
#include "view/boxes.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

// The first start's choice: the largest scale whose main window fits in
// 80 % of the screen's free area, both ways.
TEST(WindowScaleFit, LargestThatFitsEightyPercent) {
  struct Case {
    QSize available;
    int scale;
  };
  const Case cases[] = {
      {{1280, 720}, 1},  {{1920, 1040}, 1},  // 1600 > 0.8 * 1920
      {{2560, 1400}, 2}, {{2000, 1255}, 2},  // just fits: 1600 x 1004 = 0.8 x it
      {{1999, 1255}, 1}, {{2000, 1254}, 1},  // a pixel short either way
      {{3840, 2120}, 3}, {{7680, 4280}, 3},  // never beyond x3
      {{3000, 1255}, 2},                     // the height decides
      {{640, 480}, 1},                       // smaller than x1: still x1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LargestFittingScale(MainWindow::kDesignSize, c.available), c.scale)
        << c.available.width() << " x " << c.available.height();
  }
}

// A scale can be chosen when every window that must fit does, n times its
// size with the frame around it, in the screen's free area.
TEST(WindowScaleFit, ScaleFitsEveryWindowWithItsFrame) {
  // The main window, the set-up screen, the settings box.
  const QList<QSize> windows = {{800, 502}, {312, 447}, {312, 313}};
  const QMargins frame(1, 22, 1, 1);
  struct Case {
    QSize available;
    QMargins frame;
    int n;
    bool fits;
  };
  const Case cases[] = {
      {{1920, 1080}, frame, 2, true},      {{1920, 1080}, frame, 3, false},
      {{1366, 768}, frame, 2, false},      {{2560, 1440}, frame, 3, false},
      {{3840, 2160}, frame, 3, true},      {{1602, 1027}, frame, 2, true},   // just
      {{1602, 1026}, frame, 2, false},                                       // a line short
      {{1601, 1027}, frame, 2, false},                                       // a column short
      {{1600, 1004}, QMargins(), 2, true}, {{1600, 1004}, frame, 2, false},  // the frame decides
      {{1000, 1400}, frame, 2, false},  // tall enough, too narrow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleFits(c.n, windows, c.frame, c.available), c.fits)
        << "x" << c.n << " on " << c.available.width() << " x " << c.available.height();
  }
  // The set-up screen alone can decide: taller than the main window at 1x.
  EXPECT_FALSE(ScaleFits(2, {{312, 447}}, QMargins(), {1600, 893}));
  EXPECT_TRUE(ScaleFits(2, {{312, 447}}, QMargins(), {1600, 894}));
}

// A window grown to a new scale keeps its centre, then moves, frame and
// all, into the screen's free area; one larger than the area shows its top
// left (its title bar and the board's start).
TEST(WindowScaleFit, GrowsInPlaceAndStaysOnTheScreen) {
  const QRect area(0, 0, 1920, 1080);
  const QMargins frame(1, 22, 1, 1);  // a title bar above, thin borders
  struct Case {
    const char* what;
    QRect was;
    QSize size;
    QRect placed;
  };
  const Case cases[] = {
      {"centred: stays centred", {560, 289, 800, 502}, {1600, 1004}, {160, 38, 1600, 1004}},
      {"near the right: pushed left", {1100, 300, 800, 502}, {1600, 1004}, {319, 49, 1600, 1004}},
      {"at the top: the title bar stays on",
       {500, 22, 800, 502},
       {1600, 1004},
       {100, 22, 1600, 1004}},
      {"shrinking keeps the centre", {160, 38, 1600, 1004}, {800, 502}, {560, 289, 800, 502}},
      {"larger than the screen: top left shown",
       {560, 289, 800, 502},
       {2400, 1506},
       {1, 22, 2400, 1506}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GrownInPlace(c.was, c.size, frame, area), c.placed) << c.what;
  }
}

class WindowScaleTest : public ViewFixture {
 protected:
  WindowScaleTest() { host->ShowMainScreen(); }
  ~WindowScaleTest() override { WindowScale::Instance().SetFactor(1); }

  // A click as the platform delivers it: at a point of the window, found
  // by Qt's own hit test.
  void ClickAt(QPoint at) {
    QWindow* handle = mainWindow().windowHandle();
    ASSERT_NE(handle, nullptr);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
  }
};

TEST_F(WindowScaleTest, EveryScaleSizesTheWindowAndItsWidgetsAndFonts) {
  MainWindow& w = mainWindow();
  const double hpPoints = w.hpLabel->font().pointSizeF();
  const QRect hpAt = w.hpLabel->geometry();
  for (int n : {2, 3, 1}) {
    WindowScale::Instance().SetFactor(n);
    EXPECT_EQ(w.size(), QSize(800, 502) * n) << n;
    EXPECT_EQ(w.boardView->geometry(), QRect(0, 0, 800 * n, 300 * n)) << n;
    EXPECT_EQ(w.messageBar->geometry(), QRect(QPoint(8, 312) * n, QSize(577, 41) * n)) << n;
    EXPECT_EQ(w.handRow[3]->geometry().topLeft(),
              QPoint(geometry::kHandLeft + geometry::kHandSpacing * 3, geometry::kHandTop) * n);
    // Text is set at the larger size, not enlarged from a small bitmap.
    EXPECT_EQ(w.hpLabel->geometry(), QRect(hpAt.topLeft() * n, hpAt.size() * n)) << n;
    EXPECT_DOUBLE_EQ(w.hpLabel->font().pointSizeF(), hpPoints * n) << n;
  }
}

TEST_F(WindowScaleTest, CtrlDigitsSetTheScaleOnTheWindowAndInABox) {
  MainWindow& w = mainWindow();
  QTest::keyClick(&w, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(WindowScale::Instance().factor(), 2);
  EXPECT_EQ(w.size(), QSize(1600, 1004));
  QTest::keyClick(&w, Qt::Key_4, Qt::ControlModifier);  // there is no x4
  EXPECT_EQ(WindowScale::Instance().factor(), 2);
  bool seen = false;
  host->onWaitStarted = [&](Wait) {
    TurnMenu* menu = host->turnMenu();
    ASSERT_NE(menu, nullptr);
    QTimer::singleShot(0, menu, [&, menu] {
      seen = true;
      EXPECT_EQ(menu->size(), QSize(180, 244));
      QTest::keyClick(w.focusWidget(), Qt::Key_3, Qt::ControlModifier);
      EXPECT_EQ(w.size(), QSize(2400, 1506));
      EXPECT_EQ(menu->size(), QSize(270, 366)) << "the open menu is scaled along";
      EXPECT_DOUBLE_EQ(menu->buttons[2]->font().pointSizeF(), 27) << "its captions too";
      QTest::keyClick(w.focusWidget(), Qt::Key_1, Qt::ControlModifier);
      EXPECT_EQ(w.size(), QSize(800, 502));
      EXPECT_EQ(menu->buttons[0]->geometry(), QRect(0, 0, 89, 25));
      menu->buttons[0]->click();
    });
  };
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  EXPECT_TRUE(seen);
  EXPECT_EQ(s.menuChoice, 1);
}

// At x2 a click where a turn-menu button is drawn presses that button, and
// a click on the visible part of a hand card clicks that card.
TEST_F(WindowScaleTest, ClicksLandWhereTheControlsAreDrawn) {
  WindowScale::Instance().SetFactor(2);
  MainWindow& w = mainWindow();
  s.players[0].cardCount = 0;
  for (int item : {Apple, Acorn, Apple, Acorn}) game->AddCard(0, item);
  game->ShowHand(0);
  std::vector<int> clicked;
  for (CardBox* card : w.handRow) {
    QObject::connect(card, &CardBox::clicked, [&](int i) { clicked.push_back(i); });
  }
  for (int i = 0; i < 4; ++i) {
    // 20 pixels into the card's visible strip, halfway down (layout pixels).
    const QPoint at(geometry::kHandLeft + geometry::kHandSpacing * i + 20, geometry::kHandTop + 50);
    ClickAt(at * 2);
  }
  EXPECT_EQ(clicked, (std::vector<int>{0, 1, 2, 3}));

  host->onWaitStarted = [&](Wait) {
    TurnMenu* menu = host->turnMenu();
    ASSERT_NE(menu, nullptr);
    QTimer::singleShot(0, menu, [&, menu] {
      // The menu's place at 1x, from where it is drawn now.
      const QPoint menuAt = menu->mapTo(&w, QPoint(0, 0)) / 2;
      ASSERT_EQ(menu->mapTo(&w, QPoint(0, 0)), menuAt * 2) << "placed on the 2x grid";
      // The middle of "カード" (second button, 89 x 25 at y 24) at 1x.
      ClickAt((menuAt + QPoint(44, 24 + 12)) * 2);
      if (s.box.kind == Box::TurnMenu) {
        ADD_FAILURE() << "the click missed the menu";
        menu->buttons[4]->click();
      }
    });
  };
  ASSERT_TRUE(PlayStep(*host, game->OpenTurnMenu(true, true)));
  EXPECT_EQ(s.menuChoice, 2) << "カード";
}

// Pictures are enlarged by whole pixels: every pixel of the surface is an
// exact n x n square on the screen, with no blending at its edges.
TEST_F(WindowScaleTest, PicturesAreExactPixelSquares) {
  MainWindow& w = mainWindow();
  QImage& surface = w.view();
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      surface.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x ^ y) & 255));
    }
  }
  for (int n : {2, 3}) {
    WindowScale::Instance().SetFactor(n);
    const QImage shown = w.boardView->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), surface.size() * n);
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (shown.pixel(x, y) != surface.pixel(x / n, y / n)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "at x" << n;
  }
}

// Text written on a picture (the message bar, a card's name) is written again
// at the scale: an enlarged bitmap would show every pixel as a uniform n x n
// square and keep its 1x strokes, while text set at n times the size has
// strokes across square edges and about n * n times the lit pixels. The
// picture under it is still enlarged pixel by pixel.
TEST_F(WindowScaleTest, TextOnPicturesIsSetAtTheScale) {
  MainWindow& w = mainWindow();
  ASSERT_TRUE(PlayStep(*host, game->ShowMessage(Text("あいうえお森の中で"), 1)));
  s.players[0].cardCount = 0;
  game->AddCard(0, Apple);
  game->ShowHand(0);
  struct Part {
    const char* what;
    ImageBox* box;
    QRect text;     // where the text is, in the picture's pixels
    QRect picture;  // a part without text
  };
  const Part parts[] = {
      {"message bar", w.messageBar, QRect(0, 0, 160, 18), QRect()},
      {"card name", w.handRow[0], QRect(6, 72, 50, 20), QRect(5, 5, 60, 60)},
  };
  auto lit = [](QRgb c, QRgb ground) { return std::abs(qGray(c) - qGray(ground)) > 96; };
  for (const Part& part : parts) {
    const QImage one = part.box->image;
    const QRgb ground = one.pixel(part.text.bottomRight());
    int litAtOne = 0;
    for (int y = part.text.top(); y <= part.text.bottom(); ++y) {
      for (int x = part.text.left(); x <= part.text.right(); ++x)
        litAtOne += lit(one.pixel(x, y), ground);
    }
    ASSERT_GT(litAtOne, 10) << part.what << ": no text at 1x";
    for (int n : {2, 3}) {
      WindowScale::Instance().SetFactor(n);
      const QImage shown = part.box->grab().toImage().convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(shown.size(), one.size() * n) << part.what;
      int mixedSquares = 0;
      int litShown = 0;
      for (int y = part.text.top(); y <= part.text.bottom(); ++y) {
        for (int x = part.text.left(); x <= part.text.right(); ++x) {
          bool mixed = false;
          for (int dy = 0; dy < n; ++dy) {
            for (int dx = 0; dx < n; ++dx) {
              const QRgb c = shown.pixel(n * x + dx, n * y + dy);
              mixed |= c != shown.pixel(n * x, n * y);
              litShown += lit(c, ground);
            }
          }
          mixedSquares += mixed;
        }
      }
      EXPECT_GT(mixedSquares, 10) << part.what << " at x" << n << ": an enlarged bitmap";
      EXPECT_GT(litShown, litAtOne * n * n / 2) << part.what << " at x" << n;
      EXPECT_LT(litShown, litAtOne * n * n * 2) << part.what << " at x" << n;
      int wrong = 0;
      for (int y = part.picture.top(); y <= part.picture.bottom(); ++y) {
        for (int x = part.picture.left(); x <= part.picture.right(); ++x) {
          wrong += shown.pixel(n * x + n - 1, n * y + n - 1) != one.pixel(x, y);
        }
      }
      EXPECT_EQ(wrong, 0) << part.what << " at x" << n << ": the picture under the text";
    }
    WindowScale::Instance().SetFactor(1);
  }
  // Drawn over anew, the picture drops the text kept for the larger scales.
  w.messageBar->image.fill(Qt::black);
  WindowScale::Instance().SetFactor(2);
  const QImage cleared = w.messageBar->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int litLeft = 0;
  for (int y = 0; y < cleared.height(); ++y) {
    for (int x = 0; x < cleared.width(); ++x) litLeft += (cleared.pixel(x, y) & 0xFFFFFF) != 0;
  }
  EXPECT_EQ(litLeft, 0);
}

// Parts the style draws by itself, the box of a check box, a radio button's
// circle, a slider's handle, and tool tips, grow with the window too: a x1
// box beside x2 text looks broken.
TEST(WindowScaleControls, StyleDrawnPartsAndToolTipsGrowWithTheWindow) {
  QWidget window;
  window.resize(300, 120);
  auto* check = new QCheckBox(QStringLiteral("音を鳴らす"), &window);
  check->setGeometry(10, 10, 200, 24);
  auto* radio = new QRadioButton(QStringLiteral("速い"), &window);
  radio->setGeometry(10, 40, 200, 24);
  auto* slider = new QSlider(Qt::Horizontal, &window);
  slider->setGeometry(10, 70, 200, 24);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  struct Part {
    const char* what;
    QWidget* control;
    std::function<QRect()> drawnAt;
  };
  auto button = [](QAbstractButton* b, QStyle::SubElement part) {
    return [b, part] {
      QStyleOptionButton option;
      option.initFrom(b);
      return b->style()->subElementRect(part, &option, b);
    };
  };
  const Part parts[] = {
      {"check box", check, button(check, QStyle::SE_CheckBoxIndicator)},
      {"radio button", radio, button(radio, QStyle::SE_RadioButtonIndicator)},
      {"slider handle", slider,
       [slider] {
         QStyleOptionSlider option;
         option.initFrom(slider);
         option.orientation = Qt::Horizontal;
         option.maximum = 100;
         return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                                slider);
       }},
  };
  std::vector<QRect> atOne;
  for (const Part& part : parts) {
    atOne.push_back(part.drawnAt());
    ASSERT_GT(atOne.back().width(), 4) << part.what;
  }
  const QFont tipAtOne = QToolTip::font();
  for (int n : {2, 3}) {
    WindowScale::Instance().SetFactor(n);
    for (size_t i = 0; i < std::size(parts); ++i) {
      ASSERT_EQ(parts[i].control->size(), QSize(200, 24) * n) << parts[i].what;
      const QRect at = parts[i].drawnAt();
      EXPECT_EQ(at.size(), atOne[i].size() * n) << parts[i].what << " at x" << n;
      // Drawn at that size: across its middle it spans most of the width.
      const QImage shown = parts[i].control->grab().toImage();
      const QRgb ground = shown.pixel(shown.width() - 1, 0);
      int first = -1;
      int last = -1;
      for (int x = at.left(); x <= at.right(); ++x) {
        if (shown.pixel(x, at.center().y()) == ground) continue;
        if (first < 0) first = x;
        last = x;
      }
      EXPECT_GE(last - first + 1, at.width() * 4 / 5) << parts[i].what << " at x" << n;
    }
    const QFont tip = QToolTip::font();
    if (tipAtOne.pointSizeF() > 0) {
      EXPECT_DOUBLE_EQ(tip.pointSizeF(), tipAtOne.pointSizeF() * n);
    } else {
      EXPECT_EQ(tip.pixelSize(), tipAtOne.pixelSize() * n);
    }
  }
  WindowScale::Instance().SetFactor(1);
  for (size_t i = 0; i < std::size(parts); ++i)
    EXPECT_EQ(parts[i].drawnAt(), atOne[i]) << parts[i].what;
  EXPECT_EQ(QToolTip::font(), tipAtOne);
}

// Full screen picks its own largest scale; leaving it goes back to the
// scale chosen, also when the choice changed while full screen.
TEST_F(WindowScaleTest, FullScreenPicksItsOwnScaleAndReturnsToTheChosenOne) {
  MainWindow& w = mainWindow();
  WindowScale::Instance().SetFactor(2);
  QTest::keyClick(&w, Qt::Key_F11);
  ASSERT_TRUE(w.fullScreen());
  // The offscreen screen (800 x 600) holds the layout once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.boardView->width() == 800; }));
  QTest::keyClick(&w, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(w.boardView->width(), 800) << "full screen keeps its own scale";
  QTest::keyClick(&w, Qt::Key_F11);
  EXPECT_FALSE(w.fullScreen());
  EXPECT_EQ(w.size(), QSize(2400, 1506));
  EXPECT_EQ(w.boardView->geometry(), QRect(0, 0, 2400, 900));
}

}  // namespace
}  // namespace perna::view::test
