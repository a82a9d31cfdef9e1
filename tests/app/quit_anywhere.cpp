// SPDX-License-Identifier: GPL-3.0-or-later
// Ends the program from inside one kind of wait and reports how it went:
// exit status 0 only when the event loop returned 0 and the engine step that
// was waiting had its frames destroyed without running on. CTest runs it once
// per kind of wait, also in the sanitizer build, so a crash or a leak report
// fails it there.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "state/game.h"
#include "view/qt_host.h"

using namespace perna;

namespace {

// Set as the scene's frame is destroyed, however it goes.
struct Unwinds {
  bool& flag;
  ~Unwinds() { flag = true; }
};

Task<> Scene(const std::string& where, GameState& s, Game& g, view::QtHost& host,
             const std::function<void(int)>& quitSoon, bool& unwound, bool& ended) {
  const Unwinds guard{unwound};
  const std::string text = "ミト「うん、いいね！やろう！」";  // 15 characters
  if (where == "typing") {
    quitSoon(700);  // the 8th character or so
    co_await g.ShowMessage(Text(text));
  } else if (where == "reading") {
    quitSoon(1500 + 250);  // inside the 0.5 s reading pause
    co_await g.ShowMessage(Text(text));
  } else if (where == "card") {
    g.AddCard(0, Apple);
    (void)co_await g.OpenCardChoice(0, CardUseBoard);
  } else if (where == "question") {
    (void)co_await g.AskQuestion(Text("使う"), Text("使わない"), 0);
  } else if (where == "menu") {
    co_await g.OpenTurnMenu(true, true);
  } else if (where == "box") {
    s.box.kind = Box::BattleCommandBox;
    s.box.enabled = {true, true, true, false, false};
    co_await host.RunBox(s.box, g.Pieces());
  } else if (where == "battle") {
    // Both players on an enemy cell: the phase waits for the battle.
    s.players[0].position = s.players[1].position = 5;
    s.board[5] = CellEnemy;
    s.battlePending = {1, 1};
    s.players[0].controller = Computer;
    co_await g.BattlePhase();
  }
  ended = true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: quit_anywhere typing|reading|card|question|battle|menu|box\n");
    return 2;
  }
  const std::string where = argv[1];
  GameState s;
  InitFixedTables(s);
  Mt19937Rng rng(7);
  view::MainScreen screen(s, rng, QStringLiteral(PERNA_TEST_DAT_DIR));
  Game& g = screen.game;
  view::QtHost& host = screen.host;
  host.SetMuted(true);
  g.SetUpNewGame({.mapScale = 2});
  host.ShowMainScreen();

  const std::function<void(int)> quitSoon = [&host](int ms) {
    QTimer::singleShot(ms, &host, [&host] { host.RequestQuit(); });
  };
  // The game's own pace, so a quit can land inside typing or the reading pause.
  host.SetTimeScale(1);
  host.onWaitStarted = [&](Wait w) {
    const bool wanted = (where == "card" && w == Wait::CardChoice) ||
                        (where == "question" && w == Wait::Question) ||
                        (where == "battle" && w == Wait::BattlePhase) ||
                        (where == "menu" && w == Wait::TurnMenu) ||
                        (where == "box" && w == Wait::BattleCommandBox);
    if (wanted) quitSoon(50);
  };
  bool unwound = false;
  bool ended = false;
  QTimer::singleShot(0, &host,
                     [&] { host.Start(Scene(where, s, g, host, quitSoon, unwound, ended)); });
  const int rc = QApplication::exec();
  const bool stopped = unwound && !ended && host.suspendedEntries() == 0;
  std::printf("quit inside %s: exec returned %d, engine %s\n", where.c_str(), rc,
              stopped ? "stopped at its wait" : "did not stop at its wait");
  return rc == 0 && stopped ? 0 : 1;
}
