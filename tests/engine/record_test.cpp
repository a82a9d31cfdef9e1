// SPDX-License-Identifier: GPL-3.0-or-later
// Game records: the generator is pinned, every kind of input survives a
// write and a read, a checked-in record replays to its known end, and a
// record that does not fit is refused with the line that is wrong.
#include "state/record.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "sim/headless_host.h"
#include "sim/replay.h"
#include "sim/sim.h"
#include "state/rng.h"

namespace perna {
namespace {

// A build, compiler or library change that alters the generator would make
// every seed and record mean another game.
TEST(Generator, FixedSeedGivesFixedFirstDraws) {
  Mt19937Rng rng(77);
  std::ostringstream got;
  for (int i = 0; i < 5; ++i) got << std::hexfloat << rng.Rnd() << " ";
  EXPECT_EQ(got.str(),
            "0x1.e2c1c17e7f5ap-3 0x1.f9797c690a714p-2 0x1.8d307315c53f4p-3 "
            "0x1.fdbf297912825p-1 0x1.31019b21e2f3cp-1 ");
  // perna-sim's game 0 of the run seeded 77, as its records name it.
  EXPECT_EQ(GameSeed(77, 0), 4085782496002040904u);
}

// Every kind of input, every header: written, read back, the same.
TEST(Record, WritesAndReadsBackEveryInputAndBothBeginnings) {
  GameRecord r;
  r.seed = 18446744073709551615u;
  r.setup = RecordSetup{4, false, false, true, true, 0, 3};
  r.carried.tutorialShown = {0, 0, 1, 0, 1, 0, 0, 1};
  r.carried.battleTutorialShown = 1;
  r.carried.computerCardSlot = 9;
  r.strong = {false, true};
  r.strongThinking = 3;
  using K = Input::Kind;
  r.inputs = {{K::Menu, 1, 0, 2, 0},
              {K::Card, 1, 0, 9, CardUseBoard},
              {K::Cancel, 2, 1, 0, CardDiscard},
              {K::Answer, 3, 0, 1, 0},
              {K::Command, 4, 1, 3, 0},
              {K::Card, 4, 1, 0, CardUseBattle},
              {K::Settings, 5, 0, 0, 2},
              {K::Save, 5, 0, 0, 0},
              {K::Quit, 32767, 0, 0, 0}};
  std::string text = FormatRecordHeader(r);
  for (const Input& in : r.inputs) text += FormatInput(in) + "\n";
  std::string error;
  const auto back = ParseRecord(text, error);
  ASSERT_TRUE(back) << error << "\n" << text;
  EXPECT_EQ(back->seed, r.seed);
  EXPECT_EQ(back->setup, r.setup);
  EXPECT_EQ(back->carried, r.carried);
  EXPECT_EQ(back->strong, r.strong);
  EXPECT_EQ(back->strongThinking, 3);
  EXPECT_EQ(back->inputs, r.inputs);
  // A record from before the second way of thinking says nothing of it.
  r.strongThinking = 1;
  const std::string first = FormatRecordHeader(r);
  EXPECT_EQ(first.find("thinking"), std::string::npos) << first;
  const auto old = ParseRecord(first, error);
  ASSERT_TRUE(old) << error;
  EXPECT_EQ(old->strongThinking, 1);
  // Under the header, a comment names the seed a person types to play it again.
  EXPECT_NE(text.find("\n# --seed " + std::to_string(RunSeedOf(r.seed)) + " starts this game"),
            std::string::npos)
      << text;
  EXPECT_EQ(back->inputLines.front(), 7);

  // A game resumed from a save keeps the save's bytes and the guide setting.
  GameRecord resumed;
  resumed.seed = 3;
  SavedGame g;
  g.turnNumber = 40;
  g.players[0].hp = g.players[0].maxHp = 150;
  g.players[1].hp = g.players[1].maxHp = 200;
  g.players[1].character = 1;
  g.characterBPlayer = 1;
  g.mapScale = 2;
  g.board[0] = CellStart;
  for (int i = 1; i < 79; ++i) g.board[i] = CellEmpty;
  g.board[79] = CellGoal;
  g.messageSpeed = 2;
  g.soundOn = 1;
  ASSERT_EQ(ValidateSavedGame(g), "");
  resumed.resumed = EncodeSaveRecord(g);
  resumed.tutorialOn = 1;
  const auto back2 = ParseRecord(FormatRecordHeader(resumed), error);
  ASSERT_TRUE(back2) << error;
  EXPECT_EQ(back2->resumed, resumed.resumed);
  EXPECT_EQ(back2->tutorialOn, 1);
  EXPECT_FALSE(back2->setup);
  // Without the stronger computer the header has no line for it.
  EXPECT_EQ(FormatRecordHeader(resumed).find("strong"), std::string::npos);
  EXPECT_EQ(back2->strong, (std::array<bool, 2>{}));
}

struct BadRecord {
  const char* name;
  std::string text;
  std::string expected;  // the start of the message
};

void PrintTo(const BadRecord& b, std::ostream* os) { *os << b.name; }

const std::string kHead =
    "perna-record 1\nseed 5\nnew map=2 players=0:person,1:computer guide=off sound=on speed=1\n"
    "carry guides=00000000 battle-guide=0 com-card=0\n";

// The same game in the present format, which has the turn digests.
const std::string kHead2 = "perna-record 2" + kHead.substr(kHead.find('\n'));

class RecordRefused : public testing::TestWithParam<BadRecord> {};

TEST_P(RecordRefused, NamingTheLine) {
  std::string error;
  EXPECT_FALSE(ParseRecord(GetParam().text, error));
  EXPECT_EQ(error.substr(0, GetParam().expected.size()), GetParam().expected) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecordRefused,
    testing::Values(
        BadRecord{"Empty", "", "line 1: the record ends before the format line"},
        BadRecord{"NotARecord", "DATA0\n", "line 1: not a game record"},
        BadRecord{"StrongPlayerUnknown", kHead + "strong players=2\n",
                  "line 5: expected \"strong players=0|1|0,1\""},
        BadRecord{"StrongTwice", kHead + "strong players=0\nstrong players=1\n", "line 6:"},
        BadRecord{"StrongThinkingUnknown", kHead + "strong players=1 thinking=4\n",
                  "line 5: expected \"strong players=0|1|0,1\""},
        BadRecord{"StrongAfterAnInput", kHead + "1 menu 0 1\nstrong players=1\n", "line 6:"},
        BadRecord{"OtherVersion", "perna-record 3\n", "line 1: a record of format version 3"},
        BadRecord{"NoSeed", "perna-record 1\n", "line 2: the record ends before the seed"},
        BadRecord{"SeedTooBig", "perna-record 1\nseed 18446744073709551616\n", "line 2:"},
        BadRecord{"MapOutOfRange",
                  "perna-record 1\nseed 5\nnew map=5 players=0:person,1:computer guide=off "
                  "sound=on speed=1\n",
                  "line 3: map="},
        BadRecord{"BothCharactersTheSame",
                  "perna-record 1\nseed 5\nnew map=2 players=0:person,0:computer guide=off "
                  "sound=on speed=1\n",
                  "line 3: players="},
        BadRecord{"ShortSave", "perna-record 1\nseed 5\nresume guide=off save=00ff\n",
                  "line 3: save="},
        BadRecord{"NoCarry", kHead.substr(0, kHead.rfind("carry")) + "1 menu 0 1\n", "line 4:"},
        BadRecord{"CutOff", kHead + "1 menu 0 1\n3 me", "line 6: the record is cut off"},
        BadRecord{"DigestInVersion1", kHead + "2 digest 0123abcd\n",
                  "line 5: a turn digest in a record of format version 1"},
        BadRecord{"DigestNotHex", kHead2 + "2 digest 0123abcz\n", "line 5: a turn digest is"},
        BadRecord{"DigestTooShort", kHead2 + "2 digest 123abcd\n", "line 5: a turn digest is"},
        BadRecord{"DigestTurnDoesNotGrow", kHead2 + "2 digest 00000000\n2 digest 00000001\n",
                  "line 6: the turn does not grow"},
        BadRecord{"DigestBeforeAnEarlierInput", kHead2 + "3 menu 0 1\n2 digest 00000000\n",
                  "line 6: the turn goes backwards"},
        BadRecord{"InputBeforeTheDigestsTurn", kHead2 + "4 digest 00000000\n3 menu 0 1\n",
                  "line 6: the turn goes backwards"},
        BadRecord{"DigestAfterQuit", kHead2 + "3 quit 0\n4 digest 00000000\n",
                  "line 6: a turn digest after the game was quit"},
        BadRecord{"UnknownInput", kHead + "1 jump 0 1\n", "line 5: unknown input \"jump\""},
        BadRecord{"MenuButtonOutOfRange", kHead + "1 menu 0 6\n", "line 5: a menu choice"},
        BadRecord{"CardSlotOutOfRange", kHead + "1 card 0 use 10\n", "line 5: a card"},
        BadRecord{"PlayerTwo", kHead + "1 answer 2 0\n", "line 5: the player is 0 or 1"},
        BadRecord{"TurnBackwards", kHead + "3 menu 0 1\n1 menu 0 1\n",
                  "line 6: the turn goes backwards"},
        BadRecord{"InputAfterQuit", kHead + "3 quit 0\n3 menu 0 1\n",
                  "line 6: an input after the game was quit"}),
    [](const testing::TestParamInfo<BadRecord>& p) { return p.param.name; });

struct Replay {
  GameState s;
  std::string note;
  std::vector<std::string> sounds;
};

Replay ReplayText(const std::string& text) {
  std::string error;
  const std::optional<GameRecord> r = ParseRecord(text, error);
  EXPECT_TRUE(r) << error;
  Replay out;
  if (!r) return out;
  InitFixedTables(out.s);
  HeadlessHost host(out.s);
  Mt19937Rng rng(r->seed);
  Game g(out.s, host, rng);
  host.Attach(&g);
  ReplayPolicy policy(*r, g);
  host.SetPolicy(&policy);
  host.onSound = [&out](std::string_view n) { out.sounds.emplace_back(n); };
  StartFromRecord(g, *r);
  try {
    const bool ended = host.PlayGame(32767);
    if (host.quit()) {
      out.note = "quit";
    } else {
      EXPECT_TRUE(ended);
      EXPECT_TRUE(policy.finished()) << policy.NextLine();
    }
  } catch (const RecordMismatch& e) {
    out.note = e.what();
  } catch (const RecordEnded& e) {
    out.note = "ended: " + e.where;
  }
  return out;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string kGolden = std::string(PERNA_TEST_RECORDS) + "/person_vs_computer.txt";

// A person against the computer on the short map, with a save and the sound
// switched off and on again: the same end every time.
TEST(Record, CheckedInGameReplaysToItsKnownEnd) {
  const Replay r = ReplayText(Slurp(kGolden));
  EXPECT_EQ(r.note, "");
  EXPECT_TRUE(r.s.gameOver);
  EXPECT_EQ(r.s.turnNumber, 77);
  EXPECT_EQ(r.s.players[0].position, 60);
  EXPECT_EQ(r.s.players[1].position, 79);  // the computer won
  EXPECT_EQ(r.s.board[r.s.players[1].position], CellGoal);
  // With the sound on all along there would be 691.
  EXPECT_EQ(r.sounds.size(), 592u);
}

// A person against つよい, recorded once in each way it has thought (each
// before there was a next): each replays to its known end with every turn's
// digest as recorded, so a change to any way of thinking shows.
TEST(Record, GamesOfEachWayOfThinkingReplayToTheirEnd) {
  const struct {
    const char* file;
    int thinking;
    int turns;
  } cases[] = {{"strong_first_way.txt", 1, 70},
               {"strong_second_way.txt", 2, 63},
               {"strong_third_way.txt", 3, 77}};
  for (const auto& c : cases) {
    std::string error;
    const std::optional<GameRecord> r =
        ParseRecord(Slurp(std::string(PERNA_TEST_RECORDS) + "/" + c.file), error);
    ASSERT_TRUE(r) << c.file << ": " << error;
    EXPECT_EQ(r->strong, (std::array<bool, 2>{false, true})) << c.file;
    EXPECT_EQ(r->strongThinking, c.thinking) << c.file;
    EXPECT_FALSE(r->turns.empty()) << c.file << " has no digests to hold the game to";
    const RecordOutcome out = PlayRecordThrough(*r);
    EXPECT_EQ(out.kind, RecordOutcome::Kind::Finished) << c.file << ": " << out.why;
    EXPECT_EQ(out.state.turnNumber, c.turns) << c.file;
  }
}

// Cutting the checked-in game short, or changing one input, is noticed.
TEST(Record, ReplayStopsWhereTheRecordStopsOrNoLongerFits) {
  const std::string text = Slurp(kGolden);
  // The first 11 lines: the record stops at a turn menu of player 0.
  std::string head;
  std::istringstream in(text);
  std::string line;
  for (int i = 0; i < 11 && std::getline(in, line); ++i) head += line + "\n";
  const Replay stopped = ReplayText(head);
  EXPECT_EQ(stopped.note.rfind("ended: player 0's", 0), 0u) << stopped.note;

  // The person quits at that menu.
  const int turn = stopped.s.turnNumber;
  const Replay quit = ReplayText(head + std::to_string(turn) + " quit 0\n");
  EXPECT_EQ(quit.note, "quit");
  EXPECT_EQ(quit.s.turnNumber, turn);

  // A battle command where the game asks for the turn menu.
  const Replay wrong = ReplayText(head + std::to_string(turn) + " command 0 1\n");
  EXPECT_NE(
      wrong.note.find("line 12 (\"" + std::to_string(turn) + " command 0 1\"): the game at turn " +
                      std::to_string(turn) + " waits for player 0's turn menu"),
      std::string::npos)
      << wrong.note;

  // Settings that change nothing (the sound is off at this turn) were never
  // recorded: refused.
  const Replay same = ReplayText(head + std::to_string(turn) + " settings 0 off 3\n");
  EXPECT_NE(same.note.find("the game refused this input"), std::string::npos) << same.note;
}

// The title's "続きから" asks how a record's game stands: the checked-in
// game reached the goal; cut short, or quit, it can be played on from where
// it stopped; a line that does not fit makes it broken, naming the line.
TEST(Record, PlayedThroughItSaysWhetherTheGameCanBePlayedOn) {
  const std::string whole = Slurp(kGolden);
  const std::string cut = whole.substr(0, whole.find("\n19 menu 0 2\n") + 1);
  const std::string quit = cut + "19 quit 0\n";
  std::string broken = whole;
  broken.replace(broken.find("\n3 menu 0 1\n"), 12, "\n3 answer 0 1\n");
  using K = RecordOutcome::Kind;
  const struct {
    const char* name;
    std::string text;
    K kind;
    std::string why;
  } cases[] = {{"whole", whole, K::Finished, ""},
               {"cut", cut, K::Unfinished, ""},
               {"quit", quit, K::Unfinished, ""},
               {"broken", broken, K::Broken, "line 7 (\"3 answer 0 1\")"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<GameRecord> r = ParseRecord(c.text, error);
    ASSERT_TRUE(r) << error;
    const RecordOutcome out = PlayRecordThrough(*r);
    EXPECT_EQ(out.kind, c.kind) << out.why;
    EXPECT_EQ(out.why.substr(0, c.why.size()), c.why);
  }
  // Where the quit game stands is where the person left it: at turn 19's menu.
  std::string error;
  const RecordOutcome quitAt = PlayRecordThrough(*ParseRecord(quit, error));
  EXPECT_EQ(quitAt.state.turnNumber, 19);
  EXPECT_EQ(quitAt.state.box.kind, Box::TurnMenu);
}

}  // namespace
}  // namespace perna
