// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the main screen through the real QtHost on MainWindow's surfaces,
// with the built-in sheets and the pictures of dat/ beside the executable.
// Offscreen: no display is needed; a repaint goes to the offscreen backing
// store. The plain 800 x 300 copy is the yardstick for the scene.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "view/blit.h"
#include "view/fonts.h"
#include "view/qt_host.h"

namespace perna::view {
namespace {

// One main screen for every benchmark: a normal map, characters A and B.
struct Bench {
  GameState s;
  Mt19937Rng rng{7};
  MainScreen screen{s, rng};
  Game& g = screen.game;
  QtHost& host = screen.host;
  MainWindow& form = screen.host.mainWindow();

  Bench() {
    InitFixedTables(s);
    host.SetTimeScale(0);
    host.SetMuted(true);
    g.SetUpNewGame({});
    host.ShowMainScreen();
    // Repaints reach the screen only once the window is exposed.
    if (!QTest::qWaitForWindowExposed(&host.mainWindow(), 5000)) {
      std::fprintf(stderr, "perna-bench-view: the window was never exposed; repaints are not measured\n");
    }
  }

  void PlaceBoth(int position) {
    s.currentPlayer = 0;
    s.players[0].position = static_cast<int16_t>(position);
    s.players[1].position = static_cast<int16_t>(position + 2);
  }

