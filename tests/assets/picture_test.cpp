// SPDX-License-Identifier: GPL-3.0-or-later
// Every built picture: present under its name, at the size the rules expect,
// with its frames laid out as the game reads them, and keyed cleanly.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "assets/sheets.h"
#include "state/asset_sizes.h"
#include "state/codes.h"
#include "tests/assets/image_checks.h"

namespace perna {
namespace {

using testing::IsKey;
using testing::IsPip;
using testing::NearKey;

enum class Keying { Keyed, Opaque };

struct Picture {
  std::string name;  // ":/sheets/..." or a file name in dat/
  Size size;
  int frames;  // stacked top to bottom, equal heights
  Keying keying;
};

void PrintTo(const Picture& p, std::ostream* os) { *os << p.name; }

QString PathOf(const std::string& name) {
  if (name.starts_with(":")) return QString::fromStdString(name);
  return QStringLiteral(PERNA_DAT_DIR "/") + QString::fromStdString(name);
}

QImage Load(const std::string& name) {
  sheets::Init();
  return testing::Pixels(QImage(PathOf(name)));
}

std::vector<Picture> AllPictures() {
  using enum Keying;
  std::vector<Picture> all = {
      {sheets::kItems, kItemsSheet, kItemCount, Opaque},
      {sheets::kCells, kCellsSheet, 6, Keyed},
      {sheets::kDiceRest, kDiceRestSheet, 12, Keyed},
      {sheets::kDiceTumble, kDiceTumbleSheet, 12, Keyed},
      {sheets::kWordA, kWordSheet, 8, Keyed},
      {sheets::kWordB, kWordSheet, 8, Keyed},
      {sheets::kCard, kCardFrame, 1, Opaque},
      {sheets::kTitle, kTitlePicture, 1, Keyed},
      {"end1", kEndingSize, 1, Keyed},
      {"end2", kEndingSize, 1, Keyed},
  };
  for (int c = 0; c < 2; ++c) {
    for (int p = 0; p < kPoseCount; ++p) {
      all.push_back({sheets::HeroPose(c, p).toStdString(), kPoseSize[c][p], 1, Keyed});
    }
  }
  for (const char* b : {"back1", "back1b", "back2", "back2b", "back3", "back3b", "back4"}) {
    all.push_back({b, kBackgroundSize, 1, Opaque});
  }
  for (int k = 0; k < 7; ++k) {
    all.push_back({"enemy" + std::to_string(k + 1), kEnemySize[k], 2, Keyed});
  }
  for (int n = 1; n <= 13; ++n) {
    all.push_back({"ibent" + std::to_string(n), kEventSize[n - 1], 1, Keyed});
  }
  all.push_back({"ibent71", kEventSize[13], 1, Keyed});
  for (int t = 1; t <= 4; ++t) {
    all.push_back({"effect" + std::to_string(t), kEffectSize[t - 1], 1, Keyed});
    all.push_back({"effect" + std::to_string(t) + "b", kEffectFlightSize[t - 1], 1, Keyed});
  }
  return all;
}

// ":/sheets/heroA_07.png" -> "sheetsheroA07png", a name gtest accepts.
std::string TestName(const std::string& picture) {
  std::string n;
  for (char ch : picture) {
    if (std::isalnum(static_cast<unsigned char>(ch))) n += ch;
  }
  return n;
}

class PictureTest : public ::testing::TestWithParam<Picture> {};

TEST_P(PictureTest, LoadsAtItsSizeWithEqualFrames) {
  const Picture& p = GetParam();
  const QImage img = Load(p.name);
  ASSERT_FALSE(img.isNull()) << "missing or unreadable: " << p.name;
  EXPECT_EQ(img.width(), p.size.w);
  EXPECT_EQ(img.height(), p.size.h);
  EXPECT_EQ(img.height() % p.frames, 0);
}

TEST_P(PictureTest, EveryFrameIsDrawn) {
  const Picture& p = GetParam();
  const QImage img = Load(p.name);
  ASSERT_FALSE(img.isNull());
  const int fh = img.height() / p.frames;
  for (int f = 0; f < p.frames; ++f) {
    int art = 0;
    std::set<QRgb> colours;
    for (int y = f * fh; y < (f + 1) * fh; ++y) {
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = img.pixel(x, y);
        if (!IsKey(c)) ++art;
        colours.insert(c);
      }
    }
    // At least a tenth of each frame is drawn, in more than a couple of colours.
    EXPECT_GT(art * 10, img.width() * fh) << "frame " << f;
    EXPECT_GT(colours.size(), 3u) << "frame " << f;
  }
}

TEST_P(PictureTest, KeyIsExactWithNoFringe) {
  const Picture& p = GetParam();
  const QImage img = Load(p.name);
  ASSERT_FALSE(img.isNull());
  int keyed = 0, fringe = 0, translucent = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = img.pixel(x, y);
      if (qAlpha(c) != 255) ++translucent;
      if (IsKey(c)) ++keyed;
      if (NearKey(c)) ++fringe;
    }
  }
  // The game keys by colour alone: alpha in the file would be lost.
  EXPECT_EQ(translucent, 0);
  EXPECT_EQ(fringe, 0) << "opaque pixels blended toward the key colour";
  if (p.keying == Keying::Keyed) {
    EXPECT_GT(keyed, 0) << "a keyed sprite with nothing keyed";
  } else {
    EXPECT_EQ(keyed, 0) << "an opaque picture would lose pixels to the key";
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureTest, ::testing::ValuesIn(AllPictures()),
                         [](const ::testing::TestParamInfo<Picture>& param) {
                           return TestName(param.param.name);
                         });

