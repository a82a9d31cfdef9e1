// SPDX-License-Identifier: GPL-3.0-or-later
// The game in English with the game's own catalogue: what a simulated game
// never shows (a tie at the goal, B declining the squirrel, the answers'
// captions, the status panel) reaches the host translated, every name and
// card has its English, and a message takes as long as in Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/catalogue.h"
#include "fixture.h"
#include "japanese_text.h"
#include "state/stat_change.h"
#include "state/text.h"

namespace perna::test {
namespace {

// A headless host that keeps what the window would show besides messages.
class ShowingHost final : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  std::vector<std::pair<std::string, std::string>> captions;
  std::vector<StatusView> statuses;
  void SetAnswerCaptions(std::string_view first, std::string_view second) override {
    captions.emplace_back(first, second);
  }
  void ShowStatus(int player, const StatusView& status) override {
    HeadlessHost::ShowStatus(player, status);
    statuses.push_back(status);
  }
};

// Loads the game's catalogue; texts are shown in `language` until the test
// ends, then in Japanese again.
void LoadTheCatalogue() {
  std::string error;
  ASSERT_TRUE(text::LoadCatalogue(Language::English,
                                  text::CataloguePath(PERNA_LOCALE_DIR, Language::English), &error))
      << error;
}

std::string English(const char* ja) { return text::TranslateIn(Language::English, ja); }

// A game on the showing host, as GameFixture sets one up.
struct Shown : ::testing::Test {
  GameState s;
  ShowingHost host{s};
  ScriptedRng rng;
  Game g{s, host, rng};
  ScriptedPolicy person;
  std::vector<std::string> log;
  std::vector<std::string> messages;

  Shown() {
    InitFixedTables(s);
    host.Attach(&g);
    host.SetPolicy(&person);
    host.SetCallLog(&log);
    host.onMessage = [this](std::string_view m) { messages.emplace_back(m); };
    g.SetUpPlayers({});
    s.board.fill(CellEmpty);
    s.board[0] = CellStart;
    s.board[119] = CellGoal;
  }
  void SetUp() override { LoadTheCatalogue(); }
  void TearDown() override { text::SetLanguage(Language::Japanese); }

  void Hand(int p, const std::vector<int>& ids) {
    s.players[p].cardCount = 0;
    for (int id : ids) g.AddCard(p, id);
  }
};

// One scene, played as a test sets it up, in each language.
struct Scene {
  const char* what;
  int player;  // the current player, a person
  std::vector<int> hand;
  int event;  // a field event, or 0 for the goal check
  std::vector<double> draws;
  int answer;  // the person's button, -1 none
  // The answers a question offered, as msgids, if it asks one.
  const char* first;
  const char* second;
};

TEST_F(Shown, ScenesASimulatedGameNeverPlaysAreTranslated) {
  const Scene scenes[] = {
      {"both at the goal at once", 0, {}, 0, {}, -1, nullptr, nullptr},
      {"B keeps the acorn from the squirrel",
       1,
       {Acorn},
       EventSquirrel,
       {},
       1,
       "しいの実をあげる",
       "やめておく"},
      {"A keeps the acorn from the squirrel",
       0,
       {Acorn},
       EventSquirrel,
       {},
       1,
       "しいの実をあげる",
       "やめておく"},
      {"B leaves the spring alone",
       1,
       {},
       EventShiningSpring,
       {0.0},
       1,
       "手を入れる",
       "やめておく"},
      {"A keeps the water from the fire", 0, {Water}, EventFireWall, {0.0}, 1, "使う", "使わない"},
      {"B keeps the rock from the chasm", 1, {Rock}, EventChasm, {0.0}, 1, "使う", "使わない"},
  };
  for (const Scene& c : scenes) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> said[2];
    for (const Language language : {Language::Japanese, Language::English}) {
      text::SetLanguage(language);
      messages.clear();
      host.captions.clear();
      s.gameOver = false;
      s.currentPlayer = static_cast<int16_t>(c.player);
      for (int p = 0; p < 2; ++p) {
        s.players[p].controller = p == c.player ? Person : Computer;
        s.players[p].condition = CondNone;
      }
      Hand(c.player, c.hand);
      rng.draws.assign(c.draws.begin(), c.draws.end());
      person.steps.clear();
      if (c.answer >= 0) person.steps.push_back(Answer(c.answer));
      if (c.event == 0) {
        // Both turns skipped: only the goal is checked.
        host.StopTimer(Timer::NextTurn);
        s.players[0].position = s.players[1].position = 119;
        s.battleCarriedOver = {1, 1};
        Finish(g.NextTurn());
        EXPECT_TRUE(s.gameOver);
      } else {
        s.players[c.player].position = 34;
        Finish(g.FieldEvent(c.event));
      }
      EXPECT_TRUE(rng.draws.empty());
      EXPECT_TRUE(person.steps.empty());
      said[language == Language::English] = messages;
      if (c.first) {
        ASSERT_EQ(host.captions.size(), 1u);
        const bool english = language == Language::English;
        EXPECT_EQ(host.captions[0].first, english ? English(c.first) : c.first);
        EXPECT_EQ(host.captions[0].second, english ? English(c.second) : c.second);
      } else {
        EXPECT_TRUE(host.captions.empty());
      }
    }
    // The same messages, each the catalogue's English of the Japanese.
    ASSERT_EQ(said[0].size(), said[1].size());
    ASSERT_FALSE(said[0].empty());
    for (size_t i = 0; i < said[0].size(); ++i) {
      EXPECT_EQ(said[1][i], English(said[0][i].c_str())) << said[0][i];
      EXPECT_FALSE(HasJapanese(said[1][i])) << said[1][i];
    }
  }
}

