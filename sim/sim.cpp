// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim.h"

namespace perna {

void SetUpNewGame(Game& g, const NewGameOptions& o) {
  g.SetUpNewGame({true, !o.player0Person, true, o.mapScale, o.tutorial});
}

uint64_t GameSeed(uint64_t seed, uint64_t index) {
  // splitmix64 of the pair: distinct, well-spread seeds per game.
  uint64_t z = seed * 0x9E3779B97F4A7C15ULL + index + 0x632BE59BD9B4E019ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace perna
