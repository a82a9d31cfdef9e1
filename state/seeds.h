// SPDX-License-Identifier: GPL-3.0-or-later
// The seeds of a run's games: one number a person can type back (--seed)
// for every game, and the generator seed it gives.
#pragma once

#include <cstdint>

namespace perna {

// The generator seed of game `index` of a run seeded with `seed`.
uint64_t GameSeed(uint64_t seed, uint64_t index);

// The run seed whose game 0 has the generator seed `gameSeed`:
// GameSeed(RunSeedOf(g), 0) == g for every g. It is the --seed that starts
// that game again, whatever seed a record holds.
uint64_t RunSeedOf(uint64_t gameSeed);

}  // namespace perna
