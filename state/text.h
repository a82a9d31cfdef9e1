// SPDX-License-Identifier: GPL-3.0-or-later
// The game's texts in the language a person reads them in.
//
// Japanese is the source language: every text is written in the code in
// Japanese and marked, T("...") for a fixed text and F("...%s...", args) for
// one with parts filled in; xgettext collects them into
// po/perna-sugoroku.pot, and a compiled catalogue (a GNU .mo file) gives
// the other languages. With Japanese chosen nothing is looked up and every
// text is the code's own, byte for byte.
//
// A Text keeps both: the Japanese, which the rules' clock types (a message's
// pauses count its Japanese characters, so a game runs alike in every
// language and its record replays in any), and the text shown.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace perna {

enum class Language { Japanese, English };

namespace text {

// The language texts are shown in. Loading the catalogue (once, before any
// thread is started) and switching are separate, so switching is safe while
// a look-ahead runs.
void SetLanguage(Language language);
Language CurrentLanguage();
inline bool Translating() { return CurrentLanguage() != Language::Japanese; }

// Reads a compiled catalogue (.mo) for `language`; false, with the reason in
// *error, when it cannot be read or is not one. A language without one shows
// the Japanese.
bool LoadCatalogue(Language language, const std::string& path, std::string* error = nullptr);
// The catalogue's text for `msgid` in the current language, or msgid itself.
const char* Translate(const char* msgid);
// The same for a given language.
const char* TranslateIn(Language language, const char* msgid);

// "ja" or "en", as --lang and the settings file spell them; nullopt-like:
// false when the name is neither.
bool ParseLanguage(std::string_view name, Language* out);
const char* LanguageCode(Language language);
// The language of the desktop's locale: LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG in that order, the first one set deciding; Japanese for "ja...",
// English otherwise (C and POSIX included).
Language FromEnvironment();
Language FromLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                             const char* lang);

// Where the catalogues are, for a program in exeDir: "locale" beside it (the
// build), "../share/locale" (installed anywhere), else the folder the build
// was configured to install into. The catalogue of a language is
// <dir>/<code>/LC_MESSAGES/perna-sugoroku.mo.
std::string LocaleDirFor(const std::string& exeDir);
std::string CataloguePath(const std::string& localeDir, Language language);
// Loads every catalogue found for a program in exeDir; the reasons of those
// that fail go to *errors, one a line.
void LoadCataloguesFor(const std::string& exeDir, std::string* errors = nullptr);

// printf-style filling of a pattern: %s and %d (each the next argument, given
// as text), %N$s and %N$d (argument N, from 1) and %%. Anything else stands
// as written.
std::string Fill(std::string_view pattern, const std::string_view* args, int count);

}  // namespace text

class Text {
 public:
  Text() = default;
  // A text no catalogue has: a number, or what is shown alike in every
  // language.
  explicit Text(std::string same) : ja_(std::move(same)) {}
  Text(std::string ja, std::string shown)
      : ja_(std::move(ja)), shown_(std::move(shown)), own_(true) {}
  // Texts that live as long as the program (a literal, the catalogue's), kept
  // without a copy; an empty `shown` shows the Japanese.
  // Its cells (text::Cells of the Japanese) may come counted as the program
  // compiled: a text that stands alone cleanly has as many as cleanCells.
  static Text Fixed(std::string_view ja, std::string_view shown = {}, int cleanCells = -1,
                    int cells = -1) {
    Text t;
    t.fixedJa_ = ja;
    t.fixedShown_ = shown;
    t.cleanCells_ = cleanCells;
    t.cells_ = cleanCells >= 0 ? cleanCells : cells;
    return t;
  }

  std::string_view ja() const { return fixedJa_.data() ? fixedJa_ : std::string_view(ja_); }
  std::string_view shown() const {
    if (fixedShown_.data()) return fixedShown_;
    return own_ ? std::string_view(shown_) : ja();
  }
  bool empty() const { return ja().empty(); }
  // text::CleanCells(ja()) when it is known without counting, else -1.
  int cleanCells() const { return cleanCells_; }
  // text::Cells(ja()), counted only if it was not known.
  int cells() const;

  Text& operator+=(const Text& more);
  friend Text operator+(Text a, const Text& b) { return a += b; }
  friend bool operator==(const Text& a, const Text& b) {
    return a.ja() == b.ja() && a.shown() == b.shown();
  }

 private:
  bool Translated() const { return own_ || fixedShown_.data(); }

  std::string ja_;
  std::string shown_;
  std::string_view fixedJa_;     // set: the Japanese, not ja_
  std::string_view fixedShown_;  // set: the shown text, not shown_ or the Japanese
  bool own_ = false;             // shown_ holds the shown text
  int cleanCells_ = -1;
  int cells_ = -1;
};

