// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one source of randomness, and the rounding rules the game uses.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace perna {

// Nearest integer, halves to the even neighbour (for |x| < 2^51).
int Nearest(double x);

class Rng {
 public:
  virtual ~Rng() = default;
  // Uniform in [0, 1).
  double Rnd() {
    ++draws_;
    return Draw();
  }
  // Nearest(Rnd() * n): one draw, even when n is 0.
  int R(double n) { return Nearest(Rnd() * n); }
  // The draws taken so far: with the seed, where the generator stands (a
  // game's turn digest holds it).
  uint64_t draws() const { return draws_; }
  // A generator that gives from here on the draws this one would give, for
  // a copy of the game (the look-ahead plays a turn again on it).
  virtual std::unique_ptr<Rng> Clone() const = 0;

 protected:
  virtual double Draw() = 0;
  // A generator standing in for another goes on with its count.
  void CountFrom(uint64_t draws) { draws_ = draws; }

 private:
  uint64_t draws_ = 0;
};

// The 64-bit Mersenne Twister: the numbers std::mt19937_64 gives for the
// same seed. std::mt19937_64 of libstdc++ branches on a random bit of every
// number it makes, and built for any x86-64 the branch is taken by chance:
// this one makes the same numbers without it, three times as fast.
class Mt19937_64 {
 public:
  static constexpr int kStateSize = 312;

  explicit Mt19937_64(uint64_t seed);
  uint64_t operator()() {
    if (next_ >= kStateSize) Refill();
    uint64_t z = x_[next_++];
    z ^= (z >> 29) & 0x5555555555555555ULL;
    z ^= (z << 17) & 0x71D67FFFEDA60000ULL;
    z ^= (z << 37) & 0xFFF7EEE000000000ULL;
    return z ^ (z >> 43);
  }

 private:
  void Refill();
  std::array<uint64_t, kStateSize> x_;
  int next_ = kStateSize;
};

class Mt19937Rng final : public Rng {
 public:
  explicit Mt19937Rng(uint64_t seed) : gen_(seed) {}
  std::unique_ptr<Rng> Clone() const override { return std::make_unique<Mt19937Rng>(*this); }

 protected:
  double Draw() override;

 private:
  Mt19937_64 gen_;
};

class DrawsExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replays a fixed list of draws; running out is an error.
class ReplayRng final : public Rng {
 public:
  explicit ReplayRng(std::vector<double> draws) : draws_(std::move(draws)) {}
  // One decimal number in [0, 1) per line; throws std::runtime_error on a bad line.
  static ReplayRng FromFile(const std::string& path) { return ReplayRng(ReadDraws(path)); }
  static std::vector<double> ReadDraws(const std::string& path);
  size_t used() const { return next_; }
  size_t size() const { return draws_.size(); }
  std::unique_ptr<Rng> Clone() const override { return std::make_unique<ReplayRng>(*this); }

 protected:
  double Draw() override;

 private:
  std::vector<double> draws_;
  size_t next_ = 0;
};

}  // namespace perna
