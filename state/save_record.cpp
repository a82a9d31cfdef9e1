// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/save_record.h"

#include "state/invariants.h"

namespace perna {
namespace {

// Packs the saved part of a GameState into a fixed-size byte record and back, and checks saves
// before they are played. Saving captures, then encodes; loading decodes, then checks the values
// by restoring them into a scratch GameState. 16-bit values are stored low byte first, so 300
// becomes 44, 1 on any machine. A new saved field must be added to the capture, restore, encode
// and decode steps alike.
void Put16(SaveRecord& r, size_t at, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  r[at] = static_cast<uint8_t>(u & 0xFF);
  r[at + 1] = static_cast<uint8_t>(u >> 8);
}

int16_t Get16(const SaveRecord& r, size_t at) {
  // The bytes are joined as unsigned and only then taken as signed, so FE FF gives 0xFFFE and
  // comes back as -2.
  return static_cast<int16_t>(static_cast<uint16_t>(r[at] | (r[at + 1] << 8)));
}

// The 21 values of a player, in record order.
template <typename P, typename F>
void ForEachPlayerField(P& p, F&& f) {
  // This order is the record layout. Encoding and decoding both walk it, so moving a line would
  // make existing saves decode into the wrong fields.
  f(p.character);
  f(p.controller);
  f(p.hp);
  f(p.maxHp);
  f(p.attack);
  f(p.alchemy);
  f(p.agility);
  f(p.cardCount);
  for (auto& c : p.cards) f(c);
  f(p.position);
  f(p.condition);
  f(p.conditionTurns);
}

}  // namespace

SavedGame CaptureSavedGame(const GameState& s) {
  SavedGame g;
  g.turnNumber = s.turnNumber;
  g.firstPlayer = s.firstPlayer;
  g.currentPlayer = s.currentPlayer;
  g.players = s.players;
  g.characterBPlayer = s.characterBPlayer;
  g.mapScale = s.mapScale;
  g.board = s.board;
  g.messageSpeed = s.messageSpeed;
  g.soundOn = s.soundOn;
  return g;
}

// Overwrites only the saved fields; the rest of s keeps what it held.
void RestoreSavedGame(const SavedGame& g, GameState& s) {
  s.turnNumber = g.turnNumber;
  s.firstPlayer = g.firstPlayer;
  s.currentPlayer = g.currentPlayer;
  s.players = g.players;
  s.characterBPlayer = g.characterBPlayer;
  s.mapScale = g.mapScale;
  s.board = g.board;
  s.messageSpeed = g.messageSpeed;
  s.soundOn = g.soundOn;
}

SaveRecord EncodeSaveRecord(const SavedGame& g) {
  SaveRecord r{};
  using namespace save_offset;
  Put16(r, kTurn, g.turnNumber);
  Put16(r, kFirstPlayer, g.firstPlayer);
  Put16(r, kCurrentPlayer, g.currentPlayer);
  for (int i = 0; i < 2; ++i) {
    // at moves two bytes per value, so the 21 values fill 42 bytes from the player's offset.
    size_t at = i == 0 ? kPlayer0 : kPlayer1;
    ForEachPlayerField(g.players[i], [&](int16_t v) {
      Put16(r, at, v);
      at += 2;
    });
  }
  Put16(r, kCharacterBPlayer, g.characterBPlayer);
  Put16(r, kMapScale, g.mapScale);
  for (size_t i = 0; i < 200; ++i) r[kBoard + i] = g.board[i];
  Put16(r, kMessageSpeed, g.messageSpeed);
  Put16(r, kSoundOn, g.soundOn);
  return r;
}

SavedGame DecodeSaveRecord(const SaveRecord& r) {
  SavedGame g;
  using namespace save_offset;
  g.turnNumber = Get16(r, kTurn);
  g.firstPlayer = Get16(r, kFirstPlayer);
  g.currentPlayer = Get16(r, kCurrentPlayer);
  for (int i = 0; i < 2; ++i) {
    size_t at = i == 0 ? kPlayer0 : kPlayer1;
    // The visitor takes a reference here because it writes into the player.
    ForEachPlayerField(g.players[i], [&](int16_t& v) {
      v = Get16(r, at);
      at += 2;
    });
  }
  g.characterBPlayer = Get16(r, kCharacterBPlayer);
  g.mapScale = Get16(r, kMapScale);
  // Board entries take one byte each, unlike the 16-bit values around them.
  for (size_t i = 0; i < 200; ++i) g.board[i] = r[kBoard + i];
  g.messageSpeed = Get16(r, kMessageSpeed);
  g.soundOn = Get16(r, kSoundOn);
  return g;
}

Broken CheckSavedGame(const SavedGame& g) {
  // The settings ride along in the record; they are no rule of the game.
  if (g.messageSpeed < 1 || g.messageSpeed > 3)
    return {Fault::Settings, "message speed out of range"};
  if (g.soundOn != 0 && g.soundOn != 1) return {Fault::Settings, "sound flag out of range"};
  // Only a person saves, and the set-up screen gives player 0 to a person.
  if (g.players[0].controller != Person) return {Fault::Players, "player 0 is not a person"};
  // A fresh GameState gives the fields outside the record their defaults, so nothing of a running
  // game enters the check.
  GameState restored;
  RestoreSavedGame(g, restored);
  return CheckReachableState(restored, Moment::InPlay);
}

std::string ValidateSavedGame(const SavedGame& g) { return CheckSavedGame(g).rule; }

LoadResult ParseSaveFile(const uint8_t* data, size_t size) {
  LoadResult res;
  // The exact length must be settled before the copy, which reads kSaveRecordSize bytes from data
  // and would run past the end of a shorter file.
  if (size != kSaveRecordSize) {
    res.error =
        "file is " + std::to_string(size) + " bytes, not " + std::to_string(kSaveRecordSize);
    res.fault = Fault::File;
    return res;
  }
  SaveRecord r{};
  for (size_t i = 0; i < kSaveRecordSize; ++i) r[i] = data[i];
  SavedGame g = DecodeSaveRecord(r);
  Broken broken = CheckSavedGame(g);
  res.error = std::move(broken.rule);
  res.fault = broken.fault;
  if (!broken) res.game = g;
  return res;
}

}  // namespace perna
