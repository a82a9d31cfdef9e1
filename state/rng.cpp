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

namespace {

constexpr int kShift = Mt19937_64::kStateSize / 2;  // the recurrence's middle word
constexpr uint64_t kUpperBits = ~uint64_t{0} << 31;

// The next word from words k, k + 1 and k + kShift of the state: the twist's
// constant taken by a mask of the low bit, not by a branch on it.
inline uint64_t Twist(uint64_t k, uint64_t k1, uint64_t middle) {
  const uint64_t y = (k & kUpperBits) | (k1 & ~kUpperBits);
  return middle ^ (y >> 1) ^ ((uint64_t{0} - (y & 1)) & 0xB5026F5AA96619E9ULL);
}

}  // namespace

Mt19937_64::Mt19937_64(uint64_t seed) {
  x_[0] = seed;
  for (int i = 1; i < kStateSize; ++i) {
    x_[i] = 6364136223846793005ULL * (x_[i - 1] ^ (x_[i - 1] >> 62)) + static_cast<uint64_t>(i);
  }
}

void Mt19937_64::Refill() {
  constexpr int n = kStateSize;
  int k = 0;
  for (; k < n - kShift; ++k) x_[k] = Twist(x_[k], x_[k + 1], x_[k + kShift]);
  for (; k < n - 1; ++k) x_[k] = Twist(x_[k], x_[k + 1], x_[k + kShift - n]);
  x_[n - 1] = Twist(x_[n - 1], x_[0], x_[kShift - 1]);
  next_ = 0;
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
