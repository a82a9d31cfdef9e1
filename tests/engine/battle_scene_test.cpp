// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace perna::test {
namespace {

// Checks how a battle is drawn: posing one actor, sliding one across the scene, and playing an
// effect's prelude and flight. The constructor puts both heroes on cell 35 in pose 3 and four
// enemies in pose 0, so a changed pose or place stands out. A test then calls one drawing method
// of g, and Lines filters what that call logged for comparison with the expected text. Slides and
// effects take time, so they run through Finish and are also measured on the host's clock.
struct SceneTest : GameFixture {
  SceneTest() {
    s.players[0].position = 35;
    s.players[1].position = 35;
    s.playerView[0] = {3, 600, 28, 0};
    s.playerView[1] = {3, 690, 113, 0};
    for (auto& v : s.enemyView) v = {0, 250, 70, 0};
  }

  // Keeps log order. A line is added once for each prefix it starts with, so pass prefixes that do
  // not overlap.
  std::vector<std::string> Lines(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const auto& l : log) {
      for (const auto& p : prefixes) {
        if (l.rfind(p, 0) == 0) out.push_back(l);
      }
    }
    return out;
  }
};

// Actors 0 and 1 are the heroes and 2 to 5 are enemy slots 0 to 3; -1 poses nobody. The array
// entries left out are 0.
struct DrawCase {
  int actor, pose, bubble;
  const char* scene;
  std::array<int, 2> heroPoses;
  std::array<int, 4> enemyPoses;
};

class DrawActorCase : public SceneTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(DrawActorCase, SetsOnePoseAndTheHeroBubbles) {
  const DrawCase& c = GetParam();
  g.DrawActor(c.actor, c.pose, c.bubble);
  EXPECT_EQ(Lines({"DrawBattleScene"}), (std::vector<std::string>{c.scene}));
  for (int b = 0; b < 2; ++b) EXPECT_EQ(s.playerView[b].pose, c.heroPoses[b]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.enemyView[i].pose, c.enemyPoses[i]);
}

// Actor -1 gives both heroes bubble 2 and ignores pose 9. Actor 5 poses enemy 3, and its bubble 3
// is dropped because only heroes have bubbles in the logged line.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawActorCase,
    ::testing::Values(DrawCase{-1, 9, 2, "DrawBattleScene 2 2", {3, 3}, {}},
                      DrawCase{3, 1, 0, "DrawBattleScene 0 0", {3, 3}, {0, 1}},
                      DrawCase{1, 11, 7, "DrawBattleScene 0 7", {3, 11}, {}},
                      DrawCase{0, 4, 4, "DrawBattleScene 4 0", {4, 3}, {}},
                      DrawCase{5, 1, 3, "DrawBattleScene 0 0", {3, 3}, {0, 0, 0, 1}}));

struct SlideCase {
  int actor;
  int fromX, fromY, toX, toY;
  int endX, endY;
  int pose;
};

class Slide : public SceneTest, public ::testing::WithParamInterface<SlideCase> {};

// A step is a fifth of the distance, cut toward zero, so a slide may stop short. From 100 to 123
// the step is 4 and ends at 120; from 50 to 43 it is -1 and ends at 45.
TEST_P(Slide, FiveTruncatedSteps) {
  const SlideCase& c = GetParam();
  ActorView& v = c.actor < 2 ? s.playerView[c.actor] : s.enemyView[c.actor - 2];
  v.x = static_cast<int16_t>(c.fromX);
  v.y = static_cast<int16_t>(c.fromY);
  const long long start = host.now();
  Finish(g.SlideActor(c.actor, c.toX, c.toY));
  EXPECT_EQ(v.x, c.endX);
  EXPECT_EQ(v.y, c.endY);
  EXPECT_EQ(v.pose, c.pose);
  EXPECT_EQ(Lines({"DrawBattleScene"}).size(), 5u);
  EXPECT_EQ(host.now() - start, 50);
}

INSTANTIATE_TEST_SUITE_P(Cases, Slide,
                         ::testing::Values(SlideCase{0, 100, 50, 123, 43, 120, 45, 6},
                                           SlideCase{1, 690, 113, 683, 113, 685, 113, 5},
                                           SlideCase{3, 250, 70, 243, 0, 245, 0, 0}));

struct EffectCase {
  const char* name;
  int character, type;
  std::vector<std::string> lines;
  long long ms;
};

// A frame is logged before the move, so the last one lies frames - 1 steps from the start: 11
// frames from 400 by -30 end at 100.
std::vector<std::string> Flight(int x, int y, int dx, int dy, int frames) {
  std::vector<std::string> out;
  for (int f = 0; f < frames; ++f) {
    out.push_back("DrawEffect 1 " + std::to_string(x) + " " + std::to_string(y));
    x += dx;
    y += dy;
  }
  return out;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Effect : public SceneTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(Effect, PreludeAndFlight) {
  const EffectCase& c = GetParam();
  const long long start = host.now();
  Finish(g.ShowBattleEffect(c.character, c.type));
  // One filter over pictures, wipe, drawing and sound also checks their order, with the sound
  // before the flight.
  EXPECT_EQ(Lines({"LoadEffectPictures", "WipeRect", "DrawEffect", "sound"}), c.lines);
  EXPECT_EQ(host.now() - start, c.ms);
}

// A flight frame takes 10 ms, and character 0's prelude adds 500. The wiped rectangle starts at
// that hero's own place, 600 28.
INSTANTIATE_TEST_SUITE_P(
    Cases, Effect,
    ::testing::Values(
        EffectCase{"FireByCharacter0", 0, 1,
                   Join({"LoadEffectPictures 1", "DrawEffect 0 450 90", "sound s_effect1"},
                        Flight(400, 110, -30, 0, 11)),
                   500 + 110},
        EffectCase{"RockFallsFromAbove", 0, 3,
                   Join({"LoadEffectPictures 3", "DrawEffect 0 450 90", "sound s_effect3"},
                        Flight(100, 0, 0, 20, 11)),
                   500 + 110},
        EffectCase{"MetalWipesThePlayer0Hero", 0, 4,
                   Join({"LoadEffectPictures 4", "WipeRect 600 28 88 152", "DrawEffect 0 450 90",
                         "sound s_effect4"},
                        Flight(400, 120, -60, 0, 6)),
                   500 + 60},
        EffectCase{"Character1HasNoPrelude", 1, 4,
                   Join({"LoadEffectPictures 4", "sound s_effect4"}, Flight(400, 120, -60, 0, 6)),
                   60},
        EffectCase{"WaterByCharacter1", 1, 2,
                   Join({"LoadEffectPictures 2", "sound s_effect2"}, Flight(400, 110, -30, 0, 11)),
                   110}),
    [](const auto& tp) { return std::string(tp.param.name); });

}  // namespace
}  // namespace perna::test
