// SPDX-License-Identifier: GPL-3.0-or-later
// Every English message fits the message bar's two lines at x1, and the
// window types it on the Japanese text's clock.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <string>

#include "state/text.h"
#include "view/fonts.h"
#include "view/message_layout.h"

namespace perna {
namespace {

using view::WrapMessage;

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

QStringList EnglishTrace(const QStringList& arguments) {
  QProcess sim;
  sim.start(QStringLiteral(PERNA_SIM), QStringList{"--lang", "en", "--trace"} + arguments);
  if (!sim.waitForFinished(120000) || sim.exitCode() != 0) {
    ADD_FAILURE() << "perna-sim " << arguments.join(' ').toStdString() << ": "
                  << sim.readAllStandardError().toStdString();
    return {};
  }
  QStringList messages;
  for (const QString& line : QString::fromUtf8(sim.readAllStandardOutput()).split('\n')) {
    if (line.isEmpty() || line.startsWith(QLatin1String("# ")) ||
        line.startsWith(QLatin1String("sound: ")))
      continue;
    messages << line;
  }
  return messages;
}

// Where words must break, and where they may not.
TEST(EnglishMessages, WrappedAtWordsWithinTheBar) {
  const QFont font = view::ProportionalMessageFont();
  const QFontMetrics fm(font);
  const QString longLine = QStringLiteral("word ").repeated(40).trimmed();
  const QStringList lines = WrapMessage(longLine, font);
  ASSERT_GE(lines.size(), 2);
  for (const QString& l : lines) {
    EXPECT_LE(fm.horizontalAdvance(l), view::kMessageBarWidth) << l.toStdString();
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

// Every message games show in English, and every text of the game's own in
// the catalogue with its parts at their longest, takes at most two lines.
TEST(EnglishMessages, EveryMessageFitsTwoLines) {
  std::string errors;
  ASSERT_TRUE(text::LoadCatalogue(Language::English,
                                  text::CataloguePath(PERNA_LOCALE_DIR, Language::English),
                                  &errors))
      << errors;
  const QFont font = view::ProportionalMessageFont();
  QSet<QString> messages;
  // Every map, the guide lines, a person choosing at random (cards, answers,
  // obstacles both ways), enough games for every field event and battle.
  const QStringList runs[] = {
      {"--games", "60", "--seed", "3", "--map", "short", "--tutorial"},
      {"--games", "60", "--seed", "4", "--map", "normal", "--player0", "random"},
      {"--games", "60", "--seed", "5", "--map", "long", "--player0", "random", "--tutorial"},
  };
  for (const QStringList& run : runs) {
    for (const QString& m : EnglishTrace(run)) messages.insert(m);
  }
  EXPECT_GT(messages.size(), 150) << "the traces show the game's many messages";

  QFile po(QStringLiteral(PERNA_EN_PO));
  ASSERT_TRUE(po.open(QIODevice::ReadOnly));
  const auto entries = EntriesBetween(QString::fromUtf8(po.readAll()),
                                      QStringLiteral("# ---- the game's own texts"),
                                      QStringLiteral("# ---- the window's texts"));
  EXPECT_GT(entries.size(), 100) << "the game's own texts are in the catalogue";
  // The widest part each can be given: a name, an item, a number.
  static const QRegularExpression directive(QStringLiteral("%(\\d+\\$)?[sd]"));
  for (const auto& [id, str] : entries) {
    if (str.isEmpty()) continue;
    QString widest = str;
    widest.replace(directive, QStringLiteral("Silver Coin"));
    messages.insert(widest);
  }
  for (const QString& m : messages) {
    const QStringList lines = WrapMessage(m, font);
    EXPECT_LE(lines.size(), view::kMessageBarLines) << m.toStdString();
  }
}

}  // namespace
}  // namespace perna
