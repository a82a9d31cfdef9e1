// perna-sim: plays whole games without a window and reports what happened.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "perna_version.h"
#include "sim/lookahead.h"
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
  std::array<bool, 2> strong{};  // the stronger computer plays this player
  int maxTurns = 2000;
  bool tutorial = false;
  bool trace = false;
  bool check = false;
  std::string drawsFile;
};

// One command-line option. A new option is one more row of kOptions below;
// the parser and the usage text both come from the table.
struct OptionSpec {
  const char* name;
  const char* value;  // the value's name in the usage, or nullptr for a switch
  const char* help;
  std::function<void(Options&, std::string_view)> set;
  bool replacedByDraws = false;  // --draws decides this itself
};

// A mistake on the command line: exit 2 with the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `text` as a whole decimal number in [lo, hi], or a UsageError naming `flag`.
template <typename T>
T ParseNumber(std::string_view flag, std::string_view text, T lo, T hi) {
  T n{};
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, n);
  if (text.empty() || ec != std::errc() || end != last || n < lo || n > hi) {
    throw UsageError(std::string(flag) + " takes a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi) + ", not \"" + std::string(text) + "\"");
  }
  return n;
}

const std::vector<OptionSpec>& OptionTable() {
  static const std::vector<OptionSpec> kOptions = {
      {"--games", "N", "games to play (1 to 1000000000; default 100)",
       [](Options& o, std::string_view v) {
         o.games = ParseNumber<long long>("--games", v, 1, 1'000'000'000);
       },
       true},
      {"--seed", "S", "seed of the run, 0 to 18446744073709551615 (default 1)",
       [](Options& o, std::string_view v) {
         o.seed = ParseNumber<uint64_t>("--seed", v, 0, std::numeric_limits<uint64_t>::max());
       },
       true},
      {"--map", "short|normal|long", "map length: 80, 120 or 160 cells (default normal)",
       [](Options& o, std::string_view v) {
         static const std::pair<const char*, int> kMaps[] = {
             {"short", 2}, {"normal", 3}, {"long", 4}};
         for (const auto& [name, scale] : kMaps) {
           if (v == name) {
             o.mapName = name;
             o.mapScale = scale;
             return;
           }
         }
         throw UsageError("--map takes short, normal or long, not \"" + std::string(v) + "\"");
       }},
      {"--player0", "com|strong|random",
       "player 0 played by the computer (ふつう), the stronger computer (つよい), or a person "
       "choosing at random (default com)",
       [](Options& o, std::string_view v) {
         if (v != "com" && v != "strong" && v != "random") {
           throw UsageError("--player0 takes com, strong or random, not \"" + std::string(v) +
                            "\"");
         }
         o.player0Random = v == "random";
         o.strong[0] = v == "strong";
       },
       true},
      {"--player1", "com|strong",
       "player 1 played by the computer (ふつう) or the stronger computer (つよい) (default com)",
       [](Options& o, std::string_view v) {
         if (v != "com" && v != "strong") {
           throw UsageError("--player1 takes com or strong, not \"" + std::string(v) + "\"");
         }
         o.strong[1] = v == "strong";
       },
       true},
      {"--max-turns", "T",
       "turns after which a game counts as unfinished (1 to 32767; default 2000)",
       [](Options& o, std::string_view v) {
         // The turn counter is a 16-bit number.
         o.maxTurns = ParseNumber<int>("--max-turns", v, 1, 32767);
       }},
      {"--tutorial", nullptr, "the guide lines on, as with the set-up screen's check box",
       [](Options& o, std::string_view) { o.tutorial = true; }},
      {"--trace", nullptr, "print every message and sound instead of the report",
       [](Options& o, std::string_view) { o.trace = true; }},
      {"--check", nullptr, "check the game's invariants after every turn and battle action",
       [](Options& o, std::string_view) { o.check = true; }},
      {"--draws", "FILE", "replay one game from the random draws in FILE (player 0 the computer)",
       [](Options& o, std::string_view v) { o.drawsFile = std::string(v); }},
  };
  return kOptions;
}

std::string UsageText() {
  std::ostringstream out;
  out << "usage: perna-sim [option...]\n"
      << "Plays whole games of ペルナ スゴロク without a window and prints a JSON report.\n\n";
  const auto line = [&out](const std::string& left, const char* help) {
    out << "  " << left;
    if (left.size() < 26)
      out << std::string(26 - left.size(), ' ');
    else
      out << "\n" << std::string(28, ' ');
    out << help << "\n";
  };
  for (const OptionSpec& spec : OptionTable()) {
    line(std::string(spec.name) + (spec.value ? std::string(" ") + spec.value : ""), spec.help);
  }
  line("--version", "print the version and exit");
  line("--help", "print this help and exit");
  out << "\n--draws cannot be combined with --games, --seed, --player0 or --player1.\n"
      << "Exit status: 0 done, 1 a game failed, 2 a mistake on the command line.\n";
  return out.str();
}

Options Parse(int argc, char** argv) {
  Options o;
  std::vector<std::string> replaced;  // options given that --draws would override
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help") {
      std::cout << UsageText();
      std::exit(0);
    }
    if (a == "--version") {
      std::cout << "perna-sim " << kVersion << "\n";
      std::exit(0);
    }
    const auto& table = OptionTable();
    const auto spec =
        std::find_if(table.begin(), table.end(), [&](const OptionSpec& s) { return a == s.name; });
    if (spec == table.end()) throw UsageError("unknown argument \"" + std::string(a) + "\"");
    std::string_view value;
    if (spec->value) {
      if (i + 1 >= argc) throw UsageError(std::string(a) + " needs a value");
      value = argv[++i];
    }
    spec->set(o, value);
    if (spec->replacedByDraws) replaced.emplace_back(a);
  }
  if (!o.drawsFile.empty() && !replaced.empty()) {
    throw UsageError(
        "--draws replays one game with the computer as player 0, so it cannot be "
        "combined with " +
        replaced.front());
  }
  if (!o.drawsFile.empty()) {
    o.games = 1;
    o.player0Random = false;
    o.strong = {};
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
  std::vector<double> decisionMs;  // the stronger computer's decisions
};

