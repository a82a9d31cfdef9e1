// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games without a window, for perna-sim, soak runs and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/headless_host.h"
#include "state/game.h"

namespace perna {

struct NewGameOptions {
  int mapScale = 3;
  bool tutorial = false;
  bool player0Person = false;  // else both players are the computer
};

// Sets up a new game the way the set-up screen's "OK" does, with character 0
// as player 0 and character 1 as player 1.
void SetUpNewGame(Game& g, const NewGameOptions& o);

// The generator seed of game `index` of a run seeded with `seed`.
uint64_t GameSeed(uint64_t seed, uint64_t index);

// The run seed whose game 0 has the generator seed `gameSeed`:
// GameSeed(RunSeedOf(g), 0) == g for every g. It is the --seed that starts
// that game again, whatever seed a record holds.
uint64_t RunSeedOf(uint64_t gameSeed);

}  // namespace perna
