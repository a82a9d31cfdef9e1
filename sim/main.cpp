// SPDX-License-Identifier: GPL-3.0-or-later
// perna-sim: plays whole games without a window and reports what happened.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mind/lookahead.h"
#include "perna_version.h"
#include "sim/net_peer.h"
#include "sim/replay.h"
#include "sim/sim.h"
#include "state/invariants.h"
#include "state/text.h"

namespace {

using namespace perna;
using Json = nlohmann::ordered_json;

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
  bool fast = false;
  bool clock = false;  // keep the game clock, and report it
  std::string drawsFile;
  std::string recordFile;
  std::string replayFile;
  std::string positionsFile;
  int jobs = 0;  // 0: every core
  // A network game: this side hosts (player 0) or joins (player 1).
  bool hosting = false;
  bool joining = false;
  net::HostPort address;
  std::string code;
  // The language of the traces and of what is said to a person; the games
  // and their records are the same in every one.
  Language language = Language::Japanese;
  std::string catalogueError;  // why --lang's catalogue could not be loaded
};

// Options that --draws and --replay decide themselves.
enum FixedBy : int { kByDraws = 1, kByReplay = 2, kByJoin = 4, kByNet = 8 };

// One command-line option. A new option is one more row of kOptions below;
// CommandLine gives every row to CLI11, which reads the line and makes the
// usage text from them.
struct OptionRow {
  // Matched whole against the argument, so "--seed=5" is not found and the value has to be the
  // next argument.
  const char* name;
  const char* value;  // the value's name in the usage, or nullptr for a switch
  const char* help;
  // Stores the value in Options, or throws UsageError if it does not fit. A switch gets an empty
  // view.
  std::function<void(Options&, std::string_view)> set;
  int fixedBy = 0;  // FixedBy bits: these options decide this one
};

// A mistake on the command line: exit 2 with the usage. Thrown by a row
// while CLI11 reads the line, it leaves App::parse as it is.
struct UsageError : CLI::ParseError {
  explicit UsageError(const std::string& what) : CLI::ParseError(what, 2) {}
};

// `text` as a whole decimal number in [lo, hi], or a UsageError naming `flag`.
template <typename T>
T ParseNumber(std::string_view flag, std::string_view text, T lo, T hi) {
  T n{};
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, n);
  // The end has to be the end of the text, or "12x" would pass as 12.
  if (text.empty() || ec != std::errc() || end != last || n < lo || n > hi) {
    throw UsageError(std::string(flag) + " takes a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi) + ", not \"" + std::string(text) + "\"");
  }
  return n;
}

// --host's [ADDRESS:]PORT (port 0: any free one; no address: every one) or
// --join's ADDRESS[:PORT].
net::HostPort NetAddress(std::string_view flag, std::string_view text, bool hosting) {
  std::optional<net::HostPort> a;
  if (hosting && !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
    a = net::HostPort{"", ParseNumber<uint16_t>(flag, text, 0, 65535)};
  } else {
    a = net::SplitHostPort(text, hosting ? 0 : net::kDefaultPort);
  }
  if (!a || (!hosting && a->port == 0)) {
    throw UsageError(std::string(flag) + " takes " +
                     (hosting ? "[ADDRESS:]PORT" : "ADDRESS[:PORT]") + ", not \"" +
                     std::string(text) + "\"");
  }
  return *a;
}

// The folder this program is in, where its catalogues are.
std::string ProgramDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

// --lang: from here on texts are in `language` (a --help after it too). A
// catalogue that cannot be loaded is noted, for main to refuse the run.
void ChooseLanguage(Options& o, Language language) {
  o.language = language;
  o.catalogueError.clear();
  if (language != Language::Japanese) {
    text::LoadCataloguesFor(ProgramDir(), &o.catalogueError);
    while (!o.catalogueError.empty() && o.catalogueError.back() == '\n') o.catalogueError.pop_back();
    if (!o.catalogueError.empty()) language = Language::Japanese;
  }
  text::SetLanguage(language);
}

