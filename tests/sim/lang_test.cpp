// SPDX-License-Identifier: GPL-3.0-or-later
// perna-sim --lang en: the same games as in Japanese (the reports, the
// records and every message in its place), each message the catalogue's
// English of the Japanese one, with no Japanese left in a trace; over the
// games played every message of the game's catalogue is met.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "japanese_text.h"
#include "tests/sim/run_program.h"
#include "state/text.h"

namespace perna::test {
namespace {

namespace fs = std::filesystem;

SimRun RunSim(std::vector<std::string> args, const char* lang) {
  args.insert(args.end(), {"--lang", lang});
  return RunProgram(PERNA_SIM, args);
}

// The report without what the clock decides.
std::string Timeless(const std::string& report) {
  std::istringstream in(report);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.find("elapsed_ms") == std::string::npos &&
        line.find("decision_ms") == std::string::npos)
      out += line + "\n";
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// ---- the game's part of po/en.po ----

// A string of a .po file, its C escapes undone.
std::string Unquote(const std::string& quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] != '\\') {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
  }
  return out;
}

// The msgids and msgstrs between the two sections' heads.
std::map<std::string, std::string> GameCatalogue() {
  const std::string po = Slurp(PERNA_EN_PO);
  const size_t from = po.find("# ---- the game's own texts");
  const size_t to = po.find("# ---- the window's texts");
  EXPECT_NE(from, std::string::npos);
  EXPECT_NE(to, std::string::npos);
  std::map<std::string, std::string> entries;
  std::string id, shown, *into = nullptr;
  const auto flush = [&] {
    if (!id.empty()) entries[id] = shown;
    id.clear();
    shown.clear();
    into = nullptr;
  };
  for (const std::string& line : Lines(po.substr(from, to - from))) {
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      id = Unquote(line.substr(6));
      into = &id;
    } else if (line.rfind("msgstr ", 0) == 0) {
      shown = Unquote(line.substr(7));
      into = &shown;
    } else if (line.rfind("\"", 0) == 0 && into) {
      *into += Unquote(line);
    }
  }
  flush();
  return entries;
}

// A pattern's pieces: literal text, or directive `arg` (from 0) of kind s or d.
struct Piece {
  std::string literal;
  int arg = -1;
  char kind = 0;
};

std::vector<Piece> Pieces(const std::string& pattern) {
  std::vector<Piece> out(1);
  int next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '%') {
        out.back().literal += '%';
        ++i;
        continue;
      }
      size_t j = i + 1;
      int position = 0;
      while (j < pattern.size() && isdigit(static_cast<unsigned char>(pattern[j]))) {
        position = position * 10 + (pattern[j++] - '0');
      }
      int arg = -1;
      if (position > 0 && j + 1 < pattern.size() && pattern[j] == '$') {
        arg = position - 1;
        ++j;
      } else if (j == i + 1) {
        arg = next++;
      }
      if (arg >= 0 && j < pattern.size() && (pattern[j] == 's' || pattern[j] == 'd')) {
        out.push_back({"", arg, pattern[j]});
        out.emplace_back();
        i = j;
        continue;
      }
    }
    out.back().literal += pattern[i];
  }
  return out;
}

// The arguments that make `pattern` (sequential directives) read `line`, if
// any: each %s as short as it can be, %d a whole number.
bool Match(const std::vector<Piece>& pieces, size_t k, const std::string& line, size_t at,
           std::vector<std::string>& args) {
  if (k == pieces.size()) return at == line.size();
  const Piece& p = pieces[k];
  if (p.arg < 0) {
    if (line.compare(at, p.literal.size(), p.literal) != 0) return false;
    return Match(pieces, k + 1, line, at + p.literal.size(), args);
  }
  for (size_t end = at + 1; end <= line.size(); ++end) {
    const std::string part = line.substr(at, end - at);
    if (p.kind == 'd' && part.find_first_not_of("-0123456789") != std::string::npos) break;
    args.push_back(part);
    if (Match(pieces, k + 1, line, end, args)) return true;
    args.pop_back();
  }
  return false;
}

// What the English of a Japanese message is, by the catalogue, and the
// msgids it was built from.
class Translator {
 public:
  explicit Translator(std::map<std::string, std::string> entries) : entries_(std::move(entries)) {
    for (const auto& [id, shown] : entries_) {
      const std::vector<Piece> pieces = Pieces(id);
      if (pieces.size() > 1) patterns_.emplace_back(id, pieces);
    }
  }

