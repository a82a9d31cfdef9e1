// SPDX-License-Identifier: GPL-3.0-or-later
// Every English message the game shows fits the message bar's two lines in
// the proportional face it is set in: the messages of whole games on every
// map (the guide lines on, a person at random), and those of the scenes a
// simulated game never plays.
#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <string>

#include "sim/sim.h"
#include "state/text.h"
#include "view/message_layout.h"

namespace perna::view {
namespace {

struct EnglishBar : ::testing::Test {
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(text::LoadCatalogue(
        Language::English, text::CataloguePath(PERNA_LOCALE_DIR, Language::English), &error))
        << error;
    text::SetLanguage(Language::English);
  }
  void TearDown() override { text::SetLanguage(Language::Japanese); }
};

TEST_F(EnglishBar, EveryMessageFitsTheBarsTwoLines) {
  std::set<std::string> shown;
  const struct {
    int mapScale;
    bool person;
    int games;
  } runs[] = {{2, true, 30}, {3, false, 30}, {4, true, 30}};
  uint64_t seed = 1;
  for (const auto& r : runs) {
    for (int i = 0; i < r.games; ++i) {
      GameState s;
      InitFixedTables(s);
      HeadlessHost host(s);
      Mt19937Rng rng(GameSeed(++seed, 0));
      Game g(s, host, rng);
      host.Attach(&g);
      RandomPolicy random(seed);
      if (r.person) host.SetPolicy(&random);
      host.onMessage = [&](std::string_view m) { shown.emplace(m); };
      SetUpNewGame(g, {r.mapScale, true, r.person});
      ASSERT_TRUE(host.PlayGame(2000));
    }
  }
  // The tie at the goal, and B keeping the acorn from the squirrel.
  for (const char* ja :
       {"同時にゴールしました",
        "ミト「引き分けだね」\\ヴォル「目的の『蒼い鈴蘭』は見つけたし、まぁいっか」",
        "ミト「頑張って餌を探してね」"}) {
    shown.insert(T(ja).shown());
  }
  ASSERT_GT(shown.size(), 200u);
  const QFont font = ProportionalMessageFont();
  for (const std::string& m : shown) {
    const QStringList lines = WrapMessage(QString::fromStdString(m), font);
    EXPECT_LE(lines.size(), kMessageBarLines) << m << "\n  as " << lines.join(" | ").toStdString();
  }
}

}  // namespace
}  // namespace perna::view