const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> kOptions = {
      {"--games", "N", "games to play (1 to 1000000000; default 100)",
       [](Options& o, std::string_view v) {
         o.games = ParseNumber<long long>("--games", v, 1, 1'000'000'000);
       },
       kByDraws | kByReplay},
      {"--seed", "S", "seed of the run, 0 to 18446744073709551615 (default 1)",
       [](Options& o, std::string_view v) {
         o.seed = ParseNumber<uint64_t>("--seed", v, 0, std::numeric_limits<uint64_t>::max());
       },
       kByDraws | kByReplay | kByJoin},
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
       },
       kByReplay | kByJoin},
      {"--player0", "com|strong|random",
       N_("player 0 played by the computer (ふつう), the stronger computer (つよい), or a person "
          "choosing at random (default com)"),
       [](Options& o, std::string_view v) {
         if (v != "com" && v != "strong" && v != "random") {
           throw UsageError("--player0 takes com, strong or random, not \"" + std::string(v) +
                            "\"");
         }
         o.player0Random = v == "random";
         o.strong[0] = v == "strong";
       },
       kByDraws | kByReplay | kByJoin},
      {"--player1", "com|strong",
       N_("player 1 played by the computer (ふつう) or the stronger computer (つよい) (default "
          "com)"),
       [](Options& o, std::string_view v) {
         if (v != "com" && v != "strong") {
           throw UsageError("--player1 takes com or strong, not \"" + std::string(v) + "\"");
         }
         o.strong[1] = v == "strong";
       },
       kByDraws | kByReplay},
      {"--max-turns", "T",
       "turns after which a game counts as unfinished (1 to 32767; default 2000)",
       [](Options& o, std::string_view v) {
         // The turn counter is a 16-bit number.
         o.maxTurns = ParseNumber<int>("--max-turns", v, 1, 32767);
       }},
      {"--tutorial", nullptr, "the guide lines on, as with the set-up screen's check box",
       [](Options& o, std::string_view) { o.tutorial = true; }, kByReplay | kByJoin},
      {"--trace", nullptr, "print every message and sound instead of the report",
       [](Options& o, std::string_view) { o.trace = true; }},
      {"--lang", "ja|en",
       "the language of the messages --trace prints: ja (default) or en, from the catalogue "
       "beside the program; the games are the same in both",
       [](Options& o, std::string_view v) {
         Language language = Language::Japanese;
         if (!text::ParseLanguage(v, &language)) {
           throw UsageError("--lang takes ja or en, not \"" + std::string(v) + "\"");
         }
         ChooseLanguage(o, language);
       }},
      {"--fast", nullptr,
       "fast computer turns, as the settings box's option: the same games in less game time",
       [](Options& o, std::string_view) { o.fast = true; }},
      {"--clock", nullptr,
       "keep the game clock: every message, sound and pause takes its time, as in the window, "
       "and the report gives the game time (game_clock_s); the same games, played slower",
       [](Options& o, std::string_view) { o.clock = true; }},
      {"--check", nullptr, "check the game's invariants after every turn and battle action",
       [](Options& o, std::string_view) { o.check = true; }},
      {"--draws", "FILE", "replay one game from the random draws in FILE (player 0 the computer)",
       [](Options& o, std::string_view v) { o.drawsFile = std::string(v); }, kByReplay | kByNet},
      {"--record", "FILE", "write the game record of the one game played (needs --games 1)",
       [](Options& o, std::string_view v) { o.recordFile = std::string(v); }, kByDraws | kByReplay},
      {"--replay", "FILE", "replay the game record in FILE, from this program or the window",
       [](Options& o, std::string_view v) { o.replayFile = std::string(v); }},
      {"--positions", "FILE",
       "write every game turn's position features and the game's winner to FILE, for "
       "fitting the stronger computer's evaluation (perna_fit_evaluation)",
       [](Options& o, std::string_view v) { o.positionsFile = std::string(v); }, kByNet},
      {"--jobs", "N", "games played at once, 1 to 256 (default: one per core)",
       [](Options& o, std::string_view v) { o.jobs = ParseNumber<int>("--jobs", v, 1, 256); },
       kByNet},
      {"--host", "[ADDRESS:]PORT",
       "host the games on the network and play player 0; a joiner plays player 1 (needs "
       "--code)",
       [](Options& o, std::string_view v) {
         o.hosting = true;
         o.address = NetAddress("--host", v, true);
       },
       kByDraws},
      {"--join", "ADDRESS[:PORT]",
       "join the games hosted at ADDRESS (port 24877 by default) and play player 1 (needs "
       "--code)",
       [](Options& o, std::string_view v) {
         o.joining = true;
         o.address = NetAddress("--join", v, false);
       },
       kByReplay | kByDraws},
      {"--code", "CODE", "the join code: six of ABCDEFGHJKMNPQRSTUVWXYZ23456789",
       [](Options& o, std::string_view v) {
         if (!net::IsJoinCode(v)) {
           throw UsageError("--code takes six of ABCDEFGHJKMNPQRSTUVWXYZ23456789, not \"" +
                            std::string(v) + "\"");
         }
         o.code = std::string(v);
       },
       kByDraws},
  };
  return kOptions;
}

// The usage as it has always looked: each option with its value's name, its
// help from column 28 (under a long name, on a line of its own), then the
// footer.
class UsageLayout : public CLI::FormatterBase {
 public:
  std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
    std::ostringstream out;
    // The texts with Japanese in them are msgids, shown in the language of
    // a --lang before --help.
    out << "usage: " << app->get_name() << " [option...]\n"
        << text::Translate(app->get_description().c_str()) << "\n\n";
    for (const CLI::Option* option : app->get_options()) {
      std::string left = option->get_name();
      if (!option->get_type_name().empty()) left += " " + option->get_type_name();
      out << "  " << left;
      if (left.size() < 26)
        out << std::string(26 - left.size(), ' ');
      else
        out << "\n" << std::string(28, ' ');
      out << text::Translate(option->get_description().c_str()) << "\n";
    }
    out << "\n" << app->get_footer();
    return out.str();
  }
};