// {"mean": m, "p99": p, "max": x} of the decision times, in ms.
std::string DecisionJson(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = v.empty() ? 0.0 : sum / double(v.size());
  // Nearest rank.
  const double p99 =
      v.empty() ? 0.0 : v[static_cast<size_t>(std::ceil(0.99 * double(v.size()))) - 1];
  const double max = v.empty() ? 0.0 : v.back();
  char out[128];
  std::snprintf(out, sizeof out, "{\"mean\": %.3f, \"p99\": %.3f, \"max\": %.3f}", mean, p99, max);
  return out;
}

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
  Options o;
  try {
    o = Parse(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "perna-sim: " << e.what() << "\n\n" << UsageText();
    return 2;
  }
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
    // Its continuations have their own seeds, apart from the game's draws.
    std::array<std::unique_ptr<StrongMind>, 2> minds;
    for (int p = 0; p < 2; ++p) {
      if (!o.strong[p]) continue;
      minds[p] = std::make_unique<StrongMind>(
          GameSeed(o.seed ^ (0x57A0ULL + p), static_cast<uint64_t>(i)));
      g.minds[p] = minds[p].get();
    }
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
    for (const auto& m : minds) {
      if (m)
        t.decisionMs.insert(t.decisionMs.end(), m->decisionMs().begin(), m->decisionMs().end());
    }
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
            << (o.strong[0] || o.strong[1]
                    ? " \"strong_decision_ms\": " + DecisionJson(t.decisionMs) + ",\n"
                    : std::string())
            << " \"elapsed_ms\": " << ms << "}\n";
  return 0;
}
