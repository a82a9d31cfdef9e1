// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games without a window, for perna-sim, soak runs and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sim/headless_host.h"
#include "state/game.h"
#include "state/seeds.h"

namespace perna {

struct NewGameOptions {
  int mapScale = 3;
  bool tutorial = false;
  bool player0Person = false;  // else both players are the computer
};

// Sets up a new game the way the set-up screen's "OK" does, with character 0
// as player 0 and character 1 as player 1.
void SetUpNewGame(Game& g, const NewGameOptions& o);

}  // namespace perna
