// SPDX-License-Identifier: GPL-3.0-or-later
// Running a program as a person would from a shell, for the command-line
// tests: its exit status and what it wrote to each stream.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace perna::test {

struct SimRun {
  int status = -1;
  std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A folder of its own for each use, however they nest.
struct Scratch {
  static inline int made = 0;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("perna_sim_test_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string File(const std::string& name) const { return (dir / name).string(); }
};

inline SimRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  const Scratch scratch;
  std::string cmd = Quote(program);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " >" + Quote(scratch.File("out")) + " 2>" + Quote(scratch.File("err"));
  const int raw = std::system(cmd.c_str());
  SimRun r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = Slurp(scratch.File("out"));
  r.err = Slurp(scratch.File("err"));
  return r;
}

}  // namespace perna::test
