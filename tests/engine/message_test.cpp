// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "fixture.h"

namespace perna::test {
namespace {

// Checks how a message is typed, placed and timed, and beside that the position labels, the card
// and stat services and the rounding. The drawing tests read the fixture's log, where a drawn
// character is a line "char x y glyph"; this helper keeps those lines without their prefix. The
// log grows from message to message, so a test that shows several clears it in between. Near the
// end whole games are played twice, drawn and undrawn, and what was seen is compared.
std::vector<std::string> Chars(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const auto& l : log)
    if (l.rfind("char ", 0) == 0) out.push_back(l.substr(5));
  return out;
}

TEST_F(GameFixture, TypingTakesOneStepPerCharacterThenReadingPause) {
  const struct {
    int speed;
    long long ms;
  } cases[] = {{1, 15 * 100 + 101 * 5}, {2, 15 * 150 + 151 * 5}, {3, 1500}};
  for (const auto& c : cases) {
    s.messageSpeed = static_cast<int16_t>(c.speed);
    const long long start = host.now();
    Finish(g.ShowMessage(Text("ミト「うん、いいね！やろう！」")));
    EXPECT_EQ(host.now() - start, c.ms) << "speed " << c.speed;
  }
  const long long start = host.now();
  Finish(g.ShowMessage(Text("ミト「うん、いいね！やろう！」"), 1));
  EXPECT_EQ(host.now(), start) << "drawn at once";
}

TEST_F(GameFixture, GridPositionsAndLineBreaks) {
  Finish(g.ShowMessage(Text("あ\\い"), 1));
  EXPECT_EQ(Chars(log), (std::vector<std::string>{"0 0 あ", "0 18 い"}));
  log.clear();
  // A second mark right after one is drawn as a character.
  Finish(g.ShowMessage(Text("あ\\\\い"), 1));
  EXPECT_EQ(Chars(log), (std::vector<std::string>{"0 0 あ", "0 18 \\", "16 18 い"}));
  log.clear();
  // A trailing mark moves to the next line and draws nothing.
  Finish(g.ShowMessage(Text("あ\\"), 1));
  EXPECT_EQ(Chars(log), (std::vector<std::string>{"0 0 あ"}));
}

TEST_F(GameFixture, WrapAfterThirtySeventhCharacterThenMarkLeavesEmptyLine) {
  std::string text;
  for (int i = 0; i < 37; ++i) text += "ア";
  text += "\\イ";
  Finish(g.ShowMessage(Text(text), 1));
  const auto chars = Chars(log);
  ASSERT_EQ(chars.size(), 38u);
  EXPECT_EQ(chars[36], "576 0 ア");
  EXPECT_EQ(chars[37], "0 36 イ");
}

TEST_F(GameFixture, SkipEndsTypingAtOnce) {
  // A computer card click lands while the prompt is typed: the message stops.
  host.StartTimer(Timer::ComputerCard, 250);
  s.choiceState = ChoiceWaiting;
  s.cardMode = CardDiscard;
  s.chooser = 1;
  g.AddCard(1, Rock);
  s.computerCardSlot = 0;
  Finish(g.ShowMessage(Text("使用するカードをクリックしてください")));
  EXPECT_EQ(host.now(), 300);
  EXPECT_EQ(Chars(log).size(), 3u);
  EXPECT_EQ(s.choiceState, ChoiceDone);
}

TEST_F(GameFixture, PositionLabelsAndNameLine) {
  // The second number is the count of ten-cell stretches in each area. For 65 with 3, an area has
  // 30 cells: 65 / 30 gives the third area, and the 5 left over is cell 6 of its first stretch.
  const std::tuple<int, int, const char*> cases[] = {
      {0, 2, "海岸1-1"}, {9, 2, "海岸1-10"},  {10, 2, "海岸2-1"},
      {20, 2, "森1-1"},  {79, 2, "洞窟2-10"}, {29, 3, "海岸3-10"},
      {30, 3, "森1-1"},  {65, 3, "山1-6"},    {159, 4, "洞窟4-10"}};
  for (auto [pos, m, label] : cases) EXPECT_EQ(Game::PositionLabel(pos, m), label);
  s.players[1].condition = 2;
  EXPECT_EQ(g.StatusNameLine(1), "COM ミトリアス(休)");
  s.players[0].condition = 5;
  EXPECT_EQ(g.StatusNameLine(0), "ヴォルカス(鈍)");
  s.players[0].condition = 0;
  EXPECT_EQ(g.StatusNameLine(0), "ヴォルカス");
}

TEST_F(GameFixture, ServicesFindAddRemoveAndStats) {
  EXPECT_EQ(g.FindCard(0, Acorn), -1);
  for (int id : {Rock, Acorn, Fire, Acorn, Metal}) g.AddCard(0, id);
  EXPECT_EQ(g.FindCard(0, Acorn), 1);
  // The 3 is a slot, not a card: the second acorn goes and Metal moves down to close the gap.
  g.RemoveCard(0, 3);
  EXPECT_EQ(s.players[0].cardCount, 4);
  EXPECT_EQ((std::vector<int>(s.players[0].cards.begin(), s.players[0].cards.begin() + 4)),
            (std::vector<int>{Rock, Acorn, Fire, Metal}));
  // Only the count is cleared; Rock is still in the array at slot 0.
  s.players[0].cardCount = 0;
  EXPECT_EQ(g.FindCard(0, Rock), -1) << "slots past cardCount are never read";
  g.AddStat(0, StatHp, -s.players[0].hp);
  EXPECT_EQ(s.players[0].hp, 0);
  g.AddStat(0, StatMaxHp, 5);
  EXPECT_EQ(s.players[0].maxHp, 155);
  EXPECT_EQ(s.players[0].hp, 0);
  s.soundOn = 0;
  g.PlayEffectSound("good");
  EXPECT_TRUE(sounds.empty());
}

// What a whole game shows and plays, each with the game clock's time, and
// its turn digests; with `read` false nothing reads the messages, and only
// the sounds, the digests and the clock at the end are there.
std::vector<std::string> PlayWatched(uint64_t seed, int speed, bool fast, bool person,
                                     bool presented, bool read = true) {
  SeededGame played(seed);
  GameState& st = played.s;
  HeadlessHost& h = played.host;
  Game& game = played.g;
  RandomPolicy random(seed + 1);
  if (person) h.SetPolicy(&random);
  std::vector<std::string> calls;
  if (presented) h.SetCallLog(&calls);
  std::vector<std::string> seen;
  if (read) {
    h.onMessage = [&](std::string_view m) {
      seen.push_back(std::to_string(h.now()) + " " + std::string(m));
    };
  }
  h.onSound = [&](std::string_view n) {
    seen.push_back(std::to_string(h.now()) + " sound " + std::string(n));
  };
  game.onTurnEnded = [&](int turn, uint32_t digest) {
    seen.push_back("turn " + std::to_string(turn) + " " + std::to_string(digest));
  };
  game.fastComputerTurns = fast;
  SetUpNewGame(game, {2, true, person});
  st.messageSpeed = static_cast<int16_t>(speed);
  EXPECT_TRUE(h.PlayGame(2000));
  seen.push_back("end " + std::to_string(h.now()));
  return seen;
}

// The lines of a watched game but its messages.
std::vector<std::string> SoundsAndDigests(const std::vector<std::string>& seen) {
  std::vector<std::string> out;
  for (const std::string& line : seen) {
    const bool timed = !line.empty() && line[0] >= '0' && line[0] <= '9';
    if (!timed || line.find(" sound ") != std::string::npos) out.push_back(line);
  }
  return out;
}

// A run nobody watches (perna-sim, the look-ahead) leaves the drawing out
// and takes a message's typing as one wait: the clock, the messages, the
// sounds and the game must come out exactly as when everything is drawn.
TEST(RulesOnly, AGameNobodySeesRunsOnTheSameClockAsADrawnOne) {
  const struct {
    uint64_t seed;
    int speed;
    bool fast;
    bool person;
  } cases[] = {{1, 1, false, false}, {2, 2, false, true}, {3, 3, false, false},
               {4, 1, true, true},   {5, 2, true, false}, {6, 1, false, true}};
  for (const auto& c : cases) {
    const auto drawn = PlayWatched(c.seed, c.speed, c.fast, c.person, true);
    const auto unseen = PlayWatched(c.seed, c.speed, c.fast, c.person, false);
    ASSERT_GT(drawn.size(), 100u);
    EXPECT_EQ(unseen, drawn) << "seed " << c.seed;
    // Nobody reading either: no message is built, each measured from its
    // pattern and parts, and every sound still comes at its moment.
    const auto unread = PlayWatched(c.seed, c.speed, c.fast, c.person, false, false);
    EXPECT_EQ(unread, SoundsAndDigests(drawn)) << "seed " << c.seed;
  }
}

// After a quit no wait ends: a message nobody sees stops where it stands,
// as a step waiting in its frame would, and the clock does not move.
TEST(RulesOnly, AMessageNobodySeesNeverEndsAfterAQuit) {
  for (const int immediate : {0, 1}) {
    SeededGame played(1);
    played.g.SetUpPlayers({});
    played.host.Quit();
    EXPECT_FALSE(Finish(played.g.ShowMessage(F("あと%dマス", 3), immediate)));
    EXPECT_FALSE(Finish(played.g.ShowMessage(T("全滅しました"), immediate)));
    EXPECT_EQ(played.host.now(), 0);
  }
}

}  // namespace
}  // namespace perna::test
