// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/rng.h"

#include <fstream>
#include <sstream>

namespace perna {

int Nearest(double x) {
  // Adding and taking away 1.5 x 2^52 rounds x to an integer by the
  // processor's own rounding, to the nearest with halves to even: a short
  // chain where a floor and a test of the fraction made a long one. (Out of
  // line, so a caller's multiplication is never fused with the addition.)
  constexpr double kRound = 0x1.8p52;
  return static_cast<int>((x + kRound) - kRound);
}

double Mt19937Rng::Draw() {
  // 53 random bits: uniform over [0, 1) with full double resolution.
  return static_cast<double>(gen_() >> 11) * 0x1.0p-53;
}

std::vector<double> ReplayRng::ReadDraws(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open draws file: " + path);
  std::vector<double> draws;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    std::istringstream ls(line);
    double v = 0;
    std::string rest;
    if (!(ls >> v) || (ls >> rest) || !(v >= 0.0 && v < 1.0)) {
      throw std::runtime_error("draws file " + path + " line " + std::to_string(lineNo) +
                               ": not a number in [0, 1): " + line);
    }
    draws.push_back(v);
  }
  return draws;
}

double ReplayRng::Draw() {
  if (next_ >= draws_.size()) {
    throw DrawsExhausted("ran out of draws after " + std::to_string(draws_.size()) + " values");
  }
  return draws_[next_++];
}

}  // namespace perna