// Copies frame `f` of a vertical strip.
QImage Frame(const QImage& strip, int frames, int f) {
  const int fh = strip.height() / frames;
  return strip.copy(0, f * fh, strip.width(), fh);
}

TEST(SheetLayout, RestingDieShowsFaceOnTop) {
  const QImage img = Load(sheets::kDiceRest);
  ASSERT_EQ(img.size(), QSize(kDiceRestSheet.w, kDiceRestSheet.h));
  // The top face is the rhombus centred on (33, 19), 27 across and 13 down;
  // pips sit well inside it, the outline on its edge.
  auto onTop = [](int x, int y) {
    return std::abs(x - 33) / 27.0 + std::abs(y - 19) / 13.0 < 0.85;
  };
  for (int f = 0; f < 12; ++f) {
    const QImage frame = Frame(img, 12, f);
    EXPECT_EQ(testing::CountBlobs(frame, frame.rect(), onTop, IsPip), f / 2 + 1) << "frame " << f;
  }
}

TEST(SheetLayout, DiceItemsShowTheirPips) {
  const QImage img = Load(sheets::kItems);
  ASSERT_EQ(img.size(), QSize(kItemsSheet.w, kItemsSheet.h));
  auto insideFace = [](int x, int y) { return std::abs(x - 30) <= 17 && std::abs(y - 30) <= 17; };
  for (int face = 1; face <= 6; ++face) {
    const int id = Move1 + face - 1;
    const QRect icon(0, id * 60, 60, 60);
    EXPECT_EQ(testing::CountBlobs(img, icon, insideFace, IsPip), face) << "item " << id;
  }
}

TEST(SheetLayout, FramesOfASheetDiffer) {
  struct Strip {
    const char* name;
    int frames;
  };
  // Dice frames differ in pairs (2j, 2j+1 show one face); the rest frame by frame.
  for (const Strip& s :
       {Strip{sheets::kItems, kItemCount}, Strip{sheets::kCells, 6}, Strip{sheets::kDiceRest, 12},
        Strip{sheets::kDiceTumble, 12}, Strip{sheets::kWordA, 8}, Strip{sheets::kWordB, 8}}) {
    const QImage img = Load(s.name);
    ASSERT_FALSE(img.isNull()) << s.name;
    for (int a = 0; a < s.frames; ++a) {
      for (int b = a + 1; b < s.frames; ++b) {
        EXPECT_NE(Frame(img, s.frames, a), Frame(img, s.frames, b))
            << s.name << " frames " << a << " and " << b;
      }
    }
  }
}

