// SPDX-License-Identifier: GPL-3.0-or-later
// perna-bench-anim: the wall time of the game's animations in the real Qt
// host at time scale 1, against their nominal durations:
//   roll     RollDice up to its message: 100 + 200·t ms (t tumbles, 2 or 3)
//   step     one cell of MovePiece: 4 frames of 100 ms
//   message  ShowMessage of 15 characters at speed 1: 15 · 100 ms + 101 · 5 ms
// Prints one line per measurement, "<what> <nominal ms> <wall ms>".
// Run it on a display (bench/measure.sh uses Xvfb) or offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "view/fonts.h"
#include "view/qt_host.h"

namespace perna::view {
namespace {

constexpr const char* kMessage15 = "森の奥から不思議な声が聞こえる";

struct Timing {
  GameState s;
  Mt19937Rng rng{20240601};
  MainScreen screen{s, rng};
  Game& g = screen.game;
  QtHost& host = screen.host;
  QElapsedTimer clock;

  Timing() {
    InitFixedTables(s);
    host.SetTimeScale(1);
    host.SetMuted(true);  // the sounds are still announced to onSound
    g.SetUpNewGame({.mapScale = 3});
    host.ShowMainScreen();
    // Repaints reach the screen only once the window is exposed.
    if (!QTest::qWaitForWindowExposed(&host.mainWindow(), 5000)) {
      std::fprintf(stderr,
                   "perna-bench-anim: the window was never exposed; repaints are not measured\n");
    }
    clock.start();
  }

  double Now() const { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

  static void Report(const char* what, double nominal, double wall) {
    std::printf("%s %.1f %.2f\n", what, nominal, wall);
    std::fflush(stdout);
  }

  // Plays a step to its end on the host, Qt's event loop running.
  void Play(Task<> step) {
    bool ended = false;
    host.Start(std::move(step), [&ended] { ended = true; });
    (void)QTest::qWaitFor([&ended] { return ended; }, 600000);
  }

  void Rolls(int n) {
    s.currentPlayer = 0;
    s.players[0].position = 1;
    s.players[1].position = 0;
    g.DrawBackground(0);
    for (int i = 0; i < n; ++i) {
      int tumbles = 0;
      double end = -1;
      host.onSound = [&](std::string_view name) { tumbles += name == "sai" ? 1 : 0; };
      // The roll ends where its message ("N マス進みます") begins.
      host.onMessage = [&](std::string_view) {
        if (end < 0) end = Now();
      };
      const double start = Now();
      Play(g.RollDice());
      Report("roll", 100.0 + 200.0 * tumbles, end - start);
    }
    host.onSound = nullptr;
    host.onMessage = nullptr;
  }

  // Walks of 8 cells over empty cells of one screen; each step is timed from
  // its "あと N マス" to the next one.
  void Steps(int walks) {
    for (int w = 0; w < walks; ++w) {
      s.currentPlayer = 0;
      s.players[0].position = 1;
      s.players[1].position = 0;
      for (int c = 2; c <= 9; ++c) s.board[c] = CellEmpty;
      g.DrawBackground(0);
      std::vector<double> marks;
      host.onMessage = [&](std::string_view) { marks.push_back(Now()); };
      s.stepsToMove = 8;
      Play(g.MovePiece());
      marks.push_back(Now());
      host.onMessage = nullptr;
      for (size_t k = 1; k < marks.size(); ++k) Report("step", 400.0, marks[k] - marks[k - 1]);
    }
  }

  void Messages(int n) {
    for (int i = 0; i < n; ++i) {
      const double start = Now();
      Play(g.ShowMessage(Text(kMessage15)));
      Report("message", 15 * 100.0 + 101 * 5.0, Now() - start);
    }
  }
};

int Arg(int argc, char** argv, const char* flag, int fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], flag) == 0) return std::atoi(argv[i + 1]);
  }
  return fallback;
}

}  // namespace
}  // namespace perna::view

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  perna::view::InstallFontSubstitutions();
  const int rolls = perna::view::Arg(argc, argv, "--rolls", 10);
  const int walks = perna::view::Arg(argc, argv, "--walks", 2);
  const int messages = perna::view::Arg(argc, argv, "--messages", 5);
  perna::view::Timing t;
  // Run inside the application's loop, as the game's handlers do.
  QTimer::singleShot(200, [&] {
    t.Rolls(rolls);
    t.Steps(walks);
    t.Messages(messages);
    QCoreApplication::exit(0);
  });
  return QApplication::exec();
}