// perna-sim's command line, read by CLI11 from the rows of OptionTable().
// Each row checks its value the moment CLI11 meets it, so the first mistake
// written is the one named, and --help or --version answers at once.
class CommandLine {
 public:
  CommandLine() {
    app_.set_help_flag();  // CLI11's own -h,--help: ours answers at once
    app_.allow_extras();   // named by RefuseUnknown, in the order written
    app_.formatter(std::make_shared<UsageLayout>());
    app_.footer(
        "--draws cannot be combined with --games, --seed, --player0, --player1 or --record;\n"
        "--replay with none of --games, --seed, --map, --player0, --player1, --tutorial, "
        "--draws,\n"
        "--record.\n"
        "--host and --join play one game at a time with the other side, each game on a new\n"
        "link; both sides give the same --games. --join takes no --seed, --map, --player0 or\n"
        "--tutorial (the host sets the games up). --host with --replay hosts the game of the\n"
        "record again: both sides play it to where it stopped and go on (--record then\n"
        "writes the whole game anew).\n"
        "Exit status: 0 done, 1 a game failed or a record does not fit its game,\n"
        "2 a mistake on the command line.\n");
    for (const OptionRow& row : OptionTable()) {
      CLI::Option* option = nullptr;
      if (row.value) {
        option = app_.add_option_function<std::string>(
            row.name, [this, &row](const std::string& v) { Take(row, v); }, row.help);
        option->type_name(row.value);
      } else {
        option = app_.add_flag_callback(
            row.name, [this, &row] { Take(row, {}); }, row.help);
      }
      option->trigger_on_parse();
    }
    const auto version = [this] {
      RefuseUnknown();
      throw CLI::CallForVersion(std::string("perna-sim ") + kVersion, 0);
    };
    const auto help = [this] {
      RefuseUnknown();
      throw CLI::CallForHelp();
    };
    app_.add_flag_callback("--version", version, "print the version and exit")->trigger_on_parse();
    app_.add_flag_callback("--help", help, "print this help and exit")->trigger_on_parse();
  }

  // The options of the line; a mistake throws UsageError (or CLI11's own
  // ParseError), --help and --version throw CLI::Success.
  Options Parse(int argc, char** argv) {
    try {
      app_.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch&) {
      // Only the option that ends the line can lack its value.
      throw UsageError(std::string(argv[argc - 1]) + " needs a value");
    }
    RefuseUnknown();
    Options& o = o_;
    for (const auto& [name, fixedBy] : given_) {
      // A game hosted again from its record is recorded anew as it goes on.
      if (o.hosting && name == "--record") continue;
      if (!o.replayFile.empty() && (fixedBy & kByReplay)) {
        throw UsageError(
            "--replay plays the one game its record describes, so it cannot be "
            "combined with " +
            name);
      }
      if (!o.drawsFile.empty() && (fixedBy & kByDraws)) {
        throw UsageError(
            "--draws replays one game with the computer as player 0, so it cannot be "
            "combined with " +
            name);
      }
    }
    if (o.hosting && o.joining) throw UsageError("--host and --join cannot be combined");
    const bool net = o.hosting || o.joining;
    if (net && o.code.empty()) {
      throw UsageError(std::string(o.hosting ? "--host" : "--join") + " needs --code");
    }
    if (!net && !o.code.empty()) throw UsageError("--code goes with --host or --join");
    for (const auto& [name, fixedBy] : given_) {
      if (net && (fixedBy & kByNet)) {
        throw UsageError(
            "a network game is played one at a time, so --host and --join cannot "
            "be combined with " +
            name);
      }
      if (o.joining && (fixedBy & kByJoin)) {
        throw UsageError("--join plays the games the host sets up, so it cannot be combined with " +
                         name);
      }
      if (o.hosting && name == "--player1") {
        throw UsageError(
            "--host plays player 0 and the joiner player 1, so it cannot be combined "
            "with --player1");
      }
    }
    if (!o.drawsFile.empty() || !o.replayFile.empty()) {
      o.games = 1;
      o.player0Random = false;
      o.strong = {};
    }
    if (!o.recordFile.empty() && o.games != 1) {
      throw UsageError("--record writes the record of one game, so it needs --games 1");
    }
    if (net) o.jobs = 1;
    if (o.jobs == 0) o.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return o;
  }

  // The exit status of a ParseError from Parse: --help and --version print
  // on standard output and end the run well; a mistake is said with the usage.
  int Exit(const CLI::ParseError& e) const {
    if (e.get_exit_code() == 0) return app_.exit(e);
    std::cerr << "perna-sim: " << e.what() << "\n\n" << app_.help();
    return 2;
  }

 private:
  // CLI11 sets aside what it does not know and reads on; the first such
  // argument is the mistake to name if it comes before another.
  void RefuseUnknown() const {
    if (!app_.remaining().empty()) {
      throw UsageError("unknown argument \"" + app_.remaining().front() + "\"");
    }
  }

  void Take(const OptionRow& row, std::string_view value) {
    RefuseUnknown();
    // An empty file name would read as no option at all.
    if (row.value && value.empty() && std::string_view(row.value) == "FILE") {
      throw UsageError(std::string(row.name) + " needs a file name, not an empty one");
    }
    row.set(o_, value);
    given_.emplace_back(row.name, row.fixedBy);
  }

