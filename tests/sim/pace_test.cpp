// SPDX-License-Identifier: GPL-3.0-or-later
// Fast computer turns change only the pace: the same games, message for
// message and sound for sound, in a fraction of the game time.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Wraps s in single quotes so the shell takes it as one literal word. A quote inside s closes the
// string, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Standard output of perna-sim with these arguments; fails the test unless it exits 0.
std::string Sim(const std::vector<std::string>& args) {
  // The process id keeps test processes running side by side out of each other's file. Calls
  // within one process share the name, which works because each waits for its command and removes
  // the file before returning.
  const auto out = std::filesystem::temp_directory_path() /
                   ("perna_sim_pace_" + std::to_string(::getpid()) + ".out");
  std::string cmd = Quote(PERNA_SIM);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote(out.string());
  // The result is a wait status, not an exit code, so WEXITSTATUS counts only once WIFEXITED
  // holds. A failure is recorded without stopping the test, and whatever was written is still
  // returned.
  const int raw = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << cmd;
  std::ifstream in(out);
  std::stringstream ss;
  ss << in.rdbuf();
  std::filesystem::remove(out);
  return ss.str();
}

// The number after `"key": ` inside the game_clock_s object.
double Clock(const std::string& report, const std::string& key) {
  const size_t at = report.find("\"game_clock_s\": {");
  EXPECT_NE(at, std::string::npos) << report;
  // Searching from the object's start passes over a key of the same name earlier in the report.
  const size_t k = report.find("\"" + key + "\": ", at);
  EXPECT_NE(k, std::string::npos) << report;
  // The 4 covers two quotes, a colon and a space: "max" skips 3 + 4 = 7 characters. stod stops
  // where the number ends.
  return std::stod(report.substr(k + key.size() + 4));
}

// The fields are strings because they go straight onto the command line.
struct Game {
  const char* seed;
  const char* map;
  const char* player0;
};

// Each map length appears once with each kind of player 0.
const Game kGames[] = {
    {"1", "short", "com"},    {"2", "normal", "com"},     {"3", "long", "com"},
    {"7", "short", "random"}, {"11", "normal", "random"}, {"12345", "long", "random"},
};

TEST(FastComputerTurns, TraceIsTheSameLineForLine) {
  for (const Game& g : kGames) {
    const std::vector<std::string> args = {"--games", "2",         "--seed",  g.seed,   "--map",
                                           g.map,     "--player0", g.player0, "--trace"};
    std::vector<std::string> fast = args;
    fast.push_back("--fast");
    const std::string normal = Sim(args);
    // Without a minimum length, two empty traces would count as equal.
    EXPECT_GT(normal.size(), 1000u) << "a whole game's messages";
    EXPECT_EQ(Sim(fast), normal) << "seed " << g.seed << ", map " << g.map << ", " << g.player0;
  }
}

// The record, turn digests and all, does not depend on the pace.
TEST(FastComputerTurns, RecordIsTheSameByteForByte) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("perna_sim_pace_records_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const Game& g : kGames) {
    std::string records[2];
    for (int fast = 0; fast < 2; ++fast) {
      const std::string file = (dir / ("r" + std::to_string(fast) + ".txt")).string();
      std::vector<std::string> args = {"--games",   "1",       "--seed", g.seed, "--map",
                                       g.map,       "--player0", g.player0, "--record", file};
      if (fast) args.push_back("--fast");
      // Only the record file matters here; the returned output is dropped, but a failed exit still
      // fails the test.
      Sim(args);
      std::ifstream in(file);
      std::stringstream ss;
      ss << in.rdbuf();
      records[fast] = ss.str();
    }
    // Two missing or empty records would otherwise compare equal.
    EXPECT_NE(records[0].find(" digest "), std::string::npos) << records[0];
    EXPECT_EQ(records[1], records[0]) << "seed " << g.seed << ", map " << g.map;
  }
  std::filesystem::remove_all(dir);
}

TEST(FastComputerTurns, GameTakesAtMostAThirdOfTheGameTime) {
  for (const Game& g : kGames) {
    if (std::string(g.player0) != "com") continue;  // a person keeps the pace of their turns
    const std::vector<std::string> args = {"--games", "1",   "--seed", g.seed,
                                           "--map",   g.map, "--clock"};
    std::vector<std::string> fastArgs = args;
    fastArgs.push_back("--fast");
    const std::string normalReport = Sim(args);
    const double normal = Clock(normalReport, "max");
    EXPECT_EQ(Clock(normalReport, "mean"), normal) << "one game: its mean is its figure";
    const double fast = Clock(Sim(fastArgs), "max");
    EXPECT_GT(normal, 60.0) << "a whole game takes minutes";
    // A zero would slip under the upper bound below, which for a normal 90 s allows up to 30 s.
    EXPECT_GT(fast, 0.0);
    EXPECT_LE(fast, normal / 3) << "seed " << g.seed << ", map " << g.map;
  }
}

}  // namespace