// Marks a text kept in a table for the catalogue, translated where it is
// shown: by T when the table keeps text::Literals (their cells counted as the
// program compiles), else by TableText(entry).
constexpr const char* N_(const char* msgid) { return msgid; }
Text TableText(const char* msgid);

namespace text {
// One argument of F: a Text (it outlives the call) or a whole number. Held
// by reference, so a text built in Japanese copies nothing it need not.
struct Part {
  const Text* text;  // else `number` (left uninitialised: F's parts are made often)
  long long number;
};
inline Part PartOf(const Text& t) { return {&t, 0}; }
inline Part PartOf(int n) { return {nullptr, n}; }
inline Part PartOf(long n) { return {nullptr, n}; }
inline Part PartOf(long long n) { return {nullptr, n}; }
Text Format(const char* msgid, const Part* parts, int count);

// The cells the message bar types `ja` in, one pause each: a character, or a
// line break ("\\") with the character after it. *clean (when given) tells
// whether the text stands alone in a longer one: no line break, and its last
// character whole.
constexpr int Cells(std::string_view ja, bool* clean = nullptr) {
  // The bytes of a character by its first byte's high half (a byte that
  // cannot start one stands alone).
  constexpr uint8_t kBytes[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4};
  const auto bytes = [&](char b) -> size_t { return kBytes[static_cast<unsigned char>(b) >> 4]; };
  int n = 0;
  bool lineBreak = false;
  const size_t size = ja.size();
  size_t i = 0;
  while (i < size) {
    ++n;
    const bool isBreak = ja[i] == '\\';
    lineBreak = lineBreak || isBreak;
    i += bytes(ja[i]);
    if (isBreak && i < size) i += bytes(ja[i]);
  }
  if (clean) *clean = !lineBreak && i == size;
  return n;
}
// Cells(ja) of a text that stands alone cleanly, else -1: a table's names,
// counted once as the program compiles.
constexpr int CleanCells(std::string_view ja) {
  bool clean = false;
  const int n = Cells(ja, &clean);
  return clean ? n : -1;
}

// A literal text of T: its length and cells counted as the program compiles,
// so a message nobody reads costs no counting.
struct Literal {
  consteval Literal(const char* s)  // NOLINT: implicit, as a literal is written
      : msgid(s),
        size(std::char_traits<char>::length(s)),
        cells(Cells({s, size})),
        cleanCells(CleanCells({s, size})) {}
  const char* msgid;
  size_t size;
  int cells;
  int cleanCells;
};

inline constexpr int kMostParts = 8;

// A pattern of F, read as the program is compiled: every directive is %s,
// %d, %N$s, %N$d or %%, and fills an argument that is given, or the build
// fails. What it learns lets a message's length be told without building it.
// Two words, so a message's pattern goes into it as constants, not copied
// through memory.
struct Pattern {
  static constexpr uint16_t kUnmeasured = 0xFFFF;

  const char* msgid = nullptr;
  // The cells of its own characters, the directives left out; kUnmeasured:
  // the whole text must be built to count its cells.
  uint16_t literalCells = kUnmeasured;
  uint8_t useCount = 0;
  uint8_t afterBreak = 0;  // bit u: a line break takes directive u's first character
  uint32_t uses = 0;       // three bits a directive: the argument it fills, in order

