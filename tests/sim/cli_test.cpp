// perna-sim refuses what it cannot honour: every bad number, unknown word or
// contradictory combination is a usage error (exit 2) that names the option.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "perna_version.h"

namespace {

struct SimRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

SimRun RunSim(const std::vector<std::string>& args) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("perna_sim_cli_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string cmd = Quote(PERNA_SIM);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
  const int raw = std::system(cmd.c_str());
  SimRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(dir / "out");
  r.err = Slurp(dir / "err");
  std::filesystem::remove_all(dir);
  return r;
}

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
        // Anything else.
        BadArgs{{"--gmaes", "5"}, "--gmaes"}, BadArgs{{"games"}, "games"}),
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
                             "--tutorial", "--trace", "--check", "--draws", "--version"}) {
    EXPECT_NE(r.out.find(option), std::string::npos) << option;
  }
}

TEST(SimCommandLine, VersionIsTheProjectVersion) {
  const SimRun r = RunSim({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("perna-sim ") + perna::kVersion + "\n");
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

}  // namespace
