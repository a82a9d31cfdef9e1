// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/sim.h"

namespace perna {

// Player 1 is fixed as the computer; only player 0 can vary.
void SetUpNewGame(Game& g, const NewGameOptions& o) {
  g.SetUpNewGame({true, !o.player0Person, true, o.mapScale, o.tutorial});
}

}  // namespace perna