TEST(SheetLayout, BubbleTailsPointDownRight) {
  for (const char* name : {sheets::kWordA, sheets::kWordB}) {
    const QImage img = Load(name);
    ASSERT_FALSE(img.isNull());
    for (int f = 0; f < 8; ++f) {
      const QImage frame = Frame(img, 8, f);
      int right = 0, left = 0;
      for (int y = 21; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
          if (IsKey(frame.pixel(x, y))) continue;
          (x >= frame.width() - 20 ? right : left) += 1;
        }
      }
      EXPECT_GT(right, 0) << name << " bubble " << f + 1;
      EXPECT_EQ(left, 0) << name << " bubble " << f + 1;
    }
  }
}

// Which edges of a frame a figure may touch. A hero pose is drawn over the
// scene at its top left corner, so a limb on a side or the top edge shows as a
// straight cut; an enemy sheet's two frames touch each other, so anything in a
// frame's top rows is a stroke that spilled over the seam from the frame above.
enum Edge : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

struct FrameFit {
  std::string name;
  int frames;
  int topRows;      // rows at the top that count as the top edge
  unsigned may;     // edges that may carry opaque pixels
  unsigned stands;  // edges the figure must rest on (its ground)
};

void PrintTo(const FrameFit& f, std::ostream* os) { *os << f.name; }

std::vector<FrameFit> AllFigures() {
  std::vector<FrameFit> all;
  for (int c = 0; c < 2; ++c) {
    for (int p = 0; p < kPoseCount; ++p) {
      all.push_back({sheets::HeroPose(c, p).toStdString(), 1, 1, kBottom, kBottom});
    }
  }
  constexpr int kBat = 3;  // the cave bat flies: it touches no edge at all
  for (int k = 0; k < 7; ++k) {
    const unsigned ground = k == kBat ? 0u : unsigned{kBottom};
    all.push_back({"enemy" + std::to_string(k + 1), 2, 2, ground, ground});
  }
  return all;
}

class FigureTest : public ::testing::TestWithParam<FrameFit> {};

TEST_P(FigureTest, StaysInsideItsFrames) {
  const FrameFit& fit = GetParam();
  const QImage img = Load(fit.name);
  ASSERT_FALSE(img.isNull());
  const int fh = img.height() / fit.frames;
  for (int f = 0; f < fit.frames; ++f) {
    const QImage frame = Frame(img, fit.frames, f);
    const int w = frame.width();
    auto opaque = [&](int x, int y) { return !IsKey(frame.pixel(x, y)); };
    struct Band {
      Edge edge;
      const char* what;
      QRect area;
    };
    const Band bands[] = {
        {kLeft, "left column", QRect(0, 0, 1, fh)},
        {kRight, "right column", QRect(w - 1, 0, 1, fh)},
        {kTop, "top rows", QRect(0, 0, w, fit.topRows)},
        {kBottom, "bottom row", QRect(0, fh - 1, w, 1)},
    };
    for (const Band& b : bands) {
      int count = 0;
      QPoint first(-1, -1);
      for (int y = b.area.top(); y <= b.area.bottom(); ++y) {
        for (int x = b.area.left(); x <= b.area.right(); ++x) {
          if (!opaque(x, y)) continue;
          if (count++ == 0) first = {x, y};
        }
      }
      if (!(fit.may & b.edge)) {
        EXPECT_EQ(count, 0) << "frame " << f << ": the figure leaves its frame through the "
                            << b.what << ", first at (" << first.x() << ", " << first.y() << ")";
      }
      // More than a stray pixel: a foot or a knee on the ground.
      if (fit.stands & b.edge) {
        EXPECT_GT(count, 3) << "frame " << f << ": the figure does not stand on its " << b.what;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Assets, FigureTest, ::testing::ValuesIn(AllFigures()),
                         [](const ::testing::TestParamInfo<FrameFit>& param) {
                           return TestName(param.param.name);
                         });

TEST(SheetLayout, EnemiesFlinchInTheSecondFrame) {
  for (int k = 0; k < 7; ++k) {
    const QImage img = Load("enemy" + std::to_string(k + 1));
    ASSERT_FALSE(img.isNull()) << k;
    EXPECT_NE(Frame(img, 2, 0), Frame(img, 2, 1)) << "enemy" << k + 1;
  }
}

TEST(SheetLayout, IconIsASquareOpaqueImage) {
  const QImage img = Load(sheets::kIcon);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), img.height());
  EXPECT_GE(img.width(), 32);
  EXPECT_LE(img.width(), 256);
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 255);
  }
}

}  // namespace
}  // namespace perna
