// SPDX-License-Identifier: GPL-3.0-or-later
// The texts in the language shown: patterns filled, compiled catalogues read
// (one msgfmt made, others made here byte by byte, damaged ones refused), the
// language taken from the locale, and Texts keeping both languages.
#include "state/text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cards/catalogue.h"
#include "sim/headless_host.h"
#include "state/game.h"

namespace perna::test {
namespace {

namespace fs = std::filesystem;

// The folder of the catalogues a test writes.
fs::path CatalogueDir() {
  return fs::temp_directory_path() / ("perna_text_test_" + std::to_string(::getpid()));
}

// Texts are shown in English for the test, with whatever catalogue it loads,
// and in Japanese again after it; the catalogues it wrote go with it.
struct TextTest : ::testing::Test {
  void TearDown() override {
    text::SetLanguage(Language::Japanese);
    fs::remove_all(CatalogueDir());
  }
};

// A file of `bytes` in the test's own folder.
std::string WriteFile(const std::string& name, const std::string& bytes) {
  const fs::path dir = CatalogueDir();
  fs::create_directories(dir);
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A compiled catalogue of `entries` as GNU gettext lays one out, in either
// byte order: the header, the two tables of (length, offset), then the
// strings, each with its NUL.
std::string MoBytes(const std::vector<std::pair<std::string, std::string>>& entries,
                    bool bigEndian = false) {
  std::string out;
  const auto word = [&](uint32_t w) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
      out += static_cast<char>((w >> shift) & 0xff);
    }
  };
  const auto n = static_cast<uint32_t>(entries.size());
  const uint32_t originals = 28;
  const uint32_t translations = originals + 8 * n;
  uint32_t at = translations + 8 * n;
  word(0x950412de);
  word(0);
  word(n);
  word(originals);
  word(translations);
  word(0);  // no hash table
  word(0);
  std::string strings;
  std::vector<std::pair<uint32_t, uint32_t>> ids, shown;
  for (const auto& [id, text] : entries) {
    ids.emplace_back(static_cast<uint32_t>(id.size()), at + static_cast<uint32_t>(strings.size()));
    strings += id + '\0';
  }
  for (const auto& [id, text] : entries) {
    shown.emplace_back(static_cast<uint32_t>(text.size()),
                       at + static_cast<uint32_t>(strings.size()));
    strings += text + '\0';
  }
  for (const auto& [length, offset] : ids) {
    word(length);
    word(offset);
  }
  for (const auto& [length, offset] : shown) {
    word(length);
    word(offset);
  }
  return out + strings;
}

const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"こんにちは", "Hello"},
    {"未訳", ""},
    {"%sは%sを使った", "%2$s was used by %1$s."},
};

// ---- Fill ----

struct FillCase {
  const char* what;
  const char* pattern;
  std::vector<std::string> args;
  std::string filled;
};

TEST(TextFill, DirectivesInOrderByPositionAndLiteral) {
  const std::string longPart(300, 'x');  // past the buffer a text is first built in
  const FillCase cases[] = {
      {"%s and %d take the next argument",
       "%sは%dのダメージ",
       {"ミト", "12"},
       "ミトは12のダメージ"},
      {"positions pick their argument", "%2$s, %1$s, %2$d", {"a", "b"}, "b, a, b"},
      {"a position may be used twice or not at all", "%1$s%1$s", {"ab", "cd"}, "abab"},
      {"a two-digit position",
       "%10$s",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
       "ten"},
      {"%% is a percent sign", "100%% and %s%%", {"50"}, "100% and 50%"},
      {"a lone percent sign stands", "HPが20%回復", {}, "HPが20%回復"},
      {"a percent sign at the end stands", "%s 100%", {"x"}, "x 100%"},
      {"an unknown directive stands", "%x %5 %s", {"y"}, "%x %5 y"},
      {"a directive past the arguments stands", "%s %s %3$s", {"only"}, "only %s %3$s"},
      {"a position of 0 stands", "%0$s", {"z"}, "%0$s"},
      {"no directive: the pattern as it is", "あいう\\えお", {"unused"}, "あいう\\えお"},
      {"an empty pattern", "", {"a"}, ""},
      {"a long text", "<%s>", {longPart}, "<" + longPart + ">"},
      {"a long pattern", "%s", {longPart + longPart}, longPart + longPart},
  };
  for (const FillCase& c : cases) {
    std::vector<std::string_view> views(c.args.begin(), c.args.end());
    EXPECT_EQ(text::Fill(c.pattern, views.data(), static_cast<int>(views.size())), c.filled)
        << c.what;
  }
}

