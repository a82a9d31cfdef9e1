// SPDX-License-Identifier: GPL-3.0-or-later
// The battle scene: the view records of the actors, slides and the effect of
// an alchemy made with a material. The records and the bubbles are decided
// here; the host recomposes the picture from the BattleScene made of them.
#include <string>

#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

constexpr int kSlideFrames = 5;

// Where frame k of a slide from `from` to `to` puts an actor: in truncated
// steps, so it may stop a few pixels short.
int16_t SlideFrame(int from, int to, int k) {
  return static_cast<int16_t>(from + k * ((to - from) / kSlideFrames));
}

}  // namespace

void Game::DrawActor(int actor, int pose, int bubble) {
  if (actor >= 0 && actor < 2) {
    s.playerView[actor].pose = static_cast<int16_t>(pose);
  } else if (actor >= 2 && actor < 6) {
    s.enemyView[actor - 2].pose = static_cast<int16_t>(pose);
  }
  if (!host.Presents()) return;
  std::array<int, 2> bubbles{};
  for (int b = 0; b < 2; ++b) bubbles[b] = actor == kEveryActor || actor == b ? bubble : 0;
  host.DrawBattleScene(Scene(bubbles));
}

BattleScene Game::Scene(std::array<int, 2> heroBubble) const {
  BattleScene scene;
  const int cp = s.currentPlayer;
  for (int b = 0; b < 2; ++b) {
    const ActorView& v = s.playerView[b];
    scene.heroes[b] = {s.players[b].position == s.players[cp].position, v.pose, v.x, v.y};
    scene.heroCharacter[b] = s.players[b].character == 0 ? 0 : 1;
  }
  scene.heroBubble = heroBubble;
  for (int i = 0; i < 4; ++i) {
    const ActorView& v = s.enemyView[i];
    scene.enemies[i] = {s.enemySlots[cp][i].kind != kNoEnemy, v.pose, v.x, v.y};
  }
  return scene;
}

// Not a coroutine when nobody sees the frames: then it is one pause, and
// the actor stands where the last frame puts it.
Task<> Game::SlideActor(int actor, int x, int y) {
  const int slide = FramesAsOnePause(kSlideFrames, timing::kSlideStep);
  if (slide == 0) return SlideFrames(actor, x, y);
  ActorView& v = actor < 2 ? s.playerView[actor] : s.enemyView[actor - 2];
  v.x = SlideFrame(v.x, x, kSlideFrames);
  v.y = SlideFrame(v.y, y, kSlideFrames);
  DrawActor(actor, SlidingPose(actor), 0);
  return After(FramesPause(slide));
}

int Game::SlidingPose(int actor) const {
  if (actor >= 2) return EnemyAtRest;
  return s.players[actor].character == 0 ? PoseApproach : PoseAttackStart;
}

Task<> Game::SlideFrames(int actor, int x, int y) {
  ActorView& v = actor < 2 ? s.playerView[actor] : s.enemyView[actor - 2];
  const int x0 = v.x;
  const int y0 = v.y;
  const int pose = SlidingPose(actor);
  for (int k = 1; k <= kSlideFrames; ++k) {
    v.x = SlideFrame(x0, x, k);
    v.y = SlideFrame(y0, y, k);
    DrawActor(actor, pose, 0);
    host.RefreshBoard();
    co_await Pause(timing::kSlideStep);
  }
}

Task<> Game::ShowBattleEffect(int character, int type) {
  const std::array<Size, 2> size = host.LoadEffectPictures(type);
  DrawActor(kEveryActor, PoseStanding, BubbleNone);
  if (character == 0) {
    // The metal prelude replaces the hero drawn at player 0's place.
    if (type == 4) host.WipeRect(s.playerView[0].x, s.playerView[0].y, 88, 152);
    host.DrawEffect(0, 450, 150 - size[0].h / 2);
    host.RefreshBoard();
    co_await Pause(timing::kEffectPrelude);
  }
  PlayEffectSound("s_effect" + std::to_string(type));
  int x = 400;
  int y = 150 - size[1].h / 2;
  if (type == 3) {
    x = 100;
    y = 0;
  }
  const int frames = type == 4 ? 6 : 11;
  const int flight = FramesAsOnePause(frames, timing::kEffectFrame);
  if (flight > 0) {
    co_await FramesPause(flight);
    co_return;
  }
  for (int f = 0; f < frames; ++f) {
    DrawActor(kEveryActor, PoseStanding, BubbleNone);
    host.DrawEffect(1, x, y);
    host.RefreshBoard();
    co_await Pause(timing::kEffectFrame);
    switch (type) {
      case 3:
        y += 20;
        break;
      case 4:
        x -= 60;
        break;
      default:
        x -= 30;
        break;
    }
  }
}

}  // namespace perna
