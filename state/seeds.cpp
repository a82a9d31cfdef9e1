// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/seeds.h"

namespace perna {

namespace {

constexpr uint64_t kSeedStep = 0x9E3779B97F4A7C15ULL;
constexpr uint64_t kSeedOffset = 0x632BE59BD9B4E019ULL;
constexpr uint64_t kMix1 = 0xBF58476D1CE4E5B9ULL;
constexpr uint64_t kMix2 = 0x94D049BB133111EBULL;

// The inverse of an odd number modulo 2^64 (Newton's iteration doubles the
// bits that are right, from the 3 an odd number starts with).
constexpr uint64_t OddInverse(uint64_t a) {
  uint64_t x = a;
  for (int i = 0; i < 5; ++i) x *= 2 - a * x;
  return x;
}
static_assert(kMix1 * OddInverse(kMix1) == 1 && kMix2 * OddInverse(kMix2) == 1 &&
              kSeedStep * OddInverse(kSeedStep) == 1);

// Undoes z ^= z >> shift.
constexpr uint64_t UnshiftXor(uint64_t y, int shift) {
  uint64_t z = y;
  for (int s = shift; s < 64; s += shift) z ^= y >> s;
  return z;
}

}  // namespace

uint64_t GameSeed(uint64_t seed, uint64_t index) {
  // splitmix64 of the pair: distinct, well-spread seeds per game.
  uint64_t z = seed * kSeedStep + index + kSeedOffset;
  z = (z ^ (z >> 30)) * kMix1;
  z = (z ^ (z >> 27)) * kMix2;
  return z ^ (z >> 31);
}

uint64_t RunSeedOf(uint64_t gameSeed) {
  // Every step of GameSeed(·, 0) is one to one, so each is undone in turn.
  uint64_t z = UnshiftXor(gameSeed, 31) * OddInverse(kMix2);
  z = UnshiftXor(z, 27) * OddInverse(kMix1);
  z = UnshiftXor(z, 30);
  return (z - kSeedOffset) * OddInverse(kSeedStep);
}

}  // namespace perna