// ---- reading catalogues ----

TEST_F(TextTest, MsgfmtsCatalogueIsRead) {
  std::string error;
  ASSERT_TRUE(text::LoadCatalogue(Language::English, PERNA_TEST_MO, &error)) << error;
  text::SetLanguage(Language::English);
  EXPECT_STREQ(text::Translate("こんにちは"), "Hello");
  EXPECT_STREQ(text::Translate("ヴォルカス"), "Volkas");
  // What the catalogue lacks, or leaves untranslated, shows as it is.
  EXPECT_STREQ(text::Translate("さようなら"), "さようなら");
  EXPECT_STREQ(text::Translate("未訳"), "未訳");
  // Japanese is never looked up.
  EXPECT_STREQ(text::TranslateIn(Language::Japanese, "こんにちは"), "こんにちは");
  text::SetLanguage(Language::Japanese);
  EXPECT_STREQ(text::Translate("こんにちは"), "こんにちは");
}

TEST_F(TextTest, CataloguesOfEitherByteOrderAreRead) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string error;
    const std::string path = WriteFile("order.mo", MoBytes(kEntries, bigEndian));
    ASSERT_TRUE(text::LoadCatalogue(Language::English, path, &error)) << error;
    EXPECT_STREQ(text::TranslateIn(Language::English, "こんにちは"), "Hello");
    EXPECT_STREQ(text::TranslateIn(Language::English, "未訳"), "未訳");
    EXPECT_STREQ(text::TranslateIn(Language::English, "%sは%sを使った"), "%2$s was used by %1$s.");
  }
}

struct DamagedCase {
  const char* what;
  std::string bytes;
  const char* reason;  // in the error
};

// `good` with the 32-bit little-endian word at `at` set to w.
std::string WithWord(std::string good, size_t at, uint32_t w) {
  for (int i = 0; i < 4; ++i) good[at + i] = static_cast<char>((w >> (8 * i)) & 0xff);
  return good;
}