  CLI::App app_{
      N_("Plays whole games of ペルナ スゴロク without a window and prints a JSON report."),
      "perna-sim"};
  Options o_;
  std::vector<std::pair<std::string, int>> given_;  // options given, with their FixedBy bits
};

struct Totals {
  long long wins[2] = {0, 0};
  long long draws = 0;
  long long unfinished = 0;
  long long turnsSum = 0;
  long long turnsMax = 0;
  long long clockSumMs = 0;  // game time on the host's virtual clock
  long long clockMaxMs = 0;
  long long cells[2][5] = {};  // ordinary, entry: item, enemy, statup, statdown, empty
  Counters c;
  std::vector<double> decisionMs;  // the stronger computer's decisions
};

// {"mean": m, "p99": p, "max": x} of the decision times, in ms.
Json DecisionJson(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  const double mean = v.empty() ? 0.0 : sum / double(v.size());
  // Nearest rank.
  const double p99 =
      v.empty() ? 0.0 : v[static_cast<size_t>(std::ceil(0.99 * double(v.size()))) - 1];
  const double max = v.empty() ? 0.0 : v.back();
  return {{"mean", mean}, {"p99", p99}, {"max", max}};
}

// Tallies the kinds of cell on a freshly set-up board. For scale 3 the loop covers cells 1 to 119,
// leaves out 58, 88, 118 and 119, and counts 30, 60 and 90 in the entry row, which makes 3 entry
// and 112 ordinary cells.
void CountBoard(const GameState& s, Totals& t) {
  const int m = s.mapScale;
  const int n = 40 * m;
  for (int i = 1; i < n; ++i) {
    if (i == 20 * m - 2 || i == 30 * m - 2 || i == 40 * m - 2 || i == n - 1) continue;
    const int row = (i == 10 * m || i == 20 * m || i == 30 * m) ? 1 : 0;
    // Kinds without a case of their own are counted as empty.
    int col = 4;
    switch (s.CellAt(i)) {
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

// Adds field by field, so a counter new to Counters needs a line here, or the report will show 0
// for it.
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

Json CellsJson(const long long (&c)[5]) {
  return {{"item", c[0]}, {"enemy", c[1]}, {"statup", c[2]}, {"statdown", c[3]}, {"empty", c[4]}};
}

// The decision times are joined as they are, not summed up, because the 99th percentile needs the
// single values of all games.
void Merge(Totals& a, const Totals& b) {
  for (int p = 0; p < 2; ++p) a.wins[p] += b.wins[p];
  a.draws += b.draws;
  a.unfinished += b.unfinished;
  a.turnsSum += b.turnsSum;
  a.turnsMax = std::max(a.turnsMax, b.turnsMax);
  a.clockSumMs += b.clockSumMs;
  a.clockMaxMs = std::max(a.clockMaxMs, b.clockMaxMs);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) a.cells[r][c] += b.cells[r][c];
  Add(a.c, b.c);
  a.decisionMs.insert(a.decisionMs.end(), b.decisionMs.begin(), b.decisionMs.end());
}

// Any scale other than 2 and 4 is called normal.
const char* MapName(int scale) { return scale == 2 ? "short" : scale == 4 ? "long" : "normal"; }

// One game's share of the report, its trace, and how it ended.
struct GameResult {
  Totals t;
  // Kept in memory instead of printed at once, so that games running side by side do not mix their
  // lines.
  std::string trace;
  std::string error;      // a failure: the run stops with exit 1
  std::string note;       // said on standard error, the run goes on
  std::string positions;  // --positions: this game's lines
};

// What one run plays, shared read-only by every worker.
struct Run {
  // A reference to main's Options, so what LoadRunFiles changes there is seen through the Run as
  // well.
  const Options& o;
  // Points into the record main holds, which has to outlive the run; null without --replay.
  const GameRecord* replay = nullptr;  // --replay
  std::vector<double> draws;           // --draws
  // Written by PlayAll after the workers have been joined, never by a worker, so it needs no lock.
  std::ofstream* positions = nullptr;  // --positions
};

// How a game ended, into the totals.
void CountEnd(const GameState& s, long long clockMs, bool finished, Totals& t) {
  // A game that was cut off has no winner, so its positions are not compared.
  if (!finished) {
    // Two players on the same cell at the end of a finished game are a draw; otherwise the win
    // goes to player 0 if that player stands on the goal, and to player 1 if not.
    ++t.unfinished;
  } else if (s.players[0].position == s.players[1].position) {
    ++t.draws;
  } else {
    ++t.wins[s.CellAt(s.players[0].position) == CellGoal ? 0 : 1];
  }
  // The counter names the turn in progress. A game cut off by the default limit stops with the
  // counter at 2001 and counts as 2000 turns.
  const long long turns = s.turnNumber - 1;
  t.turnsSum += turns;
  if (turns > t.turnsMax) t.turnsMax = turns;
  t.clockSumMs += clockMs;
  t.clockMaxMs = std::max(t.clockMaxMs, clockMs);
}

// The game as the record began it, or a new one (its record written when
// --record asks for it).
void SetUpGame(const Run& run, uint64_t seed, Game& g, RecordWriter& writer) {
  const Options& o = run.o;
  if (run.replay) {
    StartFromRecord(g, *run.replay);
    return;
  }
  const NewGameSetup setup{true, !o.player0Random, true, o.mapScale, o.tutorial};
  g.SetUpNewGame(setup);
  if (o.recordFile.empty()) return;
  GameRecord header = NewGameRecord(seed, setup, g.s);
  header.strong = o.strong;
  if (o.strong[0] || o.strong[1]) header.strongThinking = kStrongThinking;
  if (!writer.Open(o.recordFile, header)) {
    throw std::runtime_error("cannot write the record " + o.recordFile);
  }
  g.onInput = [&writer](const Input& in) { writer.Add(in); };
  g.onTurnEnded = [&writer](int turn, uint32_t digest) { writer.AddTurn(turn, digest); };
}

// --trace writes game i's messages and sounds to `trace`; --check runs the
// invariant checker at every checkpoint.
void Watch(const Options& o, long long i, HeadlessHost& host, std::ostringstream& trace,
           InvariantChecker& checker, Game& g) {
  if (o.trace) {
    trace << "# game " << i << "\n";
    host.onMessage = [&trace](std::string_view m) { trace << m << "\n"; };
    host.onSound = [&trace](std::string_view n) { trace << "sound: " << n << "\n"; };
  }
  if (o.check) {
    // Throwing from the callback stops the game on the spot; PlayOne catches it and reports the
    // game as failed, with its number and turn.
    g.onCheckpoint = [&checker, &g](const char* where) {
      const std::string broken = checker.Check(g.s, where);
      if (!broken.empty())
        throw std::runtime_error("invariant broken after a " + std::string(where) + ": " + broken);
    };
  }
}

// --positions: player 0's features at the end of every game turn that is
// not the last, to be written with the game's winner once it is known.
void CollectPositions(Game& g, std::vector<std::array<double, kFeatureCount>>& out) {
  // The earlier callback is copied and called first, so --check and --positions work together.
  // Watch assigns onCheckpoint outright, so this has to be called after it.
  std::function<void(const char*)> before = g.onCheckpoint;
  g.onCheckpoint = [before, &out, &g](const char* where) {
    if (before) before(where);
    const GameState& s = g.s;
    // Checkpoints other than the end of a turn are passed over, and so is a turn that has put a
    // player on the goal.
    if (std::string_view(where) != "turn" || s.CellAt(s.players[0].position) == CellGoal ||
        s.CellAt(s.players[1].position) == CellGoal) {
      return;
    }
    out.push_back(PositionFeatures(s, 0));
  };
}

// The lines of --positions for finished game `game`: its number, player 0's
// result (1 a win, 0 a loss, 0.5 a tie), then the features.
std::string PositionLines(long long game, const GameState& s,
                          const std::vector<std::array<double, kFeatureCount>>& features) {
  // Meant for finished games: with neither player on the goal the result would read as a loss for
  // player 0. All lines of one game carry the same result.
  const bool first = s.CellAt(s.players[0].position) == CellGoal;
  const bool second = s.CellAt(s.players[1].position) == CellGoal;
  const char* result = first && second ? "0.5" : (first ? "1" : "0");
  std::ostringstream out;
  for (const auto& f : features) {
    out << game << ' ' << result;
    for (double x : f) out << ' ' << x;
    out << '\n';
  }
  return out.str();
}

// Plays a set-up game to its end or to --max-turns; returns whether it ended.
bool PlayThrough(const Options& o, HeadlessHost& host, const ReplayPolicy* replayer,
                 const GameState& s) {
  const bool finished = host.PlayGame(o.maxTurns);
  // A quit stops the game midway, when timers may still run and record lines may be left, so
  // neither of the checks below applies to it.
  if (host.quit()) return false;
  if (o.check && finished && host.AnyTimerRunning()) {
    throw std::runtime_error("a timer is still running after the game ended");
  }
  // A record with lines left over did not describe this game to its end, whether the game finished
  // early or ran into the turn limit.
  if (replayer && !replayer->finished()) {
    throw RecordMismatch(replayer->NextLine() + ": the game " +
                         (finished ? "ended" : "passed --max-turns") + " at turn " +
                         std::to_string(s.turnNumber) + " before this line");
  }
  return finished;
}

GameResult PlayOne(const Run& run, long long i) {
  const Options& o = run.o;
  GameResult out;
  const uint64_t seed = run.replay ? run.replay->seed : GameSeed(o.seed, static_cast<uint64_t>(i));
  Mt19937Rng mt(seed);
  ReplayRng drawsRng(run.draws);
  Rng& rng = o.drawsFile.empty() ? static_cast<Rng&>(mt) : static_cast<Rng&>(drawsRng);
  GameState s;
  InitFixedTables(s);
  HeadlessHost host(s);
  // Nothing but the game and its trace are wanted unless the clock is: what
  // only shows then takes no time (not while a person's policy plays).
  host.SetTimeless(!o.clock);
  Game g(s, host, rng);
  g.fastComputerTurns = o.fast;
  host.Attach(&g);
  RandomPolicy person(GameSeed(o.seed ^ 0x5EEDULL, static_cast<uint64_t>(i)));
  std::unique_ptr<ReplayPolicy> replayer;
  if (run.replay) {
    replayer = std::make_unique<ReplayPolicy>(*run.replay, g);
    host.SetPolicy(replayer.get());
  } else if (o.player0Random) {
    host.SetPolicy(&person);
  }
  // The stronger computer for the players given it (--player0/--player1 or
  // the record); its continuations have their own seeds, apart from the
  // game's draws.
  const std::array<std::unique_ptr<StrongMind>, 2> minds =
      AttachStrongMinds(g, run.replay ? run.replay->strong : o.strong,
                        run.replay ? run.replay->strongThinking : kStrongThinking, seed);
  std::ostringstream trace;
  InvariantChecker checker;
  Watch(o, i, host, trace, checker, g);
  std::vector<std::array<double, kFeatureCount>> positions;
  if (run.positions) CollectPositions(g, positions);
  RecordWriter writer;
  Totals& t = out.t;
  try {
    SetUpGame(run, seed, g, writer);
    CountBoard(s, t);
    const bool finished = PlayThrough(o, host, replayer.get(), s);
    CountEnd(s, host.now(), finished, t);
    if (host.quit()) {
      out.note =
          Text(F("the game was quit (\"終了\") at turn %d: replayed to that point", s.turnNumber))
              .shown();
    }
    if (finished && run.positions) out.positions = PositionLines(i, s, positions);
  } catch (const RecordEnded& e) {
    CountEnd(s, host.now(), false, t);
    out.note = "the record ends at turn " + std::to_string(s.turnNumber) +
               ", where the game waits for " + e.where + ": replayed to that point";
  } catch (const DrawsExhausted& e) {
    out.error = std::string(e.what()) + " (the draws file ended before the game did)";
  } catch (const RecordMismatch& e) {
    out.error = o.replayFile + " " + e.what();
  } catch (const std::exception& e) {
    out.error = "game " + std::to_string(i) + " (seed " + std::to_string(o.seed) + ", turn " +
                std::to_string(s.turnNumber) + "): " + e.what();
  }
  if (out.error.empty() && !o.recordFile.empty() && !writer.Close()) {
    out.error = "cannot write the record " + o.recordFile + " whole (is the disk full?)";
  }
  if (out.error.empty()) {
    Add(t.c, g.counters);
    for (const auto& m : minds) {
      if (m)
        t.decisionMs.insert(t.decisionMs.end(), m->decisionMs().begin(), m->decisionMs().end());
    }
  }
  out.trace = trace.str();
  return out;
}

// Game i of a network run, on a link of its own (the host listens again on
// the same port for each game). The joiner takes the game the host sets up.
GameResult PlayNetOne(Options& o, long long i, const GameRecord* again) {
  GameResult out;
  NetPeerOptions no;
  no.hosting = o.hosting;
  no.address = o.address.host;
  no.port = o.address.port;
  no.code = o.code;
  no.welcome.seed = GameSeed(o.seed, static_cast<uint64_t>(i));
  no.welcome.mapScale = o.mapScale;
  no.welcome.tutorial = o.tutorial;
  if (again) {
    // Hosted again from a record: its game, the host playing player 0.
    std::string why;
    const std::optional<net::Welcome> w = net::WelcomeFor(*again, 0, why);
    if (!w) {
      out.error = o.replayFile + ": " + why;
      return out;
    }
    no.welcome = *w;
  }
  no.onListening = [&o, i](uint16_t port) {
    // Port 0 took a free one: every later game listens there too.
    o.address.port = port;
    if (i == 0) std::cerr << "perna-sim: hosting on port " << port << ", code " << o.code << "\n";
  };
  GameState s;
  InitFixedTables(s);
  HeadlessHost host(s);
  Totals& t = out.t;
  try {
    NetPeerLink link(no);
    const net::Welcome w = link.Open();
    if (o.joining && i == 0) {
      // The report names the host's map, and the seed of the first game.
      o.mapScale = w.mapScale;
      o.mapName = MapName(w.mapScale);
      o.seed = w.seed;
    }
    Mt19937Rng rng(w.seed);
    Game g(s, host, rng);
    host.Attach(&g);
    const GameRecord beginning = net::Beginning(w);
    StartFromRecord(g, beginning);
    RecordWriter writer;
    if (!o.recordFile.empty()) {
      if (!writer.Open(o.recordFile, beginning)) {
        throw std::runtime_error("cannot write the record " + o.recordFile);
      }
      g.onInput = [&writer](const Input& in) { writer.Add(in); };
      g.onTurnEnded = [&writer](int turn, uint32_t digest) { writer.AddTurn(turn, digest); };
    }
    if (again) {
      // The game played again must be the one its record holds.
      g.onTurnEnded = [again, before = g.onTurnEnded, n = size_t{0}](int turn,
                                                                     uint32_t digest) mutable {
        if (before) before(turn, digest);
        if (n < again->turns.size()) {
          const TurnCheck& c = again->turns[n++];
          if (c.turn != turn || c.digest != digest) {
            throw NetStopped("line " + std::to_string(c.line) +
                             ": the record does not fit its game (another digest)");
          }
        }
      };
    }
    const int seat = o.hosting ? w.hostSeat : 1 - w.hostSeat;
    const PeerMind mind = o.strong[seat]                 ? PeerMind::Strong
                          : seat == 0 && o.player0Random ? PeerMind::Random
                                                         : PeerMind::Usual;
    NetPeer peer(g, link, seat, mind, GameSeed(w.seed ^ (0x5EEDULL + seat), 0),
                 again ? again->inputs : std::vector<Input>{});
    host.SetPolicy(&peer);
    std::ostringstream trace;
    InvariantChecker checker;
    Watch(o, i, host, trace, checker, g);
    CountBoard(s, t);
    try {
      const bool finished = host.PlayGame(o.maxTurns);
      CountEnd(s, host.now(), finished, t);
      peer.Finish(finished);
    } catch (...) {
      out.trace = trace.str();
      throw;
    }
    out.trace = trace.str();
    if (!o.recordFile.empty() && !writer.Close()) {
      out.error = "cannot write the record " + o.recordFile + " whole (is the disk full?)";
    }
    if (out.error.empty()) Add(t.c, g.counters);
  } catch (const std::exception& e) {
    out.error = "network game " + std::to_string(i) + " (turn " + std::to_string(s.turnNumber) +
                "): " + e.what();
  }
  return out;
}

// A network run: one game after another, each with the other side. The
// joiner's options take the host's map and first seed, for the report.
bool PlayNetRun(Options& o, const GameRecord* again, Totals& t) {
  for (long long i = 0; i < o.games; ++i) {
    const GameResult r = PlayNetOne(o, i, again);
    std::cout << r.trace;
    if (!r.error.empty()) {
      std::cout.flush();
      std::cerr << "perna-sim: " << r.error << "\n";
      return false;
    }
    Merge(t, r.t);
  }
  return true;
}

// Reads --draws and --replay into the run; the record's map and seed become
// the run's. Returns false, having said why, when a file cannot be used.
bool LoadRunFiles(Options& o, Run& run, std::optional<GameRecord>& record) {
  try {
    if (!o.drawsFile.empty()) run.draws = ReplayRng::ReadDraws(o.drawsFile);
    if (!o.replayFile.empty()) {
      std::string error;
      record = ReadRecordFile(o.replayFile, error);
      if (!record) throw std::runtime_error(error);
      run.replay = &*record;
      // A record without a set-up must hold a saved game to resume, and the map length is then
      // read out of that save.
      o.mapScale =
          record->setup ? record->setup->mapScale : DecodeSaveRecord(*record->resumed).mapScale;
      o.mapName = MapName(o.mapScale);
      o.seed = record->seed;
    }
  } catch (const std::exception& e) {
    std::cerr << "perna-sim: " << e.what() << "\n";
    return false;
  }
  return true;
}

// Plays every game of the run into t, printing the traces; returns false
// once a game fails. Games are played in blocks, each block spread over the
// workers; results are merged in the order of the games, so the report and
// the trace are the same whatever the number of workers.
bool PlayAll(const Run& run, Totals& t) {
  const Options& o = run.o;
  // At least 64 games, or 16 for each worker: 2 jobs give blocks of 64 and 8 jobs give 128. Only
  // one block's results are held at a time, which bounds the memory of a long run.
  const long long block = std::max<long long>(64, 16LL * o.jobs);
  std::vector<GameResult> results;
  for (long long first = 0; first < o.games; first += block) {
    // The last block may be shorter: 100 games in blocks of 64 are played as 64 and 36.
    const long long n = std::min(block, o.games - first);
    results.assign(static_cast<size_t>(n), {});
    std::atomic<long long> next{0};
    const auto work = [&] {
      // The atomic step gives each index to one worker only, and each writes just its own element
      // of results, so no further lock is needed. A worker with short games simply takes more of
      // them.
      for (long long k; (k = next++) < n;)
        results[static_cast<size_t>(k)] = PlayOne(run, first + k);
    };
    const int workers = static_cast<int>(std::min<long long>(o.jobs, n));
    std::vector<std::thread> pool;
    // Counts from 1 because the main thread does a worker's share itself; with one job no thread
    // is started.
    for (int w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    // The results may be read only after all threads have ended.
    for (std::thread& th : pool) th.join();
    for (const GameResult& r : results) {
      std::cout << r.trace;
      // Games before the failed one have been printed and merged; those after it in the block are
      // dropped, though they were played.
      if (!r.error.empty()) {
        std::cout.flush();
        std::cerr << "perna-sim: " << r.error << "\n";
        return false;
      }
      if (!r.note.empty()) {
        // Standard output is buffered, so it is flushed first to keep the note behind the trace it
        // belongs to.
        std::cout.flush();
        std::cerr << "perna-sim: " << r.note << "\n";
      }
      Merge(t, r.t);
      if (run.positions) *run.positions << r.positions;
    }
  }
  return true;
}

Json Report(const Run& run, const Totals& t, long long ms) {
  const Options& o = run.o;
  const Counters& c = t.c;
  const double games = double(std::max(o.games, 1LL));
  Json report = {
      {"games", o.games},
      {"seed", o.seed},
      {"map", o.mapName},
      {"wins", t.wins},
      {"draws", t.draws},
      {"unfinished", t.unfinished},
      {"turns", {{"mean", double(t.turnsSum) / games}, {"max", t.turnsMax}}},
  };
  // Game time only when the clock was kept (--clock): without it, what only
  // shows took none.
  if (o.clock) {
    report["game_clock_s"] = {{"mean", double(t.clockSumMs) / 1000.0 / games},
                              {"max", double(t.clockMaxMs) / 1000.0}};
  }
  report["dice_faces"] = c.diceFaces;
  report["board_cells"] = {{"ordinary", CellsJson(t.cells[0])}, {"entry", CellsJson(t.cells[1])}};
  report["item_cell_draws"] = c.itemCellDraws;
  report["events"] = {{"character0", c.events[0]}, {"character1", c.events[1]}};
  report["battles"] = {{"fought", c.battlesFought}, {"won", c.battlesWon},
                       {"wiped", c.battlesWiped},   {"interrupted", c.battlesInterrupted},
                       {"joint", c.battlesJoint},   {"boss_won", c.bossesWon}};
  // A network peer's minds are not the game's: their thinking is not timed.
  if ((o.strong[0] || o.strong[1] ||
       (run.replay && (run.replay->strong[0] || run.replay->strong[1]))) &&
      !o.hosting && !o.joining) {
    report["strong_decision_ms"] = DecisionJson(t.decisionMs);
  }
  report["elapsed_ms"] = ms;
  return report;
}

// `v` on one line, with ", " and ": " between its items and fractions with
// `decimals` decimals (or as the library writes them, if negative); but an
// object of objects puts each member on a line of its own, under the brace
// at `column`, the names padded to one width.
std::string ReportText(const Json& v, int decimals, size_t column) {
  if (v.is_number_float() && decimals >= 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
    return text;
  }
  if (v.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + ReportText(v[i], decimals, 0);
    return out + "]";
  }
  if (!v.is_object()) return v.dump();
  const bool stacked =
      !v.empty() && std::all_of(v.begin(), v.end(), [](const Json& m) { return m.is_object(); });
  size_t width = 0;
  if (stacked) {
    for (const auto& [key, member] : v.items()) width = std::max(width, Json(key).dump().size());
  }
  std::string out = "{";
  for (const auto& [key, member] : v.items()) {
    if (out.size() > 1) out += stacked ? ",\n" + std::string(column, ' ') : ", ";
    std::string name = Json(key).dump() + ":";
    if (stacked) name.resize(width + 1, ' ');
    out += name + " " + ReportText(member, decimals, 0);
  }
  return out + "}";
}

// The report as it has always been printed, which readers compare line by
// line: the short members share the first two lines, every other member
// starts a line; the mean turns have two decimals, game times one, the
// stronger computer's thinking times three.
void PrintReport(const Json& report) {
  static const std::set<std::string> kSharesLine = {"seed", "map", "draws", "unfinished"};
  static const std::map<std::string, int> kDecimals = {
      {"turns", 2}, {"game_clock_s", 1}, {"strong_decision_ms", 3}};
  std::string text = "{";
  for (const auto& [key, value] : report.items()) {
    if (text.size() > 1) text += kSharesLine.contains(key) ? ", " : ",\n ";
    text += Json(key).dump() + ": ";
    const size_t lineStart = text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1;
    const size_t column = text.size() - lineStart;
    const auto decimals = kDecimals.find(key);
    text += ReportText(value, decimals == kDecimals.end() ? -1 : decimals->second, column);
  }
  std::cout << text << "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit a write fails and is reported, rather than the
  // signal ending the run with half a line written.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  CommandLine commandLine;
  try {
    o = commandLine.Parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return commandLine.Exit(e);
  }
  if (!o.catalogueError.empty()) {
    std::cerr << "perna-sim: --lang " << text::LanguageCode(o.language)
              << " needs its catalogue, which cannot be loaded: " << o.catalogueError << "\n";
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  Run run{o, nullptr, {}};
  std::optional<GameRecord> record;
  if (!LoadRunFiles(o, run, record)) return 1;
  std::ofstream positions;
  if (!o.positionsFile.empty()) {
    positions.open(o.positionsFile);
    if (!positions) {
      std::cerr << "perna-sim: cannot write " << o.positionsFile << "\n";
      return 1;
    }
    run.positions = &positions;
  }
  Totals t;
  if (o.hosting || o.joining ? !PlayNetRun(o, run.replay, t) : !PlayAll(run, t)) return 1;
  if (run.positions && !positions.flush()) {
    std::cerr << "perna-sim: cannot write " << o.positionsFile << "\n";
    return 1;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  if (!o.trace) PrintReport(Report(run, t, ms));
  return 0;
}