  bool measured() const { return literalCells != kUnmeasured; }
  int Use(int u) const { return static_cast<int>((uses >> (3 * u)) & 7U); }
  bool AfterBreak(int u) const { return ((afterBreak >> u) & 1U) != 0; }
};
static_assert(sizeof(Pattern) == 16);

// A pattern known only as the program runs (kept in a table): not read in
// advance, so a message made with it is always built.
struct Unchecked {
  const char* msgid;
};

// Reads a pattern of F with `count` arguments (as the program compiles).
consteval Pattern ReadPattern(const char* s, int count) {
  static_assert(kMostParts <= 8, "a directive's argument is kept in three bits");
  Pattern p;
  p.msgid = s;
  int literalCells = 0;
  bool measured = true;
  int next = 0;
  int at = 0;
  // The literal text between directives, walked as Cells walks it: a cell
  // a character, a line break taking the character after it.
  int skip = 0;            // bytes left of the character being walked
  bool breakOpen = false;  // a line break waits for its character
  const auto literal = [&](unsigned char b) {
    if (skip > 0) {
      --skip;
      return;
    }
    const int bytes = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    skip = bytes - 1;
    if (breakOpen) {
      breakOpen = false;
      return;
    }
    ++literalCells;
    if (b == '\\') breakOpen = true;
  };
  const auto part = [&](int index) {
    if (index < 0 || index >= count) throw "a directive fills an argument that is not given";
    if (p.useCount == kMostParts) throw "a pattern has at most eight directives";
    // A part inside a character changes how the literal text is counted:
    // such a pattern is counted whole.
    if (skip > 0) measured = false;
    if (breakOpen) p.afterBreak = static_cast<uint8_t>(p.afterBreak | (1U << p.useCount));
    breakOpen = false;
    p.uses |= static_cast<uint32_t>(index) << (3 * p.useCount);
    ++p.useCount;
  };
  while (s[at] != '\0') {
    if (s[at] != '%') {
      literal(static_cast<unsigned char>(s[at++]));
      continue;
    }
    if (s[at + 1] == '%') {
      literal('%');
      at += 2;
      continue;
    }
    int j = at + 1;
    int position = 0;
    while (s[j] >= '0' && s[j] <= '9') position = position * 10 + (s[j++] - '0');
    if (j > at + 1) {
      if (s[j] != '$' || (s[j + 1] != 's' && s[j + 1] != 'd') || position == 0) {
        throw "a directive is %s, %d, %N$s, %N$d or %%";
      }
      part(position - 1);
      at = j + 2;
    } else {
      if (s[j] != 's' && s[j] != 'd') throw "a directive is %s, %d, %N$s, %N$d or %%";
      part(next++);
      at = j + 1;
    }
  }
  if (skip > 0 || breakOpen) measured = false;
  if (literalCells >= Pattern::kUnmeasured) measured = false;
  p.literalCells = measured ? static_cast<uint16_t>(literalCells) : Pattern::kUnmeasured;
  return p;
}

// F's pattern: read as the program compiles, or Unchecked. (The reading is
// held, not inherited: clang 14 cannot compile a consteval constructor's
// result passed by value when it has a base.)
template <int N>
struct PatternOf {
  consteval PatternOf(const char* s)  // NOLINT: implicit, as a literal is written
      : read(ReadPattern(s, N)) {}
  PatternOf(Unchecked u) { read.msgid = u.msgid; }  // NOLINT: implicit, as F(Unchecked{...}) reads
  Pattern read;
};

// A text with parts, not yet built: F's result. It becomes a Text where one
// is wanted; a message shows it without building it when nobody reads the
// message (a game played without a window, untraced). It holds its Text
// parts by reference, so it lives only in the expression that makes it: it
// is used as a temporary, never kept.
class Formatted {
 public:
  // Each part is put in its place at once: a copy through a local array
  // would store it and load it back straight after, which stalls.
  template <class... Args>
  explicit Formatted(Pattern pattern, const Args&... args)
      : pattern_(pattern), count_(static_cast<int>(sizeof...(Args))) {
    int k = 0;
    ((parts_[k++] = PartOf(args)), ...);
  }
  Formatted(const Formatted&) = delete;
  Formatted& operator=(const Formatted&) = delete;

  operator Text() && { return Build(); }  // NOLINT: implicit, as F's texts were
  Text Build() const { return Format(pattern_.msgid, parts_, count_); }
  // The cells of the Japanese, as Cells(Build().ja()) counts them; -1 when
  // only the built text can tell.
  int Cells() const;

 private:
  Pattern pattern_;
  Part parts_[kMostParts];
  int count_;
};
}  // namespace text

// T in another language than Japanese.
Text TranslatedLiteral(const text::Literal& msgid);
// A fixed text, marked for the catalogue: T("サイコロ"), or a table's entry
// kept as a text::Literal.
inline Text T(const text::Literal& msgid) {
  if (text::Translating()) return TranslatedLiteral(msgid);
  return Text::Fixed(std::string_view(msgid.msgid, msgid.size), {}, msgid.cleanCells, msgid.cells);
}

// A text with parts filled in, marked for the catalogue: F("%sを見つけました",
// ItemName(item)). Parts are Texts (translated with it) or whole numbers.
template <class... Args>
text::Formatted F(std::type_identity_t<text::PatternOf<sizeof...(Args)>> pattern,
                  const Args&... args) {
  static_assert(sizeof...(Args) > 0, "a text with nothing to fill in is T(...)");
  static_assert(sizeof...(Args) <= text::kMostParts, "a text has at most eight parts");
  static_assert((!std::is_same_v<Args, text::Formatted> && ...),
                "a part made with F is made a Text first: Text(F(...))");
  return text::Formatted(pattern.read, args...);
}

}  // namespace perna
