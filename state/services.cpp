// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include "state/game.h"

namespace perna {

void Game::PlayEffectSound(std::string_view name) {
  if (s.soundOn == 1) host.PlaySound(name);
}

std::string Game::BackgroundFor(int position) const {
  const int m = s.mapScale;
  if (position < 10 * m - 10) return "back1";
  if (position < 10 * m) return "back1b";
  if (position < 20 * m - 10) return "back2";
  if (position < 20 * m) return "back2b";
  if (position < 30 * m - 10) return "back3";
  if (position < 30 * m) return "back3b";
  return "back4";
}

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
  *field = static_cast<int16_t>(*field + delta);
}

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
  for (int i = slot; i + 1 < p.cardCount; ++i) p.cards[i] = p.cards[i + 1];
  --p.cardCount;
}

std::string Game::PositionLabel(int position, int mapScale) {
  const int m = mapScale;
  std::string area;
  int t = 0;
  if (position < 10 * m) {
    area = "海岸";
    t = position + 1;
  } else if (position < 20 * m) {
    area = "森";
    t = position - 10 * m + 1;
  } else if (position < 30 * m) {
    area = "山";
    t = position - 20 * m + 1;
  } else {
    area = "洞窟";
    t = position - 30 * m + 1;
  }
  if (t % 10 != 0) return area + std::to_string(t / 10 + 1) + "-" + std::to_string(t % 10);
  return area + std::to_string(t / 10) + "-10";
}

void Game::ShowStatus(int player) {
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
  shownHand_ = player;
  host.ShowStatus(player, v);
}

void Game::ShowHand(int player) {
  const PlayerState& p = s.players[player];
  shownHand_ = player;
  host.ShowHand(player, {p.cardCount, p.cards});
}

std::string Game::StatusNameLine(int player) const {
  const PlayerState& p = s.players[player];
  std::string line = p.controller == Computer ? "COM " : "";
  line += s.characterNames[p.character == 0 ? 0 : 1];
  if (p.condition >= 1 && p.condition <= 4) {
    line += "(休)";
  } else if (p.condition == 5) {
    line += "(鈍)";
  }
  return line;
}

}  // namespace perna
