// perna-sim: plays whole games without a window and reports what happened.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "sim/sim.h"
#include "state/invariants.h"

namespace {

using namespace perna;

struct Options {
  long long games = 100;
  uint64_t seed = 1;
  int mapScale = 3;
  std::string mapName = "normal";
  bool player0Random = false;
  int maxTurns = 2000;
  bool tutorial = false;
  bool trace = false;
  bool check = false;
  std::string drawsFile;
};

[[noreturn]] void Usage(const std::string& why) {
  std::cerr << "perna-sim: " << why << "\n"
            << "usage: perna-sim [--games N] [--seed S] [--map short|normal|long]\n"
            << "                 [--player0 com|random] [--max-turns T] [--tutorial]\n"
            << "                 [--trace] [--check] [--draws FILE]\n";
  std::exit(2);
}

long long ParseInt(const char* flag, const char* v, long long lo) {
  char* end = nullptr;
  const long long n = std::strtoll(v, &end, 10);
  if (!*v || *end || n < lo) Usage(std::string("bad value for ") + flag + ": " + v);
  return n;
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) Usage("missing value for " + a);
      return argv[++i];
    };
    if (a == "--games") {
      o.games = ParseInt("--games", value(), 1);
    } else if (a == "--seed") {
      o.seed = static_cast<uint64_t>(ParseInt("--seed", value(), 0));
    } else if (a == "--map") {
      o.mapName = value();
      if (o.mapName == "short")
        o.mapScale = 2;
      else if (o.mapName == "normal")
        o.mapScale = 3;
      else if (o.mapName == "long")
        o.mapScale = 4;
      else
        Usage("unknown map: " + o.mapName);
    } else if (a == "--player0") {
      const std::string v = value();
      if (v == "com")
        o.player0Random = false;
      else if (v == "random")
        o.player0Random = true;
      else
        Usage("unknown player0 policy: " + v);
    } else if (a == "--max-turns") {
      o.maxTurns = static_cast<int>(ParseInt("--max-turns", value(), 1));
    } else if (a == "--tutorial") {
      o.tutorial = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--draws") {
      o.drawsFile = value();
    } else {
      Usage("unknown argument: " + a);
    }
  }
  if (!o.drawsFile.empty()) {
    o.games = 1;
    o.player0Random = false;
  }
  return o;
}

struct Totals {
  long long wins[2] = {0, 0};
  long long draws = 0;
  long long unfinished = 0;
  long long turnsSum = 0;
  long long turnsMax = 0;
  long long cells[2][5] = {};  // ordinary, entry: item, enemy, statup, statdown, empty
  Counters c;
};

void CountBoard(const GameState& s, Totals& t) {
  const int m = s.mapScale;
  const int n = 40 * m;
  for (int i = 1; i < n; ++i) {
    if (i == 20 * m - 2 || i == 30 * m - 2 || i == 40 * m - 2 || i == n - 1) continue;
    const int row = (i == 10 * m || i == 20 * m || i == 30 * m) ? 1 : 0;
    int col = 4;
    switch (s.board[i]) {
      case CellItem:
        col = 0;
        break;
      case CellEnemy:
        col = 1;
        break;
      case CellStatUp:
        col = 2;
        break;
      case CellStatDown:
        col = 3;
        break;
      default:
        col = 4;
        break;
    }
    ++t.cells[row][col];
  }
}

void Add(Counters& a, const Counters& b) {
  for (int i = 0; i < 6; ++i) a.diceFaces[i] += b.diceFaces[i];
  for (int i = 0; i < kItemCount; ++i) a.itemCellDraws[i] += b.itemCellDraws[i];
  for (int c = 0; c < 2; ++c)
    for (int e = 0; e < 13; ++e) a.events[c][e] += b.events[c][e];
  a.battlesFought += b.battlesFought;
  a.battlesWon += b.battlesWon;
  a.battlesWiped += b.battlesWiped;
  a.battlesInterrupted += b.battlesInterrupted;
  a.battlesJoint += b.battlesJoint;
  a.bossesWon += b.bossesWon;
}

template <typename T, size_t N>
std::string List(const T (&v)[N]) {
  std::string out = "[";
  for (size_t i = 0; i < N; ++i) out += (i ? ", " : "") + std::to_string(v[i]);
  return out + "]";
}
template <typename A>
std::string ListA(const A& v) {
  std::string out = "[";
  for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + std::to_string(v[i]);
  return out + "]";
}

