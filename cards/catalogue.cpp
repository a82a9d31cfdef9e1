// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/catalogue.h"

#include <array>

#include "state/codes.h"
#include "state/game.h"

namespace perna {
namespace {

// Keeps the name and tool-tip text of each item in two arrays indexed by item id, and decides
// which items a card choice accepts. The arrays are built on the first lookup and then shared, so
// the references handed out stay valid while the program runs. An id out of range gives a shared
// empty string.
struct Catalogue {
  std::array<std::string, kItemCount> name;
  std::array<std::string, kItemCount> text;
  Catalogue() {
    name = {"しいの実", "りんご", "火", "水", "岩", "金属", "", "", "", "", "", "", "金貨", "銀貨"};
    text = {"HPが20%回復します",
            "HPが全回復します",
            "練成の材料になります",
            "練成の材料になります",
            "練成の材料になります",
            "練成の材料になります",
            "",
            "",
            "",
            "",
            "",
            "",
            "攻撃力が50%アップします\r\n複数持っていても効果は変わりません",
            "練成力が50%アップします\r\n複数持っていても効果は変わりません"};
    // Fills the six blanks left above, ids 6 to 11, whose step count is the id minus 5.
    for (int id = Move1; id <= Move6; ++id) {
      const std::string n = std::to_string(id - 5);
      name[id] = n + "進める";
      text[id] = n + "進むことができます";
    }
  }
};

const Catalogue& Items() {
  static const Catalogue c;
  return c;
}

const std::string kUnknown;

}  // namespace

const std::string& ItemName(int id) {
  return id >= 0 && id < kItemCount ? Items().name[id] : kUnknown;
}

const std::string& ItemText(int id) {
  return id >= 0 && id < kItemCount ? Items().text[id] : kUnknown;
}

bool Game::Pickable(int mode, int item) {
  switch (mode) {
    case CardUseBoard:
      return item == Acorn || item == Apple || (item >= Move1 && item <= Move6);
    case CardUseBattle:
      // Relies on the healing and material ids being consecutive; move cards and coins fall
      // outside.
      return item >= Acorn && item <= Metal;
    case CardDiscard:
      return true;
    default:
      return false;
  }
}

}  // namespace perna
