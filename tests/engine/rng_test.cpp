// SPDX-License-Identifier: GPL-3.0-or-later
// The game's generator and its rounding: every record and trace rests on
// them giving exactly the numbers they always gave.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <utility>

#include "state/rng.h"

namespace perna::test {
namespace {

// The generator makes std::mt19937_64's numbers, through several refills of
// its state, whatever the seed (the game seeds it with mixed 64-bit values).
TEST(Mt19937_64, GivesTheStandardSequence) {
  const uint64_t seeds[] = {0, 1, 5489, 0x9E3779B97F4A7C15ULL,
                            std::numeric_limits<uint64_t>::max()};
  for (const uint64_t seed : seeds) {
    std::mt19937_64 standard(seed);
    Mt19937_64 ours(seed);
    for (int i = 0; i < 4 * Mt19937_64::kStateSize + 7; ++i) {
      ASSERT_EQ(ours(), standard()) << "seed " << seed << ", number " << i;
    }
  }
}

// A draw is the top 53 bits of a number, over 2^53; a clone goes on alike.
TEST(Mt19937Rng, DrawsAreTheNumbersTopBitsAndACloneGoesOnAlike) {
  std::mt19937_64 standard(77);
  Mt19937Rng rng(77);
  for (int i = 0; i < 500; ++i) {
    ASSERT_EQ(rng.Rnd(), static_cast<double>(standard() >> 11) * 0x1.0p-53) << i;
  }
  const std::unique_ptr<Rng> clone = rng.Clone();
  EXPECT_EQ(clone->draws(), rng.draws());
  for (int i = 0; i < 500; ++i) ASSERT_EQ(clone->Rnd(), rng.Rnd()) << i;
}

TEST(Nearest, HalvesGoToEven) {
  const std::pair<double, int> cases[] = {{0.5, 0},
                                          {1.5, 2},
                                          {2.5, 2},
                                          {10.5, 10},
                                          {16.5, 16},
                                          {0.49, 0},
                                          {0.51, 1},
                                          {22.5, 22},
                                          {-0.5, 0},
                                          {-1.5, -2},
                                          {-2.5, -2},
                                          {-0.51, -1},
                                          {1e6 + 0.5, 1000000},
                                          {12.999999, 13}};
  for (auto [x, n] : cases) EXPECT_EQ(Nearest(x), n) << x;
}

}  // namespace
}  // namespace perna::test