std::string CellsJson(const long long (&c)[5]) {
  std::ostringstream o;
  o << "{\"item\": " << c[0] << ", \"enemy\": " << c[1] << ", \"statup\": " << c[2]
    << ", \"statdown\": " << c[3] << ", \"empty\": " << c[4] << "}";
  return o.str();
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  Totals t;
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<ReplayRng> replay;
  if (!o.drawsFile.empty()) {
    try {
      replay = std::make_unique<ReplayRng>(ReplayRng::FromFile(o.drawsFile));
    } catch (const std::exception& e) {
      std::cerr << "perna-sim: " << e.what() << "\n";
      return 1;
    }
  }
  for (long long i = 0; i < o.games; ++i) {
    Mt19937Rng mt(GameSeed(o.seed, static_cast<uint64_t>(i)));
    Rng& rng = replay ? static_cast<Rng&>(*replay) : static_cast<Rng&>(mt);
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
    Game g(s, host, rng);
    host.Attach(&g);
    RandomPolicy person(GameSeed(o.seed ^ 0x5EEDULL, static_cast<uint64_t>(i)));
    if (o.player0Random) host.SetPolicy(&person);
    if (o.trace) {
      std::cout << "# game " << i << "\n";
      host.onMessage = [](std::string_view m) { std::cout << m << "\n"; };
      host.onSound = [](std::string_view n) { std::cout << "sound: " << n << "\n"; };
    }
    InvariantChecker checker;
    if (o.check) {
      g.onCheckpoint = [&](const char* where) {
        const std::string broken = checker.Check(s, where);
        if (!broken.empty())
          throw std::runtime_error("invariant broken after a " + std::string(where) + ": " +
                                   broken);
      };
    }
    try {
      SetUpNewGame(g, {o.mapScale, o.tutorial, o.player0Random});
      CountBoard(s, t);
      const bool finished = host.PlayGame(o.maxTurns);
      if (o.check && finished && host.AnyTimerRunning()) {
        throw std::runtime_error("a timer is still running after the game ended");
      }
      if (!finished) {
        ++t.unfinished;
      } else if (s.players[0].position == s.players[1].position) {
        ++t.draws;
      } else {
        ++t.wins[s.board[s.players[0].position] == CellGoal ? 0 : 1];
      }
      const long long turns = s.turnNumber - 1;
      t.turnsSum += turns;
      if (turns > t.turnsMax) t.turnsMax = turns;
    } catch (const DrawsExhausted& e) {
      std::cout.flush();
      std::cerr << "perna-sim: " << e.what() << " (the draws file ended before the game did)\n";
      return 1;
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << "perna-sim: game " << i << " (seed " << o.seed << ", turn " << s.turnNumber
                << "): " << e.what() << "\n";
      return 1;
    }
    Add(t.c, g.counters);
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  if (o.trace) return 0;
  const Counters& c = t.c;
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.2f", o.games ? double(t.turnsSum) / double(o.games) : 0.0);
  std::cout << "{\"games\": " << o.games << ", \"seed\": " << o.seed << ", \"map\": \"" << o.mapName
            << "\",\n"
            << " \"wins\": " << List(t.wins) << ", \"draws\": " << t.draws
            << ", \"unfinished\": " << t.unfinished << ",\n"
            << " \"turns\": {\"mean\": " << mean << ", \"max\": " << t.turnsMax << "},\n"
            << " \"dice_faces\": " << ListA(c.diceFaces) << ",\n"
            << " \"board_cells\": {\"ordinary\": " << CellsJson(t.cells[0]) << ",\n"
            << "                \"entry\":    " << CellsJson(t.cells[1]) << "},\n"
            << " \"item_cell_draws\": " << ListA(c.itemCellDraws) << ",\n"
            << " \"events\": {\"character0\": " << ListA(c.events[0])
            << ", \"character1\": " << ListA(c.events[1]) << "},\n"
            << " \"battles\": {\"fought\": " << c.battlesFought << ", \"won\": " << c.battlesWon
            << ", \"wiped\": " << c.battlesWiped << ", \"interrupted\": " << c.battlesInterrupted
            << ", \"joint\": " << c.battlesJoint << ", \"boss_won\": " << c.bossesWon << "},\n"
            << " \"elapsed_ms\": " << ms << "}\n";
  return 0;
}
