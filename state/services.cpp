// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "state/game.h"
#include "state/geometry.h"

namespace perna {

void Game::PlayEffectSound(std::string_view name) {
  // Only the exact value 1 counts as sound on. A timeless host gets no sound unless it is also
  // traced, so a trace still holds the sounds of a game run without real time.
  if (s.soundOn == 1 && (!host.Timeless() || host.Traced())) host.PlaySound(name);
}

std::string_view Game::BackgroundFor(int position) const {
  // An area's last screen has a background of its own, leading to the next.
  const int m = s.mapScale;
  constexpr int kScreen = geometry::kCellsPerScreen;
  // The tests run from the lowest bound up, and each relies on the ones before it having failed;
  // reordering them would give early positions a later area's picture. The last area has no second
  // background.
  if (position < AreaStart(1, m) - kScreen) return "back1";
  if (position < AreaStart(1, m)) return "back1b";
  if (position < AreaStart(2, m) - kScreen) return "back2";
  if (position < AreaStart(2, m)) return "back2b";
  if (position < AreaStart(3, m) - kScreen) return "back3";
  if (position < AreaStart(3, m)) return "back3b";
  return "back4";
}

// The sum is made as an int, so it can't wrap in 16 bits before ClampStat sees it. HP is not held
// to max HP here, and an unknown stat changes nothing.
void Game::AddStat(int player, int stat, int delta) {
  PlayerState& p = s.players[player];
  int16_t* field = nullptr;
  switch (stat) {
    case StatHp:
      field = &p.hp;
      break;
    case StatMaxHp:
      field = &p.maxHp;
      break;
    case StatAttack:
      field = &p.attack;
      break;
    case StatAlchemy:
      field = &p.alchemy;
      break;
    case StatAgility:
      field = &p.agility;
      break;
    default:
      return;
  }
  *field = ClampStat(*field + delta);
}

// With duplicates the lowest slot wins. The -1 for a missing card can go straight to RemoveCard,
// which ignores it.
int Game::FindCard(int player, int itemId) const {
  const PlayerState& p = s.players[player];
  for (int i = 0; i < p.cardCount && i < kHandSize; ++i) {
    if (p.cards[i] == itemId) return i;
  }
  return -1;
}

void Game::AddCard(int player, int itemId) {
  PlayerState& p = s.players[player];
  if (p.cardCount >= kHandSize) return;  // callers check for a full hand first
  p.cards[p.cardCount] = static_cast<int16_t>(itemId);
  ++p.cardCount;
}

void Game::RemoveCard(int player, int slot) {
  PlayerState& p = s.players[player];
  if (slot < 0 || slot >= p.cardCount) return;
  // Closes the gap and keeps the order: 7, 8, 9 without slot 1 becomes 7, 9 with a count of 2. The
  // old last slot keeps its 9, so readers must go by cardCount, and slot numbers found earlier
  // above the gap are now one too high.
  for (int i = slot; i + 1 < p.cardCount; ++i) p.cards[i] = p.cards[i + 1];
  --p.cardCount;
}

std::string Game::PositionLabel(int position, int mapScale) {
  static constexpr text::Literal kAreaNames[4] = {N_("海岸"), N_("森"), N_("山"), N_("洞窟")};
  int area = 0;
  while (area < 3 && position >= AreaStart(area + 1, mapScale)) ++area;
  // The screen within the area and the cell on it, both counted from 1.
  const int inArea = position - AreaStart(area, mapScale);
  const Text label = F("%s%d-%d", T(kAreaNames[area]), geometry::ScreenOf(inArea) + 1,
                       geometry::CellOnScreen(inArea) + 1);
  return std::string(label.shown());
}

void Game::ShowStatus(int player) {
  // Set before the early return, so shownHand_ is right even when the host presents nothing.
  shownHand_ = player;
  if (!host.Presents()) return;
  const PlayerState& p = s.players[player];
  StatusView v;
  v.nameLine = StatusNameLine(player);
  v.hp = p.hp;
  v.maxHp = p.maxHp;
  v.attack = p.attack;
  v.alchemy = p.alchemy;
  v.agility = p.agility;
  v.place = PositionLabel(p.position, s.mapScale);
  v.hand = {p.cardCount, p.cards};
  host.ShowStatus(player, v);
}

void Game::ShowHand(int player) {
  const PlayerState& p = s.players[player];
  shownHand_ = player;
  host.ShowHand(player, {p.cardCount, p.cards});
}

std::string Game::StatusNameLine(int player) const {
  const PlayerState& p = s.players[player];
  const Text name = CharacterName(p.character == 0 ? 0 : 1);
  Text line = p.controller == Computer ? F("COM %s", name) : name;
  // Conditions 1 to 4 share one mark and 5 has its own; any other value adds none.
  if (p.condition >= 1 && p.condition <= 4) {
    line += T("(休)");
  } else if (p.condition == 5) {
    line += T("(鈍)");
  }
  return std::string(line.shown());
}

}  // namespace perna
