// SPDX-License-Identifier: GPL-3.0-or-later
// A main screen on the offscreen platform with pictures made by the test:
// every sheet frame and every picture a flat colour of its own, so a pixel
// tells which picture (and which frame) was drawn there.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "state/game.h"
#include "view/blit.h"
#include "view/qt_host.h"

namespace perna::view::test {

inline constexpr QRgb kKey = 0xFF000000u | kColourKey;

inline QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }
inline QRgb BackColour() { return Rgb(1, 2, 3); }
inline QRgb CellColour(int k) { return Rgb(20, 40 + k, 60); }
inline QRgb PoseColour(int c, int k) { return Rgb(100 + c, 10 + k, 200); }
inline QRgb WordColour(int c, int k) { return Rgb(150 + c, 20 + k, 30); }
inline QRgb ItemColour(int k) { return Rgb(5, 100 + k, 250); }
inline QRgb SaiColour(int sheet, int k) { return Rgb(70 + sheet, 70 + k, 70); }
inline QRgb EnemyTop() { return Rgb(210, 10, 10); }
inline QRgb EnemyBottom() { return Rgb(10, 210, 10); }

inline QImage Solid(int w, int h, QRgb c) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img;
}

// Frames of w x h stacked from the top, frame k filled with colour(k).
template <typename F>
QImage Sheet(int w, int h, int frames, F colour) {
  QImage img(w, h * frames, QImage::Format_RGB32);
  for (int k = 0; k < frames; ++k) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) img.setPixel(x, h * k + y, colour(k));
    }
  }
  return img;
}

class ViewFixture : public ::testing::Test {
 protected:
  ViewFixture() {
    EXPECT_TRUE(dir.isValid());
    InitFixedTables(s);
    for (const char* name : {"back1", "back1b", "back2", "back2b", "back3", "back3b", "back4"}) {
      WriteDat(name, Solid(800, 300, BackColour()));
    }
    // The strong enemy enemy5: 100 x 200, its upper frame red, lower green.
    QImage enemy = Solid(100, 200, EnemyTop());
    for (int y = 100; y < 200; ++y) {
      for (int x = 0; x < 100; ++x) enemy.setPixel(x, y, EnemyBottom());
    }
    enemy.setPixel(50, 50, kKey);
    WriteDat("enemy5", enemy);

    host = std::make_unique<QtHost>(dir.path());
    host->SetTimeScale(0);
    host->SetMuted(true);
    game = std::make_unique<Game>(s, *host, rng);
    host->Attach(game.get());

    Sheets& sh = host->sheets();
    sh.cells = Sheet(80, 80, 6, CellColour);
    for (int k = 0; k < 6; ++k) sh.cells.setPixel(1, 80 * k + 1, kKey);
    for (int c = 0; c < 2; ++c) {
      sh.bubbles[c] = Sheet(77, 26, 8, [c](int k) { return WordColour(c, k); });
      for (int k = 0; k < kPoseCount; ++k) {
        const Size sz = kPoseSize[c][k];
        sh.pose[c][k] = Solid(sz.w, sz.h, PoseColour(c, k));
        // The left column is transparent.
        for (int y = 0; y < sz.h; ++y) sh.pose[c][k].setPixel(0, y, kKey);
      }
    }
    sh.items = Sheet(60, 60, 14, ItemColour);
    for (int k = 0; k < 14; ++k) sh.items.setPixel(0, 60 * k, kKey);
    sh.dice[0] = Sheet(66, 79, 12, [](int k) { return SaiColour(0, k); });
    sh.dice[1] = Sheet(77, 75, 12, [](int k) { return SaiColour(1, k); });

    // Player 0 plays character A (a person), player 1 character B (the computer).
    game->SetUpPlayers({});
    s.board.fill(CellEmpty);
    s.board[0] = CellStart;
    s.board[119] = CellGoal;

    // A wait nobody answers must fail the test, not hang it: ending the
    // application's loops makes the host unwind with QuitRequested.
    // It fails only when the game has made no progress for 30 s, so a slow
    // (sanitizer) build that is still playing is not mistaken for a hang.
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
      const long progress = s.turnNumber * 1000L + s.battleTurn * 10L + s.choiceState;
      if (progress != watchdogProgress) {
        watchdogProgress = progress;
        return;
      }
      ADD_FAILURE() << "a wait was never answered: turn " << s.turnNumber << ", box "
                    << static_cast<int>(s.box.kind) << ", choice " << s.choiceState << ", question "
                    << s.questionOpen << ", battle " << s.battleActive << ", entries "
                    << host->suspendedEntries();
      QCoreApplication::exit(1);
    });
    watchdog.start(30000);
  }

  void WriteDat(const QString& name, const QImage& img) {
    ASSERT_TRUE(img.save(dir.filePath(name), "PNG"));
  }

  MainWindow& mainWindow() { return host->mainWindow(); }
  QRgb View(int x, int y) { return mainWindow().view().pixel(x, y); }
  QRgb Work(int x, int y) { return mainWindow().boardWithoutPieces.pixel(x, y); }

  QTemporaryDir dir;
  QTimer watchdog;
  long watchdogProgress = -1;
  GameState s;
  Mt19937Rng rng{7};
  std::unique_ptr<QtHost> host;
  std::unique_ptr<Game> game;
};

}  // namespace perna::view::test