  std::optional<std::string> English(const std::string& ja) {
    if (const auto it = cache_.find(ja); it != cache_.end()) return it->second;
    std::optional<std::string> en;
    if (const auto it = entries_.find(ja); it != entries_.end() && Pieces(ja).size() == 1) {
      met_.insert(ja);
      en = it->second;
    }
    for (size_t p = 0; p < patterns_.size() && !en; ++p) {
      const auto& [id, pieces] = patterns_[p];
      std::vector<std::string> args;
      if (!Match(pieces, 0, ja, 0, args)) continue;
      // The parts in English: a number as it is, a text by the catalogue.
      std::vector<std::string> shown;
      bool whole = true;
      size_t a = 0;
      for (const Piece& piece : pieces) {
        if (piece.arg < 0) continue;
        if (piece.kind == 'd') {
          shown.push_back(args[a++]);
          continue;
        }
        const std::optional<std::string> part = English(args[a++]);
        whole = whole && part.has_value();
        shown.push_back(part.value_or(""));
      }
      if (!whole) continue;
      std::vector<std::string_view> views(shown.begin(), shown.end());
      en = text::Fill(entries_.at(id), views.data(), static_cast<int>(views.size()));
      met_.insert(id);
    }
    cache_[ja] = en;
    return en;
  }

  const std::set<std::string>& met() const { return met_; }

 private:
  std::map<std::string, std::string> entries_;
  std::vector<std::pair<std::string, std::vector<Piece>>> patterns_;
  std::unordered_map<std::string, std::optional<std::string>> cache_;
  std::set<std::string> met_;
};

// ---- the games ----

struct LangCase {
  std::vector<std::string> args;
};

void PrintTo(const LangCase& c, std::ostream* os) {
  for (const std::string& a : c.args) *os << a << ' ';
}

// Every map; a person at random (who discards, gives up a card and answers
// no) and the guide lines in some; the stronger computer in one.
const LangCase kCases[] = {
    {{"--games", "100", "--seed", "1", "--map", "short", "--tutorial"}},
    {{"--games", "100", "--seed", "2", "--map", "normal", "--player0", "random", "--tutorial"}},
    {{"--games", "100", "--seed", "3", "--map", "long", "--player0", "random"}},
    {{"--games", "100", "--seed", "4", "--map", "normal", "--fast"}},
    {{"--games", "4", "--seed", "8", "--map", "short", "--player1", "strong"}},
};

// Texts never met as a message in a simulated game: shown elsewhere (the
// status panel, the answers' buttons, the cards' tool tips, perna-sim's help
// and notes, a record's errors) or only in scenes it cannot play (a tie at
// the goal, B declining the squirrel). tests/engine/english_test.cpp shows
// them in English.
const std::set<std::string> kNotMetInTraces = {
    // the status panel
    "%s%d-%d",
    "COM %s",
    "(休)",
    "(鈍)",
    "HP",
    "海岸",
    "森",
    "山",
    "洞窟",
    // the answers
    "使う",
    "使わない",
    "手を入れる",
    "やめておく",
    "しいの実をあげる",
    // the cards' tool tips
    "HPが20%回復します",
    "HPが全回復します",
    "練成の材料になります",
    "1進むことができます",
    "2進むことができます",
    "3進むことができます",
    "4進むことができます",
    "5進むことができます",
    "6進むことができます",
    "攻撃力が50%アップします\n複数持っていても効果は変わりません",
    "練成力が50%アップします\n複数持っていても効果は変わりません",
    // scenes of their own
    "同時にゴールしました",
    "ミト「引き分けだね」\\ヴォル「目的の『蒼い鈴蘭』は見つけたし、まぁいっか」",
    "ミト「頑張って餌を探してね」",
    // perna-sim and records
    "a menu choice is 1 (サイコロ) or 2 (カード)",
    "Plays whole games of ペルナ スゴロク without a window and prints a JSON report.",
    "player 0 played by the computer (ふつう), the stronger computer (つよい), or a person "
    "choosing at random (default com)",
    "player 1 played by the computer (ふつう) or the stronger computer (つよい) (default com)",
    "the game was quit (\"終了\") at turn %d: replayed to that point",
};

