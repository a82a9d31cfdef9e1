// SPDX-License-Identifier: GPL-3.0-or-later
// How much a stat changes on a status cell or as a battle reward.
#pragma once

#include "state/codes.h"
#include "state/rng.h"
#include "state/text.h"

namespace perna {

// The stats' names in the messages, by Stat.
inline constexpr text::Literal kStatNames[5] = {N_("HP"), N_("最大HP"), N_("攻撃力"), N_("練成力"),
                                                N_("瞬発力")};
inline Text StatName(int stat) { return T(kStatNames[stat]); }

// One draw. `stat` is StatMaxHp .. StatAgility; A gains more alchemy and
// agility, B more hit points and attack.
inline int RollStatChange(Rng& rng, int stat, bool characterA) {
  switch (stat) {
    case StatMaxHp:
      return (rng.R(characterA ? 2 : 4) + 1) * 5;
    case StatAttack:
      return characterA ? rng.R(3) + 1 : (rng.R(3) + 1) * 2;
    default:  // alchemy, agility
      return characterA ? (rng.R(3) + 1) * 2 : rng.R(3) + 1;
  }
}

}  // namespace perna
