// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/save_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace perna::test {
namespace {

class SaveRecordTest : public GameFixture {
 protected:
  SavedGame Sample() {
    s.turnNumber = 0x1234;
    s.firstPlayer = 0;
    s.currentPlayer = 1;
    PlayerState& a = s.players[0];
    a.hp = -2;  // negative values keep their two's complement bytes
    a.maxHp = 300;
    a.cardCount = 3;
    a.cards = {4, 12, 6, 9, 9, 9, 9, 9, 9, 13};
    a.position = 117;
    a.condition = 5;
    a.conditionTurns = 2;
    s.players[1].position = 1;
    s.characterBPlayer = 1;
    s.board[150] = 42;  // beyond the track: stored as it is
    s.messageSpeed = 3;
    s.soundOn = 0;
    return CaptureSavedGame(s);
  }
};

TEST_F(SaveRecordTest, LayoutByteByByte) {
  const SaveRecord r = EncodeSaveRecord(Sample());
  ASSERT_EQ(r.size(), 298u);
  const std::pair<size_t, std::vector<uint8_t>> expected[] = {
      {0, {0x34, 0x12}},          // turn number
      {2, {0, 0}},                // first player
      {4, {1, 0}},                // current player
      {6, {0, 0}},                // player 0 character
      {8, {0, 0}},                // controller
      {10, {0xFE, 0xFF}},         // hp -2
      {12, {0x2C, 0x01}},         // max hp 300
      {14, {10, 0}},              // attack
      {16, {20, 0}},              // alchemy
      {18, {20, 0}},              // agility
      {20, {3, 0}},               // card count
      {22, {4, 0, 12, 0, 6, 0}},  // cards 0..2
      {40, {13, 0}},              // card slot 9
      {42, {117, 0}},             // position
      {44, {5, 0}},               // condition
      {46, {2, 0}},               // condition turns
      {48, {1, 0}},               // player 1 character
      {52, {200, 0}},             // player 1 hp
      {84, {1, 0}},               // player 1 position
      {90, {1, 0}},               // character B player
      {92, {3, 0}},               // map scale
      {94, {CellStart}},          // board cell 0
      {94 + 58, {CellBoss1}},
      {94 + 119, {CellGoal}},
      {94 + 150, {42}},
      {294, {3, 0}},  // message speed
      {296, {0, 0}},  // sound
  };
  for (const auto& [at, bytes] : expected) {
    for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(r[at + i], bytes[i]) << "offset " << at + i;
  }
}

TEST_F(SaveRecordTest, RoundTripIsIdentical) {
  const SavedGame g1 = Sample();
  const SaveRecord r1 = EncodeSaveRecord(g1);
  const SavedGame g2 = DecodeSaveRecord(r1);
  EXPECT_EQ(EncodeSaveRecord(g2), r1);
  GameState other;
  RestoreSavedGame(g2, other);
  EXPECT_EQ(other.players, s.players);
  EXPECT_EQ(other.board, s.board);
  EXPECT_EQ(other.messageSpeed, 3);
  EXPECT_EQ(other.soundOn, 0);
}

TEST_F(SaveRecordTest, MalformedRecordsAreRefused) {
  SavedGame game = Sample();
  game.players[0].hp = 100;  // the sample's -2 is a state the game never reaches
  const SaveRecord good = EncodeSaveRecord(game);
  EXPECT_TRUE(ParseSaveFile(good.data(), good.size()).game.has_value())
      << ParseSaveFile(good.data(), good.size()).error;
  EXPECT_FALSE(ParseSaveFile(good.data(), 297).game.has_value());
  std::vector<uint8_t> longer(good.begin(), good.end());
  longer.push_back(0);
  EXPECT_FALSE(ParseSaveFile(longer.data(), longer.size()).game.has_value());

  struct Corrupt {
    const char* what;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"map scale 1", 92, 1},
      {"map scale 5", 92, 5},
      {"position past goal", 42, 120},
      {"card count 11", 20, 11},
      {"item id 14", 22, 14},
      {"cell code 9", 94 + 5, 9},
      {"condition 6", 44, 6},
      {"message speed 0", 294, 0},
      {"sound 2", 296, 2},
      {"current player 2", 4, 2},
      {"character 2", 6, 2},
      {"no start", 94, CellItem},
      {"no goal", 94 + 119, CellEmpty},
      {"turn 0", 0, 0},
  };
  for (const auto& c : cases) {
    SaveRecord bad = good;
    bad[c.at] = c.value;
    if (c.at == 0) bad[1] = 0;
    const LoadResult res = ParseSaveFile(bad.data(), bad.size());
    EXPECT_FALSE(res.game.has_value()) << c.what;
    EXPECT_FALSE(res.error.empty()) << c.what;
  }
}

// The loader and the invariant checker are one rule: a record whose fields
// are each in range still fails when its game is one the rules never reach.
TEST_F(SaveRecordTest, UnreachableGamesAreRefused) {
  SavedGame good = Sample();
  good.players[0].hp = 100;
  ASSERT_EQ(ValidateSavedGame(good), "");
  struct Case {
    const char* what;
    std::function<void(SavedGame&)> change;
  } cases[] = {
      {"hp above max", [](SavedGame& save) { save.players[0].hp = 500; }},
      {"negative hp", [](SavedGame& save) { save.players[1].hp = -7; }},
      {"turns without a condition",
       [](SavedGame& save) {
         save.players[0].condition = CondNone;
         save.players[0].conditionTurns = 2;
       }},
      {"condition without turns", [](SavedGame& save) { save.players[0].conditionTurns = 0; }},
      {"one character twice", [](SavedGame& save) { save.players[1].character = 0; }},
      {"player 0 the computer", [](SavedGame& save) { save.players[0].controller = Computer; }},
  };
  for (const auto& c : cases) {
    SavedGame changed = good;
    c.change(changed);
    const SaveRecord r = EncodeSaveRecord(changed);
    const LoadResult res = ParseSaveFile(r.data(), r.size());
    EXPECT_FALSE(res.game.has_value()) << c.what;
    EXPECT_FALSE(res.error.empty()) << c.what;
  }
}

}  // namespace
}  // namespace perna::test