TEST_F(TextTest, DamagedCataloguesAreRefusedAndTheLastGoodOneStays) {
  const std::string good = MoBytes(kEntries);
  // The first string's NUL: the first original's offset plus its length.
  const uint32_t firstOffset = static_cast<uint8_t>(good[32]) | static_cast<uint8_t>(good[33]) << 8;
  std::string noNul = good;
  noNul[firstOffset] = 'x';
  const DamagedCase cases[] = {
      {"empty", "", "too short"},
      {"shorter than the header", good.substr(0, 27), "too short"},
      {"another magic number", WithWord(good, 0, 0x12345678), "not a compiled catalogue"},
      {"a later major revision", WithWord(good, 4, 0x00010000), "revision"},
      {"more strings than the file holds", WithWord(good, 8, 0x7fffffff), "damaged"},
      {"the tables past the end", WithWord(good, 12, 0xfffffff0), "damaged"},
      {"a string's offset past the end", WithWord(good, 28 + 4, 0xffffff00), "damaged"},
      {"a string's length past the end", WithWord(good, 28 + 8, 0x00ffffff), "damaged"},
      {"a string without its NUL", noNul, "damaged"},
      {"cut short", good.substr(0, good.size() - 3), "damaged"},
  };
  std::string error;
  ASSERT_TRUE(text::LoadCatalogue(Language::English, WriteFile("good.mo", good), &error)) << error;
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteFile("damaged.mo", c.bytes);
    error.clear();
    EXPECT_FALSE(text::LoadCatalogue(Language::English, path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_STREQ(text::TranslateIn(Language::English, "こんにちは"), "Hello");
  }
  error.clear();
  EXPECT_FALSE(
      text::LoadCatalogue(Language::English, WriteFile("good.mo", good) + ".none", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// ---- Texts ----

TEST_F(TextTest, TextsKeepTheirJapaneseAndShowTheLanguageChosen) {
  std::string error;
  ASSERT_TRUE(text::LoadCatalogue(Language::English, PERNA_TEST_MO, &error)) << error;
  struct Case {
    Language language;
    std::string hello, used, damage, toGo;
  };
  const Case cases[] = {
      {Language::Japanese, "こんにちは", "ヴォルカスはしいの実を使った",
       "ヴォルカスは-7のダメージを受けた", "あと3マス"},
      {Language::English, "Hello", "Acorn was used by Volkas.", "Volkas took -7 damage.",
       "3 to go (100%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::LanguageCode(c.language));
    text::SetLanguage(c.language);
    const Text hello = T("こんにちは");
    const Text vol = T("ヴォルカス");
    const Text used = F("%sは%sを使った", vol, T("しいの実"));
    const Text damage = F("%sは%dのダメージを受けた", vol, -7);
    const Text toGo = F("あと%dマス", 3LL);
    EXPECT_EQ(hello.ja(), "こんにちは");
    EXPECT_EQ(hello.shown(), c.hello);
    EXPECT_EQ(used.ja(), "ヴォルカスはしいの実を使った");
    EXPECT_EQ(used.shown(), c.used);
    EXPECT_EQ(damage.ja(), "ヴォルカスは-7のダメージを受けた");
    EXPECT_EQ(damage.shown(), c.damage);
    EXPECT_EQ(toGo.ja(), "あと3マス");
    EXPECT_EQ(toGo.shown(), c.toGo);
    // A text no catalogue has is the same in both.
    const Text same("3");
    EXPECT_EQ(same.shown(), same.ja());
    // Joined, each language is joined with its own.
    const Text joined = hello + same + used;
    EXPECT_EQ(joined.ja(), "こんにちは3ヴォルカスはしいの実を使った");
    EXPECT_EQ(joined.shown(), c.hello + "3" + c.used);
    Text grown = same;
    grown += hello;
    EXPECT_EQ(grown.ja(), "3こんにちは");
    EXPECT_EQ(grown.shown(), "3" + c.hello);
    // Equal only in both languages.
    EXPECT_TRUE(Text("a", "b") == Text("a", "b"));
    EXPECT_FALSE(Text("a", "b") == Text("a"));
    EXPECT_FALSE(Text("a", "b") == Text("c", "b"));
    EXPECT_TRUE(Text() + Text() == Text());
    EXPECT_TRUE(Text().empty());
  }
}

// ---- a message's length ----

TEST(TextCells, EachCharacterACellALineBreakWithTheOneAfterIt) {
  struct Case {
    std::string_view text;
    int cells;
    bool clean;
  };
  const Case cases[] = {
      {"", 0, true},
      {"あと3マス", 5, true},
      {"ヴォルの攻撃\\3のダメージ", 12, false},  // the break and 3 share a cell
      {"あ\\", 2, false},                        // a break at the end stands alone
      {"\\\\", 1, false},                        // a break takes a break
      {"a\xE3\x81", 2, false},                   // a character cut short
      {"\x81"
       "b",
       2, true},  // a stray byte is a cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    bool clean = !c.clean;
    EXPECT_EQ(text::Cells(c.text, &clean), c.cells);
    EXPECT_EQ(clean, c.clean);
  }
}

// A fixed text comes with its cells counted as the program compiled; a text
// joined to more counts them again.
TEST(TextCells, AFixedTextIsCountedAsItWouldBe) {
  text::SetLanguage(Language::Japanese);
  struct Case {
    Text text;
    int cells;
    int cleanCells;
  };
  const Case cases[] = {
      {T(""), 0, 0},
      {T("あと3マス"), 5, 5},
      {T("ヴォルの攻撃\\3のダメージ"), 12, -1},
      {T("あ\\"), 2, -1},
      {T("あ") + T("い\\う"), 3, -1},
      {TableText("しいの実"), 4, -1},  // a table's entry, counted when shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.ja()));
    EXPECT_EQ(c.text.cells(), c.cells);
    EXPECT_EQ(text::Cells(c.text.ja()), c.cells);
    EXPECT_EQ(c.text.cleanCells(), c.cleanCells);
  }
}

// A message nobody reads is measured from its pattern and parts: exactly
// the cells of the text it would have been, or -1 where only the text tells.
TEST(TextCells, AMessageIsMeasuredAsItsBuiltTextWouldBe) {
  text::SetLanguage(Language::Japanese);
  const Text vol = T("ヴォルカス");
  const Text empty;
  const Text broken("a\\b");    // a line break inside a part
  const Text cut("x\xE3\x81");  // its last character cut short
  const auto check = [](const text::Formatted& message, bool measured, int cells) {
    const Text built = message.Build();
    SCOPED_TRACE(std::string(built.ja()));
    EXPECT_EQ(text::Cells(built.ja()), cells);
    EXPECT_EQ(message.Cells(), measured ? cells : -1);
  };
  check(F("あと%dマス", 3), true, 5);
  check(F("あと%dマス", -12), true, 7);
  check(F("%sは%dのダメージを受けた", vol, 70), true, 17);
  check(F("%sの攻撃\\%dのダメージを与えた", vol, 70), true, 19);
  check(F("%s\\HPが%d減りました", vol, 3), true, 14);
  check(F("%%%d", 5), true, 2);
  check(F("%2$sと%1$s", vol, 7), true, 7);
  check(F("%1$s%1$s", vol), true, 10);
  check(F("%sと%s", vol, empty), true, 6);
  check(F("あ\\%sい", empty), false, 2);  // the break takes い
  check(F("%s!", broken), false, 3);
  check(F("%s!", cut), false, 2);   // the cut character takes the !
  check(F("%s\\", vol), false, 6);  // a break left open at the end
  check(F(text::Unchecked{"あと%dマス"}, 3), false, 5);
  // The names a message has as parts come with their cells counted; joined
  // to more, a text counts again.
  GameState s;
  InitFixedTables(s);
  Mt19937Rng rng(1);
  HeadlessHost host(s);
  const Game g(s, host, rng);
  for (const Text& name :
       {g.CharacterName(0), g.CharacterName(1), ShownItemName(Acorn), ShownItemName(SilverCoin)}) {
    SCOPED_TRACE(std::string(name.ja()));
    EXPECT_EQ(name.cleanCells(), text::Cells(name.ja()));
    EXPECT_EQ((name + vol).cleanCells(), -1);
  }
}

// ---- the language ----

TEST(TextLanguage, FromTheLocaleTheFirstVariableSetDecides) {
  struct Case {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  };
  const Language ja = Language::Japanese;
  const Language en = Language::English;
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, en},
      {"", "", "", "", en},
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
      {nullptr, nullptr, nullptr, "C", en},
      {nullptr, nullptr, nullptr, "POSIX", en},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, "ja_JP.UTF-8", "en_US.UTF-8", ja},
      {nullptr, "C", "ja_JP.UTF-8", "ja_JP.UTF-8", en},
      {nullptr, "ja", "C", "C", ja},
      {"en", "ja_JP.UTF-8", nullptr, "ja_JP.UTF-8", en},
      {"ja:en", nullptr, nullptr, "C", ja},
      {"", "", "", "ja_JP.eucJP", ja},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::FromLocaleVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(TextLanguage, CodesAreReadAndWrittenAlike) {
  for (const Language l : {Language::Japanese, Language::English}) {
    Language read = l == Language::Japanese ? Language::English : Language::Japanese;
    ASSERT_TRUE(text::ParseLanguage(text::LanguageCode(l), &read));
    EXPECT_EQ(read, l);
  }
  for (const char* wrong : {"", "JA", "jp", "en_US", "english"}) {
    Language read = Language::English;
    EXPECT_FALSE(text::ParseLanguage(wrong, &read)) << wrong;
    EXPECT_EQ(read, Language::English) << wrong;
  }
}

TEST(TextLanguage, CataloguesBesideTheProgramThenInShareLocale) {
  const fs::path root =
      fs::temp_directory_path() / ("perna_text_locale_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  // ../share/locale without a catalogue in it is not an installed tree.
  const fs::path share = root / "share" / "locale";
  fs::create_directories(share / "en" / "LC_MESSAGES");
  EXPECT_NE(text::LocaleDirFor(bin.string()), share.string());
  // With one, it is.
  std::ofstream(share / "en" / "LC_MESSAGES" / "perna-sugoroku.mo") << "x";
  EXPECT_EQ(text::LocaleDirFor(bin.string()), share.string());
  // A locale folder beside the program comes first.
  fs::create_directories(bin / "locale");
  EXPECT_EQ(text::LocaleDirFor(bin.string()), (bin / "locale").string());
  EXPECT_EQ(text::CataloguePath("/d", Language::English), "/d/en/LC_MESSAGES/perna-sugoroku.mo");
  fs::remove_all(root);
}

}  // namespace
}  // namespace perna::test
