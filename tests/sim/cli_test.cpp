// SPDX-License-Identifier: GPL-3.0-or-later
// perna-sim refuses what it cannot honour: every bad number, unknown word or
// contradictory combination is a usage error (exit 2) that names the option.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "mind/lookahead.h"
#include "perna_version.h"
#include "tests/sim/run_program.h"

namespace {

using perna::test::RunProgram;
using perna::test::SimRun;
using perna::test::Slurp;
using perna::test::Quote;

SimRun RunSim(const std::vector<std::string>& args) { return RunProgram(PERNA_SIM, args); }

struct BadArgs {
  std::vector<std::string> args;
  std::string named;  // what the message must name
};

void PrintTo(const BadArgs& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << '"' << a << "\" ";
}

class SimRejects : public testing::TestWithParam<BadArgs> {};

TEST_P(SimRejects, WithUsageAndExit2) {
  const BadArgs& c = GetParam();
  const SimRun r = RunSim(c.args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("perna-sim: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("usage: perna-sim"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");  // no report of games that were never played
}

const std::string kBeyondU64 = "18446744073709551616";

INSTANTIATE_TEST_SUITE_P(
    BadArguments, SimRejects,
    testing::Values(
        // The seed is a whole unsigned 64-bit number.
        BadArgs{{"--seed", kBeyondU64}, "--seed"},
        BadArgs{{"--seed", "99999999999999999999"}, "--seed"}, BadArgs{{"--seed", "-1"}, "--seed"},
        BadArgs{{"--seed", "1e3"}, "--seed"}, BadArgs{{"--seed", "12abc"}, "--seed"},
        BadArgs{{"--seed", ""}, "--seed"}, BadArgs{{"--seed", " 7"}, "--seed"},
        // Decimal only: no base prefix, no sign, whichever way the value is written.
        BadArgs{{"--seed", "0x10"}, "--seed takes a whole number"},
        BadArgs{{"--games", "+5"}, "--games takes a whole number"},
        BadArgs{{"--games=0"}, "--games takes a whole number from 1 to 1000000000, not \"0\""},
        // Turns fit the game's 16-bit turn counter; at least one.
        BadArgs{{"--max-turns", "2147483648"}, "--max-turns"},
        BadArgs{{"--max-turns", "32768"}, "--max-turns"},
        BadArgs{{"--max-turns", "0"}, "--max-turns"}, BadArgs{{"--max-turns", "-5"}, "--max-turns"},
        // A run that could never end, or plays nothing.
        BadArgs{{"--games", "99999999999999999999"}, "--games"},
        BadArgs{{"--games", "1000000001"}, "--games"}, BadArgs{{"--games", "0"}, "--games"},
        BadArgs{{"--games", "ten"}, "--games"},
        // Words from a fixed list.
        BadArgs{{"--map", "medium"}, "--map"}, BadArgs{{"--player0", "person"}, "--player0"},
        BadArgs{{"--player1", "random"}, "--player1"},
        BadArgs{{"--player1", "Strong"}, "--player1"},
        // A value missing at the end.
        BadArgs{{"--games"}, "--games"}, BadArgs{{"--map", "short", "--draws"}, "--draws"},
        // --draws decides the games, the seed and player 0 itself.
        BadArgs{{"--draws", "d.txt", "--games", "5"}, "--games"},
        BadArgs{{"--seed", "3", "--draws", "d.txt"}, "--seed"},
        BadArgs{{"--draws", "d.txt", "--player0", "random"}, "--player0"},
        BadArgs{{"--player1", "strong", "--draws", "d.txt"}, "--player1"},
        // A record is of one game, and a replay plays the game its record describes.
        BadArgs{{"--record", "r.txt"}, "--games 1"},
        BadArgs{{"--games", "2", "--record", "r.txt"}, "--games 1"},
        BadArgs{{"--replay", "r.txt", "--seed", "4"}, "--seed"},
        BadArgs{{"--map", "long", "--replay", "r.txt"}, "--map"},
        BadArgs{{"--replay", "r.txt", "--tutorial"}, "--tutorial"},
        // An empty file name is no file, not the option left out.
        BadArgs{{"--replay", ""}, "--replay needs a file name"},
        BadArgs{{"--games", "1", "--record", ""}, "--record needs a file name"},
        BadArgs{{"--jobs", "0"}, "--jobs"}, BadArgs{{"--jobs", "257"}, "--jobs"},
        BadArgs{{"--draws", "d.txt", "--replay", "r.txt"},
                "--replay plays the one game its record describes, so it cannot be combined "
                "with --draws"},
        // Anything else.
        BadArgs{{"--gmaes", "5"}, "--gmaes"}, BadArgs{{"games"}, "games"},
        BadArgs{{"--"}, "unknown argument \"--\""},
        // The first mistake written is the one named, and a mistake before
        // --help or --version is not passed over.
        BadArgs{{"--map", "medium", "--games", "x"}, "--map takes"},
        BadArgs{{"--gmaes", "--games", "x"}, "unknown argument \"--gmaes\""},
        BadArgs{{"--games", "x", "--gmaes"}, "--games takes"},
        BadArgs{{"--bogus", "--version"}, "unknown argument \"--bogus\""},
        BadArgs{{"--games", "x", "--help"}, "--games takes"},
        // The languages there are catalogues for.
        BadArgs{{"--lang", "fr"}, "--lang takes ja or en, not \"fr\""},
        BadArgs{{"--lang", "EN"}, "--lang takes ja or en"}, BadArgs{{"--lang"}, "--lang"}),
    [](const testing::TestParamInfo<BadArgs>& p) {
      std::string name = std::to_string(p.index);
      for (const std::string& a : p.param.args) {
        name += '_';
        for (char c : a) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      }
      return name;
    });

TEST(SimCommandLine, HelpGoesToStandardOutput) {
  const SimRun r = RunSim({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("usage: perna-sim", 0), 0u) << r.out;
  for (const char* option : {"--games", "--seed", "--map", "--player0", "--player1", "--max-turns",
                             "--tutorial", "--trace", "--check", "--draws", "--record", "--replay",
                             "--positions", "--jobs", "--version"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST(SimCommandLine, VersionIsTheProjectVersion) {
  const SimRun r = RunSim({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("perna-sim ") + perna::kVersion + "\n");
}

// --help and --version answer where they stand: what follows is not read.
TEST(SimCommandLine, HelpAndVersionAnswerBeforeWhatFollows) {
  const SimRun help = RunSim({"--help", "--games", "x", "--bogus"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out, RunSim({"--help"}).out);
  const SimRun version = RunSim({"--version", "--draws", "d.txt", "--games", "3"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, std::string("perna-sim ") + perna::kVersion + "\n");
}

TEST(SimCommandLine, LargestSeedIsPlayedAndReportedWhole) {
  // The largest seed and the largest turn limit are accepted, and the seed is
  // reported as given, not clamped to a signed number.
  const SimRun r = RunSim(
      {"--games", "1", "--map", "short", "--seed", "18446744073709551615", "--max-turns", "32767"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"seed\": 18446744073709551615,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"unfinished\": 0,"), std::string::npos) << r.out;
}

TEST(SimCommandLine, StrongComputerReplaysFromItsSeed) {
  // Every message and sound of a game with two stronger computers, twice.
  const std::vector<std::string> args = {"--games",   "1",      "--map",     "short",
                                         "--seed",    "5",      "--player0", "strong",
                                         "--player1", "strong", "--trace"};
  const SimRun a = RunSim(args);
  const SimRun b = RunSim(args);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_NE(a.out.find("がゴールしました"), std::string::npos) << a.out;
  EXPECT_EQ(a.out, b.out);
}

TEST(SimCommandLine, StrongComputerThinkingTimeIsReportedOnlyWhenItPlays) {
  const SimRun strong = RunSim({"--games", "2", "--map", "short", "--player1", "strong"});
  ASSERT_EQ(strong.status, 0) << strong.err;
  EXPECT_NE(strong.out.find("\"strong_decision_ms\": {\"mean\": "), std::string::npos)
      << strong.out;
  const SimRun plain = RunSim({"--games", "2", "--map", "short"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("strong_decision_ms"), std::string::npos) << plain.out;
}

TEST(SimCommandLine, DrawsFileThatCannotBeReadIsNotAUsageError) {
  const SimRun r = RunSim({"--draws", "/nonexistent/perna/draws.txt", "--map", "short"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("perna-sim: "), std::string::npos);
  EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
}

// A scratch folder for record files, removed afterwards.
struct Scratch {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("perna_sim_records_" + std::to_string(::getpid()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string File(const std::string& name, const std::string& text = "") const {
    const auto p = dir / name;
    if (!text.empty()) std::ofstream(p) << text;
    return p.string();
  }
};

// The report without its one line that depends on the clock.
std::string WithoutElapsed(const std::string& json) {
  return json.substr(0, json.find(" \"elapsed_ms\""));
}

struct RecordedGame {
  std::vector<std::string> args;
};

void PrintTo(const RecordedGame& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

class SimRecords : public testing::TestWithParam<RecordedGame> {};

// A recorded game replays to the last message and sound; so does its report.
TEST_P(SimRecords, ReplayPrintsWhatTheRecordedRunPrinted) {
  const Scratch scratch;
  const std::string file = scratch.File("r.txt");
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--games", "1", "--record", file});
  const SimRun report = RunSim(args);
  ASSERT_EQ(report.status, 0) << report.err;
  args.push_back("--trace");
  const SimRun trace = RunSim(args);
  ASSERT_EQ(trace.status, 0) << trace.err;
  EXPECT_GT(trace.out.size(), 1000u);

  const SimRun replayTrace = RunSim({"--replay", file, "--trace"});
  EXPECT_EQ(replayTrace.status, 0) << replayTrace.err;
  EXPECT_EQ(replayTrace.err, "");
  EXPECT_EQ(replayTrace.out, trace.out);
  // The same report, but for the seed: a replay names the game's own; and
  // for the stronger computer's thinking times, which are measured.
  const SimRun replayReport = RunSim({"--replay", file});
  const auto body = [](const std::string& json) {
    std::string b = WithoutElapsed(json).substr(json.find('\n'));
    const size_t times = b.find(" \"strong_decision_ms\"");
    if (times != std::string::npos) b.erase(times, b.find('\n', times) - times);
    return b;
  };
  EXPECT_EQ(body(replayReport.out), body(report.out));
}

INSTANTIATE_TEST_SUITE_P(Games, SimRecords,
                         testing::Values(RecordedGame{{"--seed", "77", "--player0", "random"}},
                                         RecordedGame{{"--seed", "5", "--player0", "random",
                                                       "--map", "long", "--tutorial"}},
                                         RecordedGame{{"--seed", "9", "--map", "short"}},
                                         RecordedGame{{"--seed", "77", "--map", "short",
                                                       "--player1", "strong"}}));

TEST(SimJobs, ReportIsTheSameWhateverTheNumberOfWorkers) {
  const std::vector<std::string> run = {"--games",   "300",    "--map",  "short",
                                        "--player0", "random", "--seed", "21"};
  std::string first;
  for (const char* jobs : {"1", "2", "3"}) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--jobs", jobs});
    const SimRun r = RunSim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    if (first.empty()) first = WithoutElapsed(r.out);
    EXPECT_EQ(WithoutElapsed(r.out), first) << "--jobs " << jobs;
  }
  // And the trace, game by game in order.
  const SimRun t1 = RunSim({"--games", "6", "--map", "short", "--trace", "--jobs", "1"});
  const SimRun t2 = RunSim({"--games", "6", "--map", "short", "--trace", "--jobs", "2"});
  EXPECT_EQ(t1.out, t2.out);
  EXPECT_NE(t1.out.find("# game 5\n"), std::string::npos);
}

// The report is one JSON object, its members in the documented order, each
// group on a line of its own and fractions with their fixed decimals; and
// its counts agree: every game ends one way, every board has its number of
// counted cells, every list its length.
TEST(SimReport, IsOneJsonObjectWhoseCountsAgree) {
  struct Case {
    std::vector<std::string> args;
    long long games;
    int mapScale;
    int maxTurns;
    bool strong;
    bool clock;  // game time kept, and reported
  };
  const Case cases[] = {
      {{"--games", "40", "--map", "short", "--seed", "3"}, 40, 2, 2000, false, false},
      {{"--games", "40", "--map", "short", "--seed", "3", "--clock"}, 40, 2, 2000, false, true},
      {{"--games", "5", "--map", "long", "--max-turns", "30", "--player1", "strong"},
       5,
       4,
       30,
       true,
       false},
  };
  for (const Case& c : cases) {
    const SimRun r = RunSim(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(nlohmann::json::accept(r.out)) << r.out;
    const auto report = nlohmann::ordered_json::parse(r.out);
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) keys.push_back(key);
    std::vector<std::string> expected = {"games", "seed",       "map",  "wins",
                                         "draws", "unfinished", "turns"};
    if (c.clock) expected.push_back("game_clock_s");
    for (const char* key : {"dice_faces", "board_cells", "item_cell_draws", "events", "battles"}) {
      expected.push_back(key);
    }
    if (c.strong) expected.push_back("strong_decision_ms");
    expected.push_back("elapsed_ms");
    EXPECT_EQ(keys, expected) << r.out;
    for (const std::string& key : expected) {
      if (key == "games" || key == "seed" || key == "map" || key == "draws" || key == "unfinished")
        continue;
      EXPECT_NE(r.out.find("\n \"" + key + "\": "), std::string::npos) << key << " starts a line";
    }

    EXPECT_EQ(report["games"].get<long long>(), c.games);
    EXPECT_EQ(report["wins"][0].get<long long>() + report["wins"][1].get<long long>() +
                  report["draws"].get<long long>() + report["unfinished"].get<long long>(),
              c.games);
    EXPECT_LE(report["turns"]["max"].get<long long>(), c.maxTurns);
    EXPECT_LE(report["turns"]["mean"].get<double>(), report["turns"]["max"].get<double>());
    // Every cell but the start, the goal and the three strong-enemy cells;
    // the first cells of the forest, the mountain and the cave apart.
    const auto sum = [](const nlohmann::ordered_json& cells) {
      long long n = 0;
      for (const auto& [kind, count] : cells.items()) n += count.get<long long>();
      return n;
    };
    EXPECT_EQ(sum(report["board_cells"]["entry"]), 3 * c.games);
    EXPECT_EQ(sum(report["board_cells"]["ordinary"]), (40LL * c.mapScale - 8) * c.games);
    EXPECT_EQ(report["dice_faces"].size(), 6u);
    EXPECT_EQ(report["item_cell_draws"].size(), 14u);
    EXPECT_EQ(report["events"]["character0"].size(), 13u);
    EXPECT_EQ(report["events"]["character1"].size(), 13u);

    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"("turns": \{"mean": \d+\.\d\d, )"))) << r.out;
    if (c.clock) {
      EXPECT_TRUE(std::regex_search(
          r.out, std::regex(R"("game_clock_s": \{"mean": \d+\.\d, "max": \d+\.\d\})")))
          << r.out;
    }
    if (c.strong) {
      EXPECT_TRUE(std::regex_search(
          r.out, std::regex(R"("strong_decision_ms": \{"mean": \d+\.\d{3}, "p99": \d+\.\d{3}, )"
                            R"("max": \d+\.\d{3}\})")))
          << r.out;
    }
  }
}

// A value may follow an "=": the same run as with it as the next argument.
TEST(SimCommandLine, ValueMayFollowAnEqualsSign) {
  const SimRun spaced = RunSim({"--games", "3", "--map", "short", "--seed", "4"});
  const SimRun joined = RunSim({"--games=3", "--map=short", "--seed=4"});
  ASSERT_EQ(spaced.status, 0) << spaced.err;
  ASSERT_EQ(joined.status, 0) << joined.err;
  EXPECT_EQ(WithoutElapsed(joined.out), WithoutElapsed(spaced.out));
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// --positions: a line a game turn, games in order whatever the workers,
// each with the result its game's report counts.
TEST(SimPositions, EveryTurnOfEveryGameWithItsResult) {
  const Scratch scratch;
  const std::vector<std::string> run = {"--games", "30", "--map", "short", "--seed", "4"};
  std::string first;
  for (const char* jobs : {"1", "2"}) {
    std::vector<std::string> args = run;
    const std::string file = scratch.File(std::string("positions") + jobs + ".txt");
    args.insert(args.end(), {"--jobs", jobs, "--positions", file});
    const SimRun r = RunSim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = Slurp(file);
    if (first.empty()) first = text;
    EXPECT_EQ(text, first) << "--jobs " << jobs;
    if (text != first) continue;
    std::istringstream lines(text);
    std::map<int, std::string> resultOf;
    int lastGame = 0;
    for (std::string line; std::getline(lines, line);) {
      const std::vector<std::string> w = Words(line);
      ASSERT_EQ(w.size(), 2u + perna::kFeatureCount) << line;
      const int game = std::stoi(w[0]);
      EXPECT_GE(game, lastGame) << line;
      lastGame = game;
      EXPECT_TRUE(w[1] == "1" || w[1] == "0" || w[1] == "0.5") << line;
      const auto [it, added] = resultOf.emplace(game, w[1]);
      EXPECT_EQ(it->second, w[1]) << "one result a game: " << line;
      EXPECT_TRUE(w[2] == "0.5" || w[2] == "-0.5") << "who moves next: " << line;
    }
    EXPECT_EQ(resultOf.size(), 30u);
    int wins = 0;
    for (const auto& [game, result] : resultOf) wins += result == "1";
    EXPECT_NE(r.out.find("\"wins\": [" + std::to_string(wins) + ", "), std::string::npos) << r.out;
  }
  // A file that cannot take the lines is a failure, not a quiet success.
  const SimRun full = RunSim({"--games", "3", "--map", "short", "--positions", "/dev/full"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("cannot write /dev/full"), std::string::npos) << full.err;
}

// The fitter finds the weights of data drawn from a known logistic model,
// and refuses a file it cannot use.
TEST(FitEvaluation, RecoversTheWeightsItsDataWereDrawnWith) {
  const Scratch scratch;
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> x(-2.0, 2.0);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::ostringstream data;
  for (int i = 0; i < 40000; ++i) {
    const double a = x(gen);
    const double b = x(gen);
    const double win = 1.0 / (1.0 + std::exp(-(1.5 * a - 0.7 * b)));
    data << i / 50 << ' ' << (u(gen) < win ? 1 : 0) << ' ' << a << ' ' << b << '\n';
  }
  const SimRun r = RunProgram(PERNA_FIT, {scratch.File("data.txt", data.str())});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t at = r.out.find("weights: {");
  ASSERT_NE(at, std::string::npos) << r.out;
  double a = 0;
  double b = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "weights: {%lf, %lf}", &a, &b), 2) << r.out;
  EXPECT_NEAR(a, 1.5, 0.1);
  EXPECT_NEAR(b, -0.7, 0.1);

  const SimRun ragged = RunProgram(PERNA_FIT, {scratch.File("ragged.txt", "0 1 0.5 2\n1 0 1\n")});
  EXPECT_EQ(ragged.status, 1);
  EXPECT_NE(ragged.err.find("a line with 1 features, not 2"), std::string::npos) << ragged.err;
  EXPECT_EQ(RunProgram(PERNA_FIT, {scratch.File("none.txt", "\n")}).status, 1);
  EXPECT_EQ(RunProgram(PERNA_FIT, {}).status, 2);
}

// Lines of the record made by perna-sim --games 1 --seed 77 --player0 random.
std::vector<std::string> RecordLines(const Scratch& scratch) {
  const std::string file = scratch.File("base.txt");
  EXPECT_EQ(
      RunSim({"--games", "1", "--seed", "77", "--player0", "random", "--record", file}).status, 0);
  std::vector<std::string> lines;
  std::istringstream in(Slurp(file));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Join(const std::vector<std::string>& lines, size_t count, const std::string& tail) {
  std::string out;
  for (size_t i = 0; i < count && i < lines.size(); ++i) out += lines[i] + "\n";
  return out + tail;
}

TEST(SimReplay, RecordThatDoesNotFitIsAnErrorNamingItsLine) {
  const Scratch scratch;
  const std::vector<std::string> lines = RecordLines(scratch);
  ASSERT_GT(lines.size(), 20u);
  struct Case {
    std::string text;
    std::string named;
  };
  const Case cases[] = {
      // Cut off in the middle of a line.
      {Join(lines, 10, "9 men"), "line 11: the record is cut off"},
      // A version this program does not read.
      {"perna-record 7\n" + Join(lines, 10, "").substr(lines[0].size() + 1),
       "line 1: a record of format version 7"},
      // An answer where the game asks for the turn menu.
      {Join(lines, 4, "1 answer 0 1\n"), "line 5 (\"1 answer 0 1\"): the game at turn 1 waits"},
      // A later input where the game asks for an earlier turn's.
      {Join(lines, 4, "2 menu 0 1\n"), "line 5 (\"2 menu 0 1\")"},
      // Inputs after the game has ended.
      {Join(lines, lines.size(), lines.back().substr(0, lines.back().find(' ')) + " menu 0 1\n"),
       "before this line"},
      // Not a record at all.
      {"\x01\x02\x03\n", "line 1: not a game record"},
  };
  for (const Case& c : cases) {
    const SimRun r = RunSim({"--replay", scratch.File("bad.txt", c.text)});
    EXPECT_EQ(r.status, 1) << c.named << "\n" << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("usage:"), std::string::npos);
  }
  const SimRun missing = RunSim({"--replay", "/nonexistent/perna/r.txt"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot open the record"), std::string::npos) << missing.err;
}

TEST(SimReplay, RecordThatStopsReplaysToThatPointAndSaysSo) {
  const Scratch scratch;
  const std::vector<std::string> lines = RecordLines(scratch);
  ASSERT_GT(lines.size(), 20u);
  const SimRun stopped = RunSim({"--replay", scratch.File("stop.txt", Join(lines, 20, ""))});
  EXPECT_EQ(stopped.status, 0) << stopped.err;
  EXPECT_NE(stopped.err.find("replayed to that point"), std::string::npos) << stopped.err;
  EXPECT_NE(stopped.out.find("\"unfinished\": 1,"), std::string::npos) << stopped.out;

  // The person quits ("終了") at the turn menu that the 20th input answered.
  size_t menu = 20;
  while (menu < lines.size() && lines[menu].find(" menu 0 ") == std::string::npos) ++menu;
  ASSERT_LT(menu, lines.size());
  const std::string turn = lines[menu].substr(0, lines[menu].find(' '));
  const SimRun quit =
      RunSim({"--replay", scratch.File("quit.txt", Join(lines, menu, turn + " quit 0\n"))});
  EXPECT_EQ(quit.status, 0) << quit.err;
  EXPECT_NE(quit.err.find("the game was quit (\"終了\") at turn " + turn + ":"), std::string::npos)
      << quit.err;
}

// The line numbers a message names ("line 12 ...", "from line 9 to line 14").
std::vector<int> NamedLines(const std::string& err) {
  std::vector<int> out;
  for (size_t at = err.find("line "); at != std::string::npos; at = err.find("line ", at + 1)) {
    const char* digits = err.c_str() + at + 5;
    if (std::isdigit(static_cast<unsigned char>(*digits))) out.push_back(std::atoi(digits));
  }
  return out;
}

// Each line of a whole game's record deleted, and each input changed to
// another the record format allows: the replay fails naming a line at or
// after the one that went, or it plays exactly the same game.
TEST(SimReplay, EveryLostOrChangedLineIsNamedUnlessTheGameIsTheSame) {
  const Scratch scratch;
  const std::vector<std::string> lines = RecordLines(scratch);
  ASSERT_GT(lines.size(), 100u);
  const SimRun original = RunSim({"--replay", scratch.File("base.txt"), "--trace"});
  ASSERT_EQ(original.status, 0) << original.err;
  const auto check = [&](std::vector<std::string> edited, size_t at, const std::string& what) {
    const SimRun r = RunSim(
        {"--replay", scratch.File("edited.txt", Join(edited, edited.size(), "")), "--trace"});
    if (r.status == 0) {
      EXPECT_EQ(r.out, original.out) << what << ": replayed another game without a word";
      return;
    }
    EXPECT_EQ(r.status, 1) << what << "\n" << r.err;
    const std::vector<int> named = NamedLines(r.err);
    ASSERT_FALSE(named.empty()) << what << ": " << r.err;
    EXPECT_GE(named.back(), static_cast<int>(at) + 1) << what << ": " << r.err;
  };
  int inputs = 0;
  for (size_t i = 4; i < lines.size(); ++i) {
    std::vector<std::string> edited = lines;
    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(i));
    check(edited, i, "line " + std::to_string(i + 1) + " \"" + lines[i] + "\" deleted");
    // Another value in the input's last word: 1..3 for a command, 0..2 for a
    // card slot, the other of two for the rest.
    std::istringstream words(lines[i]);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.size() < 4 || w[1] == "digest") continue;
    ++inputs;
    std::string& last = w.back();
    if (w[1] == "command") last = last == "1" ? "2" : "1";
    if (w[1] == "card") last = last == "0" ? "1" : "0";
    if (w[1] == "menu") last = last == "1" ? "2" : "1";
    if (w[1] == "answer") last = last == "0" ? "1" : "0";
    if (w[1] == "settings") last = last == "1" ? "2" : "1";
    edited = lines;
    edited[i] = w[0];
    for (size_t k = 1; k < w.size(); ++k) edited[i] += " " + w[k];
    check(edited, i,
          "line " + std::to_string(i + 1) + " \"" + lines[i] + "\" made \"" + edited[i] + "\"");
  }
  EXPECT_GT(inputs, 30);
}

// A record is a small regular file: a FIFO without a writer, a device, a
// directory or a huge file is refused at once, never read or waited on.
TEST(SimReplay, ReadsOnlyASmallRegularFile) {
  const Scratch scratch;
  const std::string fifo = scratch.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = scratch.File("huge.txt");
  {
    std::ofstream out(huge);
    out << "perna-record 2\nseed 1\n";
    for (int i = 0; i < 200000; ++i) out << "1 save 0\n";
  }
  struct Case {
    std::string file;
    std::string said;
  };
  const Case cases[] = {
      {fifo, "is a FIFO, not a record file"},
      {"/dev/zero", "is a device, not a record file"},
      {"/dev/urandom", "is a device, not a record file"},
      {scratch.dir.string(), "is a directory, not a record file"},
      {huge, "is larger than 1024 KiB"},
  };
  for (const Case& c : cases) {
    // timeout(1) ends a run that waits: 124 is not 1.
    const SimRun r = RunProgram("timeout", {"20", PERNA_SIM, "--replay", c.file});
    EXPECT_EQ(r.status, 1) << c.file << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A record that cannot be written whole is a failed run, not a quiet one.
TEST(SimRecord, RecordThatCannotBeWrittenWholeFailsTheRun) {
  const Scratch scratch;
  const SimRun full = RunSim({"--games", "1", "--record", "/dev/full"});
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("cannot write the record /dev/full"), std::string::npos) << full.err;
  // A file size limit of 1 KiB: the game's record is longer.
  const std::string limited = scratch.File("limited.txt");
  const SimRun capped = RunProgram(
      "sh", {"-c", "ulimit -f 1 && exec \"$0\" --games 1 --record \"$1\"", PERNA_SIM, limited});
  EXPECT_EQ(capped.status, 1) << capped.err;
  EXPECT_NE(capped.err.find("cannot write the record " + limited + " whole"), std::string::npos)
      << capped.err;
}

}  // namespace
