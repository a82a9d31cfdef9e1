// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/save_record.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace perna::test {
namespace {

// Pins the save format and the rules for what a save may hold. Most tests start from one sample
// game, written into the fixture's state and captured as a SavedGame; they change a copy, then
// encode it and parse the bytes, or hand it straight to the validator. The byte-level tests fix
// the layout and what is refused in it, the game-level tests mark the edge between reachable and
// unreachable games from both sides, and the last two put the same rules to live states instead of
// saves.
class SaveRecordTest : public GameFixture {
 protected:
  // Writes into the fixture's s as well as returning the capture, so a test can compare a restored
  // game with s afterwards. Fields not set here keep the fixture's values, such as map scale 3
  // with its goal on cell 119. LayoutByteByByte spells out these numbers, so a change here needs
  // the same change there.
  SavedGame Sample() {
    s.turnNumber = 0x1234;
    s.firstPlayer = 0;
    s.currentPlayer = 1;
    PlayerState& a = s.players[0];
    a.hp = -2;  // negative values keep their two's complement bytes
    a.maxHp = 300;
    a.cardCount = 3;
    // Only the first three slots are in hand, but all ten are stored. The 13 in slot 9 shows that
    // slots past cardCount reach the record too.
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

// Numbers are 16-bit with the low byte first: turn 0x1234 becomes 34 12, and 300 (0x012C) becomes
// 2C 01. A player takes 42 bytes, so player 0 starts at 6 and player 1 at 48; player 1's position
// is at 48 + 36 = 84. The board has one byte per cell from 94 to 293, which puts the two settings
// at 294 and 296 and the end at 298. Moving any field would make existing saves read as other
// games.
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

// Comparing encodings shows that decoding loses nothing the record holds; comparing the restored
// state with s shows that the values also land in the right fields. The 42 on cell 150 has to come
// through as well, since the whole board is compared. ParseSaveFile takes no part here, so the
// sample's negative hp need not pass the loading rules.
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
  // The unchanged record has to load first; otherwise the refusals below could come from the
  // sample itself and not from the damaged byte.
  game.players[0].hp = 100;
  const SaveRecord good = EncodeSaveRecord(game);
  EXPECT_TRUE(ParseSaveFile(good.data(), good.size()).game.has_value())
      << ParseSaveFile(good.data(), good.size()).error;
  // The size must match exactly: one byte short (297) and one byte over (299) are both refused,
  // even though the bytes that are there are good.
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
    // Each case damages a fresh copy, so one fault never hides behind an earlier one.
    SaveRecord bad = good;
    bad[c.at] = c.value;
    // The sample's turn is 0x1234, so clearing only the low byte would leave 0x1200, turn 4608.
    // Both bytes must go to make turn 0. In the other cases the high byte is already 0 or the
    // field is a single byte, so one write is enough.
    if (c.at == 0) bad[1] = 0;
    const LoadResult res = ParseSaveFile(bad.data(), bad.size());
    EXPECT_FALSE(res.game.has_value()) << c.what;
    EXPECT_FALSE(res.error.empty()) << c.what;
  }
}

// The loader and the invariant checker are one rule: a record whose fields
// are each in range still fails when its game is one the rules never reach.
TEST_F(SaveRecordTest, UnreachableGamesAreRefused) {
  // These changes are made to the game and not to its bytes, then go through encoding and parsing,
  // so it is the loader itself that must apply the rules across fields. For example, hp 500 fits
  // its field but is above the sample's max hp of 300.
  SavedGame good = Sample();
  good.players[0].hp = 100;
  ASSERT_EQ(ValidateSavedGame(good), "");
  struct Case {
    const char* what;
    std::function<void(SavedGame&)> change;
  } cases[] = {
      {"hp above max", [](SavedGame& save) { save.players[0].hp = 500; }},
      {"hp below the stats' floor", [](SavedGame& save) { save.players[1].hp = -kStatLimit - 1; }},
      {"turns without a condition",
       [](SavedGame& save) {
         // The two fields must agree in both directions: turns left need a condition, and the next
         // case shows that a condition needs turns left.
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

// Saves that no game can write, each refused with what it breaks. Every
// field stays within its int16; each game is one the rules never reach.
TEST_F(SaveRecordTest, EachUnreachableSaveSaysWhatItBreaks) {
  // Beyond the refusal, the kind of fault must match, so each change should break one rule only.
  // That is why "max hp below the floor" lowers hp along with maxHp: left at its old value, hp
  // would also be above the maximum.
  SavedGame good = Sample();
  good.players[0].hp = 100;
  ASSERT_EQ(ValidateSavedGame(good), "");
  struct Case {
    const char* what;
    std::function<void(SavedGame&)> change;
    Fault fault;
  } cases[] = {
      {"player 1 on the goal", [](SavedGame& save) { save.players[1].position = 119; },
       Fault::Position},
      {"player 0 on the goal", [](SavedGame& save) { save.players[0].position = 119; },
       Fault::Position},
      {"below the start", [](SavedGame& save) { save.players[1].position = -1; }, Fault::Position},
      {"past the goal", [](SavedGame& save) { save.players[1].position = 150; }, Fault::Position},
      {"turn 32767", [](SavedGame& save) { save.turnNumber = 32767; }, Fault::Turn},
      {"turn past the ceiling", [](SavedGame& save) { save.turnNumber = kTurnCeiling + 1; },
       Fault::Turn},
      {"turn -32767", [](SavedGame& save) { save.turnNumber = -32767; }, Fault::Turn},
      {"max hp 32767", [](SavedGame& save) { save.players[0].maxHp = save.players[0].hp = 32767; },
       Fault::Stats},
      {"max hp past the limit", [](SavedGame& save) { save.players[1].maxHp = kStatLimit + 1; },
       Fault::Stats},
      {"max hp below the floor",
       [](SavedGame& save) { save.players[1].maxHp = save.players[1].hp = -kStatLimit - 1; },
       Fault::Stats},
      {"attack past the limit", [](SavedGame& save) { save.players[0].attack = kStatLimit + 1; },
       Fault::Stats},
      {"alchemy below the limit",
       [](SavedGame& save) { save.players[1].alchemy = -kStatLimit - 1; }, Fault::Stats},
      {"agility -32768", [](SavedGame& save) { save.players[0].agility = -32768; }, Fault::Stats},
      {"a second goal", [](SavedGame& save) { save.board[50] = CellGoal; }, Fault::Board},
      {"a second start", [](SavedGame& save) { save.board[7] = CellStart; }, Fault::Board},
      {"a strong enemy off its cell", [](SavedGame& save) { save.board[57] = CellBoss1; },
       Fault::Board},
      {"the wrong strong enemy", [](SavedGame& save) { save.board[88] = CellBoss3; }, Fault::Board},
      {"a strong enemy's cell an item", [](SavedGame& save) { save.board[118] = CellItem; },
       Fault::Board},
      {"an enemy opening the forest", [](SavedGame& save) { save.board[30] = CellEnemy; },
       Fault::Board},
      {"an enemy opening the cave", [](SavedGame& save) { save.board[90] = CellEnemy; },
       Fault::Board},
      {"asleep two turns",
       [](SavedGame& save) {
         // Two is the first refused length for sleep; EveryEdgeAGameCanReachLoads has one turn
         // loading.
         save.players[1].condition = CondAsleep;
         save.players[1].conditionTurns = 2;
       },
       Fault::Condition},
      {"four turns in the swamp", [](SavedGame& save) { save.players[0].conditionTurns = 4; },
       Fault::Condition},
      {"a six-turn detour",
       [](SavedGame& save) {
         // Six is one past the longest detour that loads, which is five turns. The swamp case
         // above works the same way, with four refused and three accepted.
         save.players[1].condition = CondDetourIce;
         save.players[1].conditionTurns = 6;
       },
       Fault::Condition},
      {"a lost card no item", [](SavedGame& save) { save.players[0].cards[9] = 14; }, Fault::Cards},
      {"sound 2", [](SavedGame& save) { save.soundOn = 2; }, Fault::Settings},
      {"player 0 the computer", [](SavedGame& save) { save.players[0].controller = Computer; },
       Fault::Players},
  };
  for (const auto& c : cases) {
    SavedGame changed = good;
    c.change(changed);
    const SaveRecord r = EncodeSaveRecord(changed);
    const LoadResult res = ParseSaveFile(r.data(), r.size());
    EXPECT_FALSE(res.game.has_value()) << c.what;
    // The error text is printed on a mismatch, which shows which rule answered first when a change
    // breaks more than the intended one.
    EXPECT_EQ(res.fault, c.fault) << c.what << ": " << res.error;
    EXPECT_FALSE(res.error.empty()) << c.what;
  }
  // Ten bytes cannot be a record, so the fault is File, whatever the bytes hold, and not one of
  // the game rules.
  const uint8_t shortFile[10] = {};
  EXPECT_EQ(ParseSaveFile(shortFile, sizeof shortFile).fault, Fault::File);
}

// The edges of what a game can hold all load: the rule refuses nothing a
// game can write.
TEST_F(SaveRecordTest, EveryEdgeAGameCanReachLoads) {
  // The counterpart of the refusals above: cases here sit just inside limits that are crossed
  // there, such as cell 118 against 119 and kTurnCeiling against one more. When a limit moves,
  // change both tests. The games go straight to ValidateSavedGame, whose empty answer means that
  // no rule is broken.
  SavedGame good = Sample();
  good.players[0].hp = 100;
  const std::pair<const char*, std::function<void(SavedGame&)>> cases[] = {
      {"one cell before the goal", [](SavedGame& save) { save.players[1].position = 118; }},
      {"on the start", [](SavedGame& save) { save.players[0].position = 0; }},
      {"turn at the ceiling", [](SavedGame& save) { save.turnNumber = kTurnCeiling; }},
      {"turn 1", [](SavedGame& save) { save.turnNumber = 1; }},
      {"stats at the limit",
       [](SavedGame& save) {
         PlayerState& p = save.players[1];
         p.hp = p.maxHp = p.attack = p.alchemy = p.agility = kStatLimit;
       }},
      {"stats at the floor",
       [](SavedGame& save) {
         PlayerState& p = save.players[0];
         p.attack = p.alchemy = p.agility = -kStatLimit;
         p.hp = p.maxHp = 0;
       }},
      // Status-down cells took the maximum below 0, and acorns healed by a
      // fifth of it; then status-up cells raised both again.
      {"max hp below 0",
       [](SavedGame& save) {
         // Hp may be negative, and so may its maximum, as long as hp is not above it: -48 is under
         // -15.
         save.players[0].maxHp = -15;
         save.players[0].hp = -48;
       }},
      {"hp below 0 under a max above it",
       [](SavedGame& save) {
         save.players[1].maxHp = 10;
         save.players[1].hp = -23;
       }},
      {"stats and hp at the floor",
       [](SavedGame& save) {
         PlayerState& p = save.players[1];
         p.hp = p.maxHp = p.attack = p.alchemy = p.agility = -kStatLimit;
       }},
      {"every strong enemy beaten",
       [](SavedGame& save) { save.board[58] = save.board[88] = save.board[118] = CellEmpty; }},
      {"area entries as the board lays them",
       [](SavedGame& save) {
         // Cells 30 and 90 are refused above when they hold an enemy; other kinds of cell are
         // accepted there. The next case shows that the ban covers the entry cells alone and not
         // their neighbours 29, 31 and 89.
         save.board[30] = CellItem;
         save.board[60] = CellStatUp;
         save.board[90] = CellStatDown;
       }},
      {"enemies beside the entries",
       [](SavedGame& save) { save.board[29] = save.board[31] = save.board[89] = CellEnemy; }},
      {"asleep one turn",
       [](SavedGame& save) {
         save.players[1].condition = CondAsleep;
         save.players[1].conditionTurns = 1;
       }},
      {"three turns in the swamp", [](SavedGame& save) { save.players[0].conditionTurns = 3; }},
      {"a five-turn detour",
       [](SavedGame& save) {
         save.players[1].condition = CondDetourFire;
         save.players[1].conditionTurns = 5;
       }},
      {"a full hand", [](SavedGame& save) { save.players[0].cardCount = kHandSize; }},
      {"a longer map's leftovers past a short track",
       [](SavedGame& save) {
         // Scale 2 ends at cell 79 and has its strong enemies on 38, 58 and 78, where scale 3 has
         // them on 58, 88 and 118. Cell 58 therefore changes from CellBoss1 to CellBoss2. Cells
         // past 79 are not judged, so the enemy on 80 and the second goal on 119 do no harm, while
         // a second goal on the track is a Board fault.
         save.mapScale = 2;
         save.board[38] = CellBoss1;
         save.board[58] = CellBoss2;
         save.board[78] = CellBoss3;
         save.board[79] = CellGoal;
         save.board[80] = CellEnemy;  // the normal map's area entry
         save.board[119] = CellGoal;
         // The sample's position 117 would lie past this map's goal on 79, so the player has to
         // move back onto the track.
         save.players[0].position = 77;
       }},
  };
  for (const auto& [what, change] : cases) {
    SavedGame changed = good;
    change(changed);
    EXPECT_EQ(ValidateSavedGame(changed), "") << what;
  }
}

// Whatever MakeBoard lays passes the board rules, on every map.
TEST(SaveRules, EveryGeneratedBoardIsValid) {
  // Scales 2 to 4 are the ones the loader accepts; 1 and 5 are refused as malformed. With 300
  // seeds each, this lays 900 boards.
  for (int scale = 2; scale <= 4; ++scale) {
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      // A new state for each seed keeps one board's cells from reaching the next. The map and seed
      // in the failure message are enough to lay the same board again.
      GameState s;
      HeadlessHost host(s);
      Mt19937Rng rng(seed);
      Game g(s, host, rng);
      g.SetUpNewGame({true, false, true, scale, false});
      const Broken b = CheckReachableState(s, Moment::InPlay);
      ASSERT_FALSE(b) << "map " << scale << " seed " << seed << ": " << b.rule;
    }
  }
}

// A piece may stand on the goal only for the moment before the winner check.
TEST_F(SaveRecordTest, OnTheGoalOnlyAsTheGameEnds) {
  // Cell 119 is the goal at the fixture's scale 3. AnyTime lets a piece stand there and InPlay
  // does not, which is why a save with a player on the goal is refused.
  s.players[1].position = 119;
  EXPECT_FALSE(CheckReachableState(s, Moment::AnyTime)) << "after a turn or a battle action";
  EXPECT_EQ(CheckReachableState(s, Moment::InPlay).fault, Fault::Position);
  // The state stays the same over the three checks and only the label differs: "turn" and "battle"
  // may find a piece on the goal, while by "menu" the game should have ended.
  InvariantChecker checker;
  EXPECT_EQ(checker.Check(s, "turn"), "");
  EXPECT_EQ(checker.Check(s, "battle"), "");
  EXPECT_NE(checker.Check(s, "menu"), "");
}

}  // namespace
}  // namespace perna::test