  // A battle as BattleRound sets it up: both heroes on the cell, four
  // enemies (enemy1..enemy4), everyone at home.
  void SetUpBattle() {
    PlaceBoth(15);
    s.players[1].position = s.players[0].position;
    g.DrawBackground(0);
    static constexpr int kX[4] = {250, 250, 50, 50};
    static constexpr int kY[4] = {160, 300, 150, 300};
    for (int i = 0; i < 4; ++i) {
      s.enemySlots[0][i].kind = static_cast<int16_t>(i);
      g.enemyPicture[i] = host.LoadEnemyPicture(i, i);
      s.enemyView[i] = {0, static_cast<int16_t>(kX[i]),
                        static_cast<int16_t>(kY[i] - g.enemyPicture[i].h / 2), 0};
    }
    s.playerView[0] = {3, 600, 180 - 152, 0};
    s.playerView[1] = {3, 690, 290 - 177, 0};
  }
};

Bench& B() {
  static auto* b = new Bench;
  return *b;
}

void BM_Copy800x300(benchmark::State& state) {
  QImage src = BlankSurface(800, 300);
  QImage dst = BlankSurface(800, 300);
  src.fill(0xFF336699u);
  for (auto _ : state) {
    std::memcpy(dst.bits(), src.constBits(), static_cast<size_t>(src.sizeInBytes()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * src.sizeInBytes());
}
BENCHMARK(BM_Copy800x300);

// DrawActor(-1, 0, 0): `main` recomposed from `back`, two heroes and four enemies.
void BM_BattleScene(benchmark::State& state) {
  Bench& b = B();
  b.SetUpBattle();
  for (auto _ : state) {
    b.g.DrawActor(-1, 0, 0);
    benchmark::DoNotOptimize(b.form.view().constBits());
  }
}
BENCHMARK(BM_BattleScene);

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  long long paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// The same and the board view repainted, as every battle frame does.
void BM_BattleSceneRepaint(benchmark::State& state) {
  Bench& b = B();
  b.SetUpBattle();
  PaintCounter counter;
  b.form.boardView->installEventFilter(&counter);
  for (auto _ : state) {
    b.g.DrawActor(-1, 0, 0);
    b.host.RefreshBoard();
  }
  b.form.boardView->removeEventFilter(&counter);
  // Offscreen, a window is never exposed and nothing is painted.
  state.SetLabel("paints/frame=" + std::to_string(static_cast<double>(counter.paints) /
                                                  static_cast<double>(state.iterations())));
}
BENCHMARK(BM_BattleSceneRepaint);

// One frame of a walk: `main` from `work`, the other piece, the walker.
void BM_DrawWalkStep(benchmark::State& state) {
  Bench& b = B();
  b.PlaceBoth(12);
  b.g.DrawBackground(0);
  const BoardPieces walk = b.g.Pieces();
  static constexpr struct {
    int stride;
    Pose pose;
  } kFrames[4] = {{30, PoseWalk1}, {40, PoseStanding}, {70, PoseWalk2}, {80, PoseStanding}};
  int k = 0;
  for (auto _ : state) {
    b.host.DrawWalkStep(walk, kFrames[k].stride, kFrames[k].pose, BubbleNone);
    k = (k + 1) % 4;
    benchmark::DoNotOptimize(b.form.view().constBits());
  }
}
BENCHMARK(BM_DrawWalkStep);

// DrawBackground on a change of screen: a new background read from dat/,
// ComposeScreen, the pieces, the refresh.
void BM_DrawBackgroundScreenChange(benchmark::State& state) {
  Bench& b = B();
  int k = 0;
  for (auto _ : state) {
    b.PlaceBoth(k == 0 ? 5 : 35);  // back1, back2
    k ^= 1;
    b.g.DrawBackground(0);
  }
}
BENCHMARK(BM_DrawBackgroundScreenChange)->Unit(benchmark::kMicrosecond);

// The same screen again: no picture to read.
void BM_DrawBackgroundSameScreen(benchmark::State& state) {
  Bench& b = B();
  b.PlaceBoth(5);
  b.g.DrawBackground(0);
  for (auto _ : state) b.g.DrawBackground(0);
}
BENCHMARK(BM_DrawBackgroundSameScreen)->Unit(benchmark::kMicrosecond);

// A pose keyed onto the board view: A standing (44 x 152), B's widest (129 x 173).
void BM_TransparentBltPose(benchmark::State& state) {
  Bench& b = B();
  const int character = static_cast<int>(state.range(0));
  const int pose = static_cast<int>(state.range(1));
  const QImage& pic = b.host.sheets().pose[character][pose];
  QImage& view = b.form.view();
  view.detach();
  for (auto _ : state) {
    TransparentBlt(view, 300, 40, pic.width(), pic.height(), pic);
    benchmark::DoNotOptimize(view.constBits());
  }
}
BENCHMARK(BM_TransparentBltPose)->Args({0, 0})->Args({1, 6});

// Every pose of both characters in turn, as a game draws them: one pose
// drawn over and over lets the branch predictor learn its key pattern.
void BM_TransparentBltAllPoses(benchmark::State& state) {
  Bench& b = B();
  QImage& view = b.form.view();
  view.detach();
  long long pixels = 0;
  for (auto _ : state) {
    for (const auto& poses : b.host.sheets().pose) {
      for (const QImage& pic : poses) {
        TransparentBlt(view, 300, 40, pic.width(), pic.height(), pic);
        pixels += static_cast<long long>(pic.width()) * pic.height();
      }
    }
    benchmark::DoNotOptimize(view.constBits());
  }
  state.SetItemsProcessed(pixels);  // items: pixels
}
BENCHMARK(BM_TransparentBltAllPoses)->Unit(benchmark::kMicrosecond);

// One cell icon (80 x 80 frame of the cell sheet) keyed onto `work`.
void BM_PutSpriteCell(benchmark::State& state) {
  Bench& b = B();
  QImage& work = b.form.boardWithoutPieces;
  work.detach();
  int code = 0;
  for (auto _ : state) {
    PutSprite(work, 320, 220, 80, 80, b.host.sheets().cells, code);
    code = (code + 1) % 6;
    benchmark::DoNotOptimize(work.constBits());
  }
}
BENCHMARK(BM_PutSpriteCell);

// One character of ShowMessage: drawn into the bar and the bar repainted.
void BM_MessageChar(benchmark::State& state) {
  Bench& b = B();
  b.host.MessageBegin("");
  static const char* kChars[] = {"あ", "と", "3", "マ", "ス", "進", "み", "ま", "す"};
  int i = 0;
  for (auto _ : state) {
    b.host.MessageChar(kChars[i % 9], 16 * (i % 36), 0);
    ++i;
  }
}
BENCHMARK(BM_MessageChar);

}  // namespace
}  // namespace perna::view

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  perna::view::InstallFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