TEST_F(Shown, TheStatusPanelIsInEnglish) {
  const struct {
    int player;
    int controller;
    int condition;
    const char* mark;  // after the name, as a msgid
  } cases[] = {
      {0, Person, CondNone, nullptr},   {1, Computer, CondNone, nullptr},
      {0, Person, CondAsleep, "(休)"},  {1, Computer, CondDetourIce, "(休)"},
      {0, Computer, CondSwamp, "(鈍)"},
  };
  text::SetLanguage(Language::English);
  for (const auto& c : cases) {
    PlayerState& P = s.players[c.player];
    P.controller = static_cast<int16_t>(c.controller);
    P.condition = static_cast<int16_t>(c.condition);
    host.statuses.clear();
    g.ShowStatus(c.player);
    ASSERT_EQ(host.statuses.size(), 1u);
    const std::string& line = host.statuses[0].nameLine;
    SCOPED_TRACE(line);
    EXPECT_EQ(line, g.StatusNameLine(c.player));
    EXPECT_FALSE(HasJapanese(line));
    const std::string name = English(s.characterNames[P.character].c_str());
    EXPECT_NE(line.find(name), std::string::npos);
    EXPECT_EQ(line.rfind("COM ", 0) == 0, c.controller == Computer);
    if (c.mark) {
      const std::string mark = English(c.mark);
      ASSERT_GE(line.size(), mark.size());
      EXPECT_EQ(line.substr(line.size() - mark.size()), mark);
    } else {
      EXPECT_EQ(line.substr(line.size() - name.size()), name);
    }
    EXPECT_EQ(host.statuses[0].place, Game::PositionLabel(P.position, s.mapScale));
  }
  // Each area by its English name, with the screen and the cell.
  const struct {
    int position;
    int mapScale;
    const char* area;
    const char* cell;
  } places[] = {{0, 2, "海岸", "1-1"},
                {20, 2, "森", "1-1"},
                {65, 3, "山", "1-6"},
                {79, 2, "洞窟", "2-10"},
                {159, 4, "洞窟", "4-10"}};
  for (const auto& p : places) {
    const std::string label = Game::PositionLabel(p.position, p.mapScale);
    EXPECT_FALSE(HasJapanese(label)) << label;
    EXPECT_EQ(label.find(English(p.area)), 0u) << label;
    EXPECT_EQ(label.substr(label.size() - std::string(p.cell).size()), p.cell) << label;
  }
}

TEST(EnglishCatalogue, EveryNameAndCardHasItsEnglish) {
  LoadTheCatalogue();
  std::vector<std::string> texts;
  for (int id = 0; id < kItemCount; ++id) {
    texts.push_back(ItemName(id));
    texts.push_back(ItemText(id));
  }
  for (const text::Literal& stat : kStatNames) texts.emplace_back(stat.msgid);
  GameState s;
  InitFixedTables(s);
  for (const std::string& name : s.characterNames) texts.push_back(name);
  for (const std::string& ja : texts) {
    ASSERT_FALSE(ja.empty());
    const std::string en = English(ja.c_str());
    // "HP" is the one written alike.
    if (ja != "HP") {
      EXPECT_NE(en, ja);
    }
    EXPECT_FALSE(HasJapanese(en)) << en;
  }
}

TEST_F(Shown, AMessageTakesAsLongInEveryLanguage) {
  const char* line =
      "ヴォル「そーだ！修行がてら勝負しないか？\\どっちが先に『蒼い鈴蘭』を見つけるか」";
  for (const bool presented : {false, true}) {
    host.SetCallLog(presented ? &log : nullptr);
    for (int speed = 0; speed <= 3; ++speed) {
      for (int immediate = 0; immediate <= 1; ++immediate) {
        s.messageSpeed = static_cast<int16_t>(speed);
        long long took[2] = {};
        for (const Language language : {Language::Japanese, Language::English}) {
          text::SetLanguage(language);
          const long long start = host.now();
          Finish(g.ShowMessage(TableText(line), immediate));
          took[language == Language::English] = host.now() - start;
        }
        EXPECT_EQ(took[1], took[0])
            << "presented " << presented << ", speed " << speed << ", immediate " << immediate;
        if (speed < 3 && immediate == 0) {
          EXPECT_GT(took[0], 0);
        }
      }
    }
  }
  EXPECT_NE(messages.back(), line) << "the last one was shown in English";
}

TEST(JapaneseText, IsFoundWhereverItIs) {
  const struct {
    const char* text;
    size_t at;
  } cases[] = {
      {"Volkas's turn.", std::string_view::npos},
      {"Café — naïve, 50%", std::string_view::npos},
      {"ヴォル", 0},
      {"Vol: 「", 5},
      {"ok・", 2},
      {"～", 0},
      {"Ａ", 0},
      {"a洞窟", 1},
      {"ミ", 0},
      {"", std::string_view::npos},
  };
  for (const auto& c : cases) EXPECT_EQ(FindJapanese(c.text), c.at) << c.text;
}

}  // namespace
}  // namespace perna::test
