// SPDX-License-Identifier: GPL-3.0-or-later
// Colour-keyed drawing: the key is one exact colour, applied to every pixel.
#include "view/blit.h"

#include <gtest/gtest.h>

#include "view_fixture.h"

namespace perna::view::test {
namespace {

// Checks keyed drawing pixel by pixel on small pictures built in memory. The drawing tests fill a
// destination with kDest, draw onto it and compare it with colours worked out from the source,
// where a key pixel must leave kDest showing. No source picture here uses kDest as a colour, so an
// undrawn pixel cannot pass for a drawn one. KeyToAlpha is checked on the image it returns
// instead.
constexpr QRgb kDest = 0xFF102030;

TEST(TransparentBlt, OnlyTheExactKeyColourIsTransparent) {
  struct Case {
    const char* what;
    QRgb pixel;
    bool drawn;
  };
  const Case cases[] = {
      {"key", 0xFFFF0080, false},           {"red one less", 0xFFFE0080, true},
      {"green one more", 0xFFFF0180, true}, {"blue one less", 0xFFFF007F, true},
      {"blue one more", 0xFFFF0081, true},  {"black", 0xFF000000, true},
      {"white", 0xFFFFFFFF, true},
  };
  // One column per case, so a new case widens both images by itself.
  const int n = static_cast<int>(std::size(cases));
  QImage pic(n, 1, QImage::Format_RGB32);
  for (int i = 0; i < n; ++i) pic.setPixel(i, 0, cases[i].pixel);
  QImage dest = Solid(n, 1, kDest);
  TransparentBlt(dest, 0, 0, n, 1, pic);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(dest.pixel(i, 0), cases[i].drawn ? cases[i].pixel : kDest) << cases[i].what;
  }
}

TEST(TransparentBlt, KeyPixelsInsideAClosedRingAreTransparent) {
  // A 7 x 7 opaque frame around key pixels, with one opaque pixel in the middle.
  QImage pic = Solid(7, 7, 0xFF00FF00);
  // The frame cuts these key pixels off from the border, so a fill that starts at the edges would
  // miss them.
  for (int y = 1; y < 6; ++y) {
    for (int x = 1; x < 6; ++x) pic.setPixel(x, y, kKey);
  }
  pic.setPixel(3, 3, 0xFF0000FF);
  QImage dest = Solid(9, 9, kDest);
  TransparentBlt(dest, 1, 1, 7, 7, pic);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      QRgb want = kDest;
      // The picture lies one pixel in, so destination 4,4 shows picture 3,3, the blue one, and the
      // outermost ring must stay untouched.
      if (x >= 1 && x <= 7 && y >= 1 && y <= 7) want = pic.pixel(x - 1, y - 1);
      if (want == kKey) want = kDest;
      ASSERT_EQ(dest.pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(TransparentBlt, ScalingKeepsTheKeyExact) {
  // Scaled 2 x 1 -> 6 x 2: a smoothing filter would leave blended pink.
  QImage pic(2, 1, QImage::Format_RGB32);
  pic.setPixel(0, 0, kKey);
  pic.setPixel(1, 0, 0xFFFF0000);
  QImage dest = Solid(6, 2, kDest);
  TransparentBlt(dest, 0, 0, 6, 2, pic);
  for (int y = 0; y < 2; ++y) {
    // Each source pixel covers three columns and both rows: 0 to 2 are key, 3 to 5 red.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dest.pixel(x, y), x < 3 ? kDest : 0xFFFF0000u) << x;
  }
}

// A sheet of 3 frames of 4 x 3 whose every pixel tells frame, column and row.
QImage CodedSheet() {
  QImage sheet(4, 9, QImage::Format_RGB32);
  for (int y = 0; y < 9; ++y) {
    // For example, x 2, y 7 gives qRgb(20, 2, 1): frame 2, column 2, row 1. A wrong offset
    // therefore shows up as a wrong colour.
    for (int x = 0; x < 4; ++x) sheet.setPixel(x, y, qRgb(y / 3 * 10, x, y % 3));
  }
  sheet.setPixel(1, 4, kKey);  // frame 1, column 1, row 1
  return sheet;
}

TEST(PutSprite, DrawsOnlyItsFrameInItsRectangle) {
  const QImage sheet = CodedSheet();
  struct Case {
    int x, y, frame, h;
  };
  // Inside, and clipped on each side.
  const Case cases[] = {{2, 2, 1, 3}, {-2, -1, 1, 3}, {5, 6, 2, 3}, {1, 1, 0, 9}, {0, 3, 0, 3}};
  for (const Case& c : cases) {
    QImage dest = Solid(8, 8, kDest);
    PutSprite(dest, c.x, c.y, 4, c.h, sheet, c.frame);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int fx = x - c.x;
        const int fy = y - c.y;
        QRgb want = kDest;
        if (fx >= 0 && fx < 4 && fy >= 0 && fy < c.h) {
          // The drawn height is also the step between frames: frame 2 at height 3 starts at sheet
          // row 6. With the sprite at -2,-1 and frame 1, destination 0,0 takes sheet pixel 2,4.
          // Height 9 treats the whole sheet as frame 0.
          const QRgb src = sheet.pixel(fx, c.h * c.frame + fy);
          if (src != kKey) want = src;
        }
        ASSERT_EQ(dest.pixel(x, y), want) << "sprite at " << c.x << "," << c.y << " frame "
                                          << c.frame << ": pixel " << x << "," << y;
      }
    }
  }
}

TEST(KeyToAlpha, OnlyKeyPixelsBecomeTransparent) {
  QImage pic(3, 1, QImage::Format_RGB32);
  pic.setPixel(0, 0, kKey);
  pic.setPixel(1, 0, 0xFFFF0081);
  pic.setPixel(2, 0, 0xFF000000);
  const QImage out = KeyToAlpha(pic);
  // Only the alpha is checked, so the colour left under a transparent pixel is free.
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
  EXPECT_EQ(out.pixel(1, 0), 0xFFFF0081u);
  EXPECT_EQ(out.pixel(2, 0), 0xFF000000u);
}

TEST(PutSprite, MissingSheetDrawsNothing) {
  QImage dest = Solid(4, 4, kDest);
  // A default QImage is null, with no pixels to read, and both calls must leave the destination as
  // it was.
  PutSprite(dest, 0, 0, 4, 4, QImage(), 0);
  TransparentBlt(dest, 0, 0, 4, 4, QImage());
  EXPECT_EQ(dest, Solid(4, 4, kDest));
}

}  // namespace
}  // namespace perna::view::test
