// SPDX-License-Identifier: GPL-3.0-or-later
#include "cards/catalogue.h"

#include <array>

#include "state/codes.h"
#include "state/game.h"

namespace perna {
namespace {

// By item id. Each text is its own msgid, so the catalogue holds every card
// whole (the move cards too, rather than a pattern with the steps in it).
// The names' lengths and cells are counted as the program compiles.
constexpr struct {
  text::Literal name;
  const char* text;
} kItems[kItemCount] = {
    {N_("しいの実"), N_("HPが20%回復します")},
    {N_("りんご"), N_("HPが全回復します")},
    {N_("火"), N_("練成の材料になります")},
    {N_("水"), N_("練成の材料になります")},
    {N_("岩"), N_("練成の材料になります")},
    {N_("金属"), N_("練成の材料になります")},
    {N_("1進める"), N_("1進むことができます")},
    {N_("2進める"), N_("2進むことができます")},
    {N_("3進める"), N_("3進むことができます")},
    {N_("4進める"), N_("4進むことができます")},
    {N_("5進める"), N_("5進むことができます")},
    {N_("6進める"), N_("6進むことができます")},
    {N_("金貨"), N_("攻撃力が50%アップします\n複数持っていても効果は変わりません")},
    {N_("銀貨"), N_("練成力が50%アップします\n複数持っていても効果は変わりません")},
};

struct Catalogue {
  std::array<std::string, kItemCount> name;
  std::array<std::string, kItemCount> text;
  Catalogue() {
    for (int id = 0; id < kItemCount; ++id) {
      name[id] = kItems[id].name.msgid;
      text[id] = kItems[id].text;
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

Text ShownItemName(int id) { return id >= 0 && id < kItemCount ? T(kItems[id].name) : Text(); }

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
