// SPDX-License-Identifier: GPL-3.0-or-later
// Every English message the game shows fits the message bar's two lines in
// the proportional face it is set in: the messages of whole games on every
// map (the guide lines on, a person at random), and those of the scenes a
// simulated game never plays.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QString>
#include <set>
#include <string>

#include "sim/sim.h"
#include "state/text.h"
#include "view/message_layout.h"

namespace perna::view {
namespace {

// The po file's entries between two marker lines, as (msgid, msgstr).
QList<std::pair<QString, QString>> EntriesBetween(const QString& po, const QString& from,
                                                  const QString& to) {
  QList<std::pair<QString, QString>> entries;
  const qsizetype start = po.indexOf(from);
  const qsizetype end = po.indexOf(to, start);
  if (start < 0 || end < 0) return entries;
  QString id;
  QString str;
  QString* into = nullptr;
  const auto unquote = [](QString s) {
    s = s.trimmed();
    s = s.mid(1, s.size() - 2);
    s.replace(QStringLiteral("\\\\"), QStringLiteral("\x01"));
    s.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    s.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\x01"), QStringLiteral("\\"));
    return s;
  };
  const auto flush = [&] {
    if (!id.isEmpty()) entries.append({id, str});
    id.clear();
    str.clear();
    into = nullptr;
  };
  for (const QString& line : po.mid(start, end - start).split(QLatin1Char('\n'))) {
    if (line.startsWith(QLatin1String("msgid "))) {
      flush();
      id = unquote(line.mid(6));
      into = &id;
    } else if (line.startsWith(QLatin1String("msgstr "))) {
      str = unquote(line.mid(7));
      into = &str;
    } else if (line.startsWith(QLatin1Char('"')) && into) {
      *into += unquote(line);
    }
  }
  flush();
  return entries;
}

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
    shown.emplace(TableText(ja).shown());
  }
  ASSERT_GT(shown.size(), 200u);
  const QFont font = ProportionalMessageFont();
  for (const std::string& m : shown) {
    const QStringList lines = WrapMessage(QString::fromStdString(m), font);
    EXPECT_LE(lines.size(), kMessageBarLines) << m << "\n  as " << lines.join(" | ").toStdString();
  }
}

// Where words must break, and where they may not.
TEST(EnglishMessages, WrappedAtWordsWithinTheBar) {
  const QFont font = ProportionalMessageFont();
  const QFontMetrics fm(font);
  const QString longLine = QStringLiteral("word ").repeated(40).trimmed();
  const QStringList lines = WrapMessage(longLine, font);
  ASSERT_GE(lines.size(), 2);
  for (const QString& l : lines) {
    EXPECT_LE(fm.horizontalAdvance(l), kMessageBarWidth) << l.toStdString();
    EXPECT_FALSE(l.startsWith(' ') || l.endsWith(' ')) << l.toStdString();
    for (const QString& w : l.split(' ')) EXPECT_EQ(w, QStringLiteral("word"));
  }
  EXPECT_EQ(lines.join(' '), longLine) << "no word lost";
  EXPECT_EQ(WrapMessage(QStringLiteral("Vol's turn.\\HP went up by 3."), font),
            (QStringList{"Vol's turn.", "HP went up by 3."}))
      << "the text's own line break";
  const QString endless = QStringLiteral("a").repeated(200);
  const QStringList broken = WrapMessage(endless, font);
  EXPECT_GE(broken.size(), 2) << "a word wider than the bar is broken";
  EXPECT_EQ(broken.join(QString()), endless);
}

// Every text of the game's own in the catalogue, its parts at their widest
// (a part may be an item's name), takes at most two lines: a translation
// too long for the bar fails here even if no game has shown it yet.
TEST_F(EnglishBar, EveryCatalogueMessageFitsWithItsWidestParts) {
  QFile po(QStringLiteral(PERNA_EN_PO));
  ASSERT_TRUE(po.open(QIODevice::ReadOnly));
  const auto entries = EntriesBetween(QString::fromUtf8(po.readAll()),
                                      QStringLiteral("# ---- the game's own texts"),
                                      QStringLiteral("# ---- the window's texts"));
  ASSERT_GT(entries.size(), 100) << "the game's own texts are in the catalogue";
  static const QRegularExpression directive(QStringLiteral("%(\\d+\\$)?[sd]"));
  const QFont font = ProportionalMessageFont();
  for (const auto& [id, str] : entries) {
    if (str.isEmpty()) continue;
    QString widest = str;
    widest.replace(directive, QStringLiteral("Silver Coin"));
    const QStringList lines = WrapMessage(widest, font);
    EXPECT_LE(lines.size(), kMessageBarLines)
        << widest.toStdString() << "\n  as " << lines.join(" | ").toStdString();
  }
}

}  // namespace
}  // namespace perna::view
