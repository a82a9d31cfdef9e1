// SPDX-License-Identifier: GPL-3.0-or-later
// The message bar: each character in its 16 x 18 cell of messageBar, the
// automatic wrap, the line break mark, and a clear bar for every message.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "play_step.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

using Cell = std::pair<int, int>;  // column, line

class MessageBar : public ViewFixture {
 protected:
  // Whether any pixel of the cell (clipped to the bar) is lit.
  bool Lit(const QImage& bar, int col, int line) {
    for (int y = 18 * line; y < std::min(18 * line + 18, bar.height()); ++y) {
      for (int x = 16 * col; x < std::min(16 * col + 16, bar.width()); ++x) {
        if ((bar.pixel(x, y) & 0xFFFFFF) != 0) return true;
      }
    }
    return false;
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(MessageBar, CharactersLandInTheirCells) {
  struct Case {
    const char* what;
    std::string text;
    std::set<Cell> lit;
  };
  std::set<Cell> fullLine;
  for (int c = 0; c < 36; ++c) fullLine.insert({c, 0});
  std::set<Cell> wrapped = fullLine;
  wrapped.insert({0, 1});
  const Case cases[] = {
      {"line break mark", "あい\\う", {{0, 0}, {1, 0}, {0, 1}}},
      {"two marks: the second is drawn", "あ\\\\い", {{0, 0}, {0, 1}, {1, 1}}},
      {"mark at the end", "あい\\", {{0, 0}, {1, 0}}},
      {"38 characters wrap after x 576", Repeat("あ", 38), wrapped},
      {"a mark right after a wrap leaves an empty line", Repeat("あ", 37) + "\\い", fullLine},
  };
  host->ShowMainScreen();
  for (const Case& c : cases) {
    ASSERT_TRUE(PlayStep(*host, game->ShowMessage(Text(c.text), 1)));
    const QImage bar = mainWindow().messageBar->image;
    ASSERT_EQ(bar.size(), QSize(577, 41));
    // Column 36 (x 576) shows one pixel column only; it is not judged.
    for (int line = 0; line < 2; ++line) {
      for (int col = 0; col < 36; ++col) {
        EXPECT_EQ(Lit(bar, col, line), c.lit.count({col, line}) == 1)
            << c.what << ": column " << col << ", line " << line;
      }
    }
  }
}

TEST_F(MessageBar, EveryMessageStartsOnAClearBar) {
  ASSERT_TRUE(
      PlayStep(*host, game->ShowMessage(Text(Repeat("あ", 20) + "\\" + Repeat("い", 20)), 1)));
  ASSERT_TRUE(PlayStep(*host, game->ShowMessage(Text("う"), 1)));
  const QImage bar = mainWindow().messageBar->image;
  int litPixels = 0;
  for (int y = 0; y < bar.height(); ++y) {
    for (int x = 0; x < bar.width(); ++x) {
      const bool lit = (bar.pixel(x, y) & 0xFFFFFF) != 0;
      if (lit) ++litPixels;
      if (x >= 16 || y >= 18) {
        ASSERT_FALSE(lit) << "left over at " << x << "," << y;
      }
    }
  }
  EXPECT_GT(litPixels, 20) << "う is drawn in white";
}

}  // namespace
}  // namespace perna::view::test