TEST(SimLanguage, EnglishPlaysTheSameGamesAndTranslatesEveryMessage) {
  const std::map<std::string, std::string> catalogue = GameCatalogue();
  ASSERT_GT(catalogue.size(), 100u);
  Translator english(catalogue);
  for (const LangCase& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(c));
    // The language cannot change a game.
    const SimRun reportJa = RunSim(c.args, "ja");
    const SimRun reportEn = RunSim(c.args, "en");
    ASSERT_EQ(reportJa.status, 0) << reportJa.err;
    ASSERT_EQ(reportEn.status, 0) << reportEn.err;
    EXPECT_EQ(Timeless(reportEn.out), Timeless(reportJa.out));

    std::vector<std::string> traced = c.args;
    traced.push_back("--trace");
    const SimRun ja = RunSim(traced, "ja");
    const SimRun en = RunSim(traced, "en");
    ASSERT_EQ(ja.status, 0) << ja.err;
    ASSERT_EQ(en.status, 0) << en.err;
    EXPECT_EQ(FindJapanese(en.out), std::string::npos)
        << en.out.substr(en.out.rfind('\n', FindJapanese(en.out)) + 1, 200);
    const std::vector<std::string> jaLines = Lines(ja.out);
    const std::vector<std::string> enLines = Lines(en.out);
    ASSERT_EQ(enLines.size(), jaLines.size());
    ASSERT_GT(jaLines.size(), 1000u);
    int wrong = 0;  // lines shown otherwise than the catalogue says; the first few are named
    for (size_t i = 0; i < jaLines.size(); ++i) {
      const std::string& j = jaLines[i];
      if (j.rfind("sound: ", 0) == 0 || j.rfind("# game ", 0) == 0) {
        EXPECT_EQ(enLines[i], j) << "line " << i + 1;
        continue;
      }
      const std::optional<std::string> expected = english.English(j);
      if (expected == enLines[i] || ++wrong > 5) continue;
      ADD_FAILURE() << "line " << i + 1 << ": " << j << "\n  shown: " << enLines[i]
                    << "\n  the catalogue's: " << expected.value_or("(none)");
    }
    EXPECT_EQ(wrong, 0);
  }
  for (const auto& [id, shown] : catalogue) {
    if (kNotMetInTraces.contains(id)) {
      EXPECT_FALSE(english.met().contains(id)) << id << " is met after all";
    } else {
      EXPECT_TRUE(english.met().contains(id)) << id << " is never shown";
    }
  }
}

// A record made in English replays in Japanese, and is the one Japanese makes.
TEST(SimLanguage, RecordsAreTheSameInEveryLanguage) {
  const Scratch scratch;
  const std::vector<std::string> game = {"--games",   "1",      "--seed",    "31",
                                         "--player0", "random", "--tutorial"};
  std::string records[2];
  for (const char* lang : {"ja", "en"}) {
    std::vector<std::string> args = game;
    const std::string file = scratch.File(std::string("record_") + lang);
    args.insert(args.end(), {"--record", file});
    ASSERT_EQ(RunSim(args, lang).status, 0);
    records[std::string(lang) == "en"] = Slurp(file);
  }
  ASSERT_GT(records[0].size(), 100u);
  EXPECT_EQ(records[1], records[0]);
  const SimRun replayed = RunSim({"--replay", scratch.File("record_en"), "--trace"}, "ja");
  const SimRun played = RunSim(
      {"--games", "1", "--seed", "31", "--player0", "random", "--tutorial", "--trace"}, "ja");
  EXPECT_EQ(replayed.status, 0) << replayed.err;
  EXPECT_EQ(replayed.out, played.out);
}

// --help after --lang en has no Japanese; without it, the help is as ever.
TEST(SimLanguage, HelpIsInTheLanguageChosenBeforeIt) {
  const SimRun en = RunProgram(PERNA_SIM, {"--lang", "en", "--help"});
  const SimRun ja = RunProgram(PERNA_SIM, {"--help"});
  ASSERT_EQ(en.status, 0) << en.err;
  ASSERT_EQ(ja.status, 0) << ja.err;
  EXPECT_EQ(FindJapanese(en.out), std::string::npos) << en.out;
  EXPECT_NE(FindJapanese(ja.out), std::string::npos);
  EXPECT_EQ(Lines(en.out).size(), Lines(ja.out).size());
  EXPECT_EQ(RunProgram(PERNA_SIM, {"--lang", "ja", "--help"}).out, ja.out);
}

// Without its catalogue --lang en refuses to run and says why; Japanese
// needs none.
TEST(SimLanguage, EnglishWithoutItsCatalogueIsRefused) {
  const Scratch scratch;
  const std::string copy = scratch.File("perna-sim");
  fs::copy_file(PERNA_SIM, copy);
  const SimRun en = RunProgram(copy, {"--games", "1", "--lang", "en"});
  EXPECT_EQ(en.status, 1);
  EXPECT_EQ(en.out, "");
  EXPECT_NE(en.err.find("--lang en needs its catalogue"), std::string::npos) << en.err;
  EXPECT_NE(en.err.find("perna-sugoroku.mo"), std::string::npos) << en.err;
  const SimRun ja = RunProgram(copy, {"--games", "1", "--lang", "ja"});
  EXPECT_EQ(ja.status, 0) << ja.err;
  EXPECT_NE(ja.out.find("\"games\": 1"), std::string::npos) << ja.out;
  // A catalogue beside the copy is found.
  fs::create_directories(scratch.dir / "locale" / "en" / "LC_MESSAGES");
  fs::copy_file(fs::path(PERNA_SIM).parent_path() / "locale/en/LC_MESSAGES/perna-sugoroku.mo",
                scratch.dir / "locale/en/LC_MESSAGES/perna-sugoroku.mo");
  EXPECT_EQ(RunProgram(copy, {"--games", "1", "--lang", "en"}).status, 0);
}

}  // namespace
}  // namespace perna::test
