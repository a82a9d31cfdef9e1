// SPDX-License-Identifier: GPL-3.0-or-later
// perna-view-shots: renders the main screen offscreen in a few typical
// moments of a game and saves them as PNG pictures (docs/view.md).
//
//   perna-view-shots [--dat DIR] [--out DIR] [--seed N] [--scale N] [--lang en]
//
// Each scene is played by the engine itself up to the moment a person is
// asked something; the window (with the open box, if any) is captured there
// and the question is then answered so the scene can end.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "state/game.h"
#include "view/fonts.h"
#include "view/qt_host.h"
#include "view/window_scale.h"

namespace {

using namespace perna;
using perna::view::QtHost;

// The main window with the modal box that is open over it.
QImage Capture(QtHost& host) {
  QWidget& form = host.mainWindow();
  // Active, as a person sees it: the focused button shows its mark.
  form.activateWindow();
  if (!QTest::qWaitForWindowActive(&form, 2000)) {
    std::fprintf(stderr, "perna-view-shots: the window is not active; no focus mark shows\n");
  }
  QPixmap shot = form.grab();
  QPainter p(&shot);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &form || !w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
    p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - form.mapToGlobal(QPoint(0, 0)), w->grab());
  }
  p.end();
  return shot.toImage();
}

struct Shooter {
  QtHost& host;
  Game& game;
  QString out;
  int failures = 0;

  void Save(const QString& name) { Write(Capture(host), name); }

  void Write(const QImage& picture, const QString& name) {
    const QString path = QDir(out).filePath(name + ".png");
    if (!picture.save(path)) {
      std::fprintf(stderr, "perna-view-shots: cannot write %s\n", qPrintable(path));
      ++failures;
    } else {
      std::printf("%s\n", qPrintable(path));
    }
  }

  // Runs `scene`; at the first wait of kind `at`, saves the window as
  // `name` and then gives `answer`.
  void Take(const char* name, Wait at, const std::function<void()>& scene,
            const std::function<void()>& answer, const std::function<void()>& later = {}) {
    bool taken = false;
    host.onWaitStarted = [&, name, at](Wait w) {
      QTimer::singleShot(0, &host, [&, name, at, w] {
        if (w == at && !taken) {
          taken = true;
          Save(QString::fromLatin1(name));
          answer();
        } else if (later) {
          later();
        }
      });
    };
    scene();
    if (!taken) {
      std::fprintf(stderr, "perna-view-shots: the scene %s never reached its moment\n", name);
      ++failures;
    }
    host.onWaitStarted = nullptr;
  }
};

// Plays an engine step on the host to its end, the event loop running.
void Play(QtHost& host, Task<> step) {
  bool ended = false;
  host.Start(std::move(step), [&ended] { ended = true; });
  if (!QTest::qWaitFor([&ended] { return ended; }, 60000)) {
    std::fprintf(stderr, "perna-view-shots: a scene did not end\n");
  }
}

void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

struct Options {
  QString dat;
  QString out = QStringLiteral("docs/screenshots");
  uint64_t seed = 5;
  int scale = 1;  // every scene at this window scale (1: also a few at x2)
  Language language = Language::Japanese;
};

// The window scale of the scenes.
int baseScale = 1;

bool ParseOptions(const QStringList& args, Options& o) {
  for (int i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--dat")) {
      o.dat = args[i + 1];
    } else if (args[i] == QLatin1String("--out")) {
      o.out = args[i + 1];
    } else if (args[i] == QLatin1String("--seed")) {
      o.seed = args[i + 1].toULongLong();
    } else if (args[i] == QLatin1String("--scale")) {
      o.scale = std::clamp(args[i + 1].toInt(), 1, view::kLargestWindowScale);
    } else if (args[i] == QLatin1String("--lang")) {
      if (!text::ParseLanguage(args[i + 1].toStdString(), &o.language)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// 1. A board turn: the turn menu is open; then the same turn with every
// window at x2 (Ctrl+2): 1600 x 1004.
void ShootBoardTurn(Shooter& shoot, GameState& s) {
  QtHost& host = shoot.host;
  Game& game = shoot.game;
  PlayerState& a = s.players[0];
  s.players[0].position = 34;
  s.players[1].position = 37;
  a.cardCount = 4;
  a.cards = {Acorn, Fire, Move3, GoldCoin};
  s.currentPlayer = 0;
  // The turn up to its menu; the first time it also shows the window.
  const auto turn = [&](bool showWindow) {
    return [&, showWindow] {
      game.DrawBackground(0);
      game.ShowStatus(0);
      if (showWindow) host.ShowMainScreen();
      game.RedrawPieces(PoseStanding, BubbleUrge);
      host.RefreshBoard();
      Play(host, game.ShowMessage(F("%sの番です", game.CharacterName(0)), 1));
      Play(host, game.OpenTurnMenu(true, true));
    };
  };
  const auto roll = [&] { Click(host.turnMenu()->buttons[0]); };
  shoot.Take("board_turn", Wait::TurnMenu, turn(true), roll);
  if (baseScale != 1) return;

  view::WindowScale::Instance().SetFactor(2);
  shoot.Take("main_x2", Wait::TurnMenu, turn(false), roll);
  view::WindowScale::Instance().SetFactor(1);
}

// 2. A field event: the squirrel asks for an acorn.
void ShootEvent(Shooter& shoot, GameState& s) {
  Game& game = shoot.game;
  s.players[0].position = 44;
  s.players[1].position = 47;
  s.board[44] = CellEmpty;
  shoot.Take(
      "event", Wait::Question,
      [&] {
        game.DrawBackground(0);
        game.ShowStatus(0);
        Play(shoot.host, game.FieldEvent(13));
      },
      [&] { Click(shoot.host.mainWindow().answerButtons[1]); });
}

// 3. An item found with a full hand: which card goes?
void ShootDiscard(Shooter& shoot, GameState& s) {
  Game& game = shoot.game;
  PlayerState& a = s.players[0];
  a.position = 66;
  s.players[1].position = 62;
  s.board[66] = CellItem;
  a.cardCount = 10;
  a.cards = {Acorn, Apple, Fire, Water, Rock, Metal, Move2, Move5, GoldCoin, SilverCoin};
  shoot.Take(
      "discard", Wait::CardChoice,
      [&] {
        game.DrawBackground(0);
        game.ShowStatus(0);
        Play(shoot.host, game.ResolveCell());
      },
      [&] { Click(shoot.host.mainWindow().cancelCardButton); });
}

// 4. A battle: the command box asks player 0.
void ShootBattle(Shooter& shoot, GameState& s) {
  QtHost& host = shoot.host;
  Game& game = shoot.game;
  s.players[0].position = 95;
  s.players[1].position = 91;
  s.board[95] = CellEnemy;
  s.battlePending = {1, 0};
  s.currentPlayer = 0;
  s.firstPlayer = 0;
  shoot.Take(
      "battle", Wait::BattleCommandBox,
      [&] {
        game.DrawBackground(0);
        game.ShowStatus(0);
        Play(host, game.BattlePhase());
      },
      [&] { Click(host.battleCommandBox()->buttons[0]); },
      [&] {
        // The rest of the battle: player 0 attacks.
        if (view::BattleCommandBox* box = host.battleCommandBox();
            box && box->buttons[0]->isEnabled()) {
          Click(box->buttons[0]);
        }
      });
}

// 5. Both heroes fight together and both use alchemy: each is captured
// kneeling or standing over the glow of its second stage.
void ShootAlchemy(Shooter& shoot, GameState& s) {
  QtHost& host = shoot.host;
  Game& game = shoot.game;
  s.players[0].position = 75;
  s.players[1].position = 75;
  s.board[75] = CellEnemy;
  s.players[1].controller = 0;
  s.battlePending = {1, 1};
  s.currentPlayer = 0;
  std::set<int> shown;
  host.onSound = [&](std::string_view sound) {
    if (sound != "alchemy2") return;
    for (int p = 0; p < 2; ++p) {
      const int ch = s.players[p].character;
      if (s.playerView[p].pose == 9 && shown.insert(ch).second) {
        shoot.Save(ch == 0 ? QStringLiteral("alchemy_a") : QStringLiteral("alchemy_b"));
      }
    }
  };
  host.onWaitStarted = [&](Wait w) {
    QTimer::singleShot(0, &host, [&, w] {
      view::BattleCommandBox* box = host.battleCommandBox();
      if (w == Wait::BattleCommandBox && box && box->buttons[1]->isEnabled())
        Click(box->buttons[1]);
    });
  };
  game.DrawBackground(0);
  game.ShowStatus(0);
  Play(host, game.BattlePhase());
  host.onWaitStarted = nullptr;
  host.onSound = nullptr;
  if (shown.size() != 2) {
    std::fprintf(stderr, "perna-view-shots: the alchemy scene missed a hero\n");
    ++shoot.failures;
  }
}

// 7. The computer reaches the goal after a battle: the game ends on the
// board of the goal with the winner on it, at x1 and x2.
void ShootComputerWin(Shooter& shoot, GameState& s) {
  QtHost& host = shoot.host;
  Game& game = shoot.game;
  const int goal = s.TrackLength() - 1;
  const int computer = s.players[1].controller == Computer ? 1 : 0;
  s.players[computer].position = static_cast<int16_t>(goal);
  s.players[1 - computer].position = static_cast<int16_t>(goal - 3);
  for (int p = goal - 9; p < goal; ++p) s.board[p] = CellEmpty;
  s.board[goal] = CellGoal;
  PlayerState& winner = s.players[computer];
  winner.attack = 30;
  winner.alchemy = 40;
  winner.agility = 25;
  game.ShowStatus(computer);
  for (int scale : baseScale == 1 ? std::vector<int>{1, 2} : std::vector<int>{baseScale}) {
    view::WindowScale::Instance().SetFactor(scale);
    // What the last battle left on the view, then the end of the game.
    s.playerView[0] = {3, 600, 29, 2};
    s.playerView[1] = {4, 690, 113, 0};
    host.DrawBattleScene(game.Scene({0, 0}));
    game.ShowWinnerAtGoal(computer);
    const Text reached = F("%sがゴールしました", game.CharacterName(s.players[computer].character));
    Play(host, game.ShowMessage(reached, 1));
    shoot.Save(scale == 1 ? QStringLiteral("ending_computer") : QStringLiteral("ending_computer_x2"));
  }
  view::WindowScale::Instance().SetFactor(1);
}

// 8. A person reaches the goal: the ending picture and "タイトルに戻る".
void ShootPersonWin(Shooter& shoot, GameState& s) {
  QtHost& host = shoot.host;
  Game& game = shoot.game;
  view::WindowScale::Instance().SetFactor(baseScale);
  const int goal = s.TrackLength() - 1;
  const int person = s.players[0].controller == Person ? 0 : 1;
  s.players[person].position = static_cast<int16_t>(goal);
  s.players[1 - person].position = static_cast<int16_t>(goal - 5);
  s.board[goal] = CellGoal;
  s.battlePending = {0, 0};
  s.currentPlayer = static_cast<int16_t>(person);
  s.gameOver = false;
  game.DrawBackground(person);
  game.ShowStatus(person);
  // The turn passes; the game ends on the person's goal.
  Play(host, game.PassTurn());
  shoot.Save(QStringLiteral("ending_person"));
}

// 6. The status panel with three-digit and negative values.
void ShootStatusPanel(Shooter& shoot, GameState& s) {
  PlayerState& a = s.players[0];
  a.hp = 150;
  a.maxHp = 150;
  a.attack = -12;
  a.alchemy = 999;
  a.agility = 100;
  a.position = 159;
  s.mapScale = 4;
  shoot.game.ShowStatus(0);
  shoot.Write(shoot.host.mainWindow().statusPanel->grab().toImage(),
              QStringLiteral("status_panel"));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  view::InstallFontSubstitutions();
  Options o;
  if (!ParseOptions(QApplication::arguments(), o)) {
    std::fprintf(stderr,
                 "usage: perna-view-shots [--dat DIR] [--out DIR] [--seed N] [--scale N]"
                 " [--lang ja|en]\n");
    return 2;
  }
  QDir().mkpath(o.out);
  if (o.language != Language::Japanese) {
    std::string errors;
    text::LoadCataloguesFor(QCoreApplication::applicationDirPath().toStdString(), &errors);
    if (!errors.empty()) std::fprintf(stderr, "%s", errors.c_str());
  }
  text::SetLanguage(o.language);
  baseScale = o.scale;
  view::WindowScale::Instance().SetFactor(baseScale);

  GameState s;
  InitFixedTables(s);
  Mt19937Rng rng(o.seed);
  view::MainScreen screen(s, rng, o.dat);
  QtHost& host = screen.host;
  host.SetTimeScale(0);
  host.SetMuted(true);

  // A normal map; player 0 is character A (a person), player 1 the computer.
  screen.game.SetUpNewGame({.mapScale = 3});
  s.turnNumber = 7;
  Shooter shoot{host, screen.game, o.out};
  ShootBoardTurn(shoot, s);
  ShootEvent(shoot, s);
  ShootDiscard(shoot, s);
  ShootBattle(shoot, s);
  ShootAlchemy(shoot, s);
  ShootStatusPanel(shoot, s);
  ShootComputerWin(shoot, s);
  ShootPersonWin(shoot, s);
  return shoot.failures == 0 ? 0 : 1;
}
