// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>

#ifndef PERNA_INSTALLED_LOCALE_DIR
#define PERNA_INSTALLED_LOCALE_DIR ""
#endif

namespace perna {
namespace text {
namespace {

constexpr int kLanguages = 2;

// The keys and values are pointers into `bytes`, so the two members move together and the string
// must not change once the map is filled.
struct Catalogue {
  std::string bytes;  // the whole file; the map points into it
  std::unordered_map<std::string_view, const char*> texts;
};

// Relaxed order is enough: the flag publishes no other data, as the catalogues are filled before
// threads start.
std::atomic<Language> current{Language::Japanese};
std::array<Catalogue, kLanguages> catalogues;

// Copies the four bytes, since `at` need not be aligned. The caller has checked that at + 4 lies
// within b.
uint32_t Word(const std::string& b, size_t at, bool swapped) {
  uint32_t w = 0;
  std::memcpy(&w, b.data() + at, 4);
  return swapped ? __builtin_bswap32(w) : w;
}

}  // namespace

void SetLanguage(Language language) { current.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return current.load(std::memory_order_relaxed); }

// Parses into a local Catalogue and installs it only at the end, so a failed load leaves the
// language's earlier texts as they were.
bool LoadCatalogue(Language language, const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot be read");
  Catalogue c;
  c.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string& b = c.bytes;
  // A .mo file: magic, revision, count, offsets of the two tables of
  // (length, offset) pairs; every string ends with a NUL after its length.
  if (b.size() < 28) return fail("too short for a catalogue");
  uint32_t magic = 0;
  std::memcpy(&magic, b.data(), 4);
  // The magic number reads byte-reversed when the file was written in the other byte order; every
  // later word is then swapped too.
  const bool swapped = magic == 0xde120495u;
  if (magic != 0x950412deu && !swapped) return fail("not a compiled catalogue");
  // The high half is the major revision; a minor one passes: 0x00000001 is read, 0x00010000
  // refused.
  if (Word(b, 4, swapped) >> 16 != 0) return fail("a catalogue revision this game cannot read");
  // Kept in 64 bits so that sums of the file's 32-bit values, such as table + 8 * i or offset +
  // length, cannot wrap round and slip past the bounds checks.
  const uint64_t n = Word(b, 8, swapped);
  const uint64_t originals = Word(b, 12, swapped);
  const uint64_t translations = Word(b, 16, swapped);
  const auto string = [&](uint64_t table, uint64_t i, std::string_view* out) {
    const uint64_t at = table + 8 * i;
    if (at + 8 > b.size()) return false;
    const uint64_t length = Word(b, at, swapped);
    const uint64_t offset = Word(b, at + 4, swapped);
    // The closing NUL must lie in the file as well, hence >=: 5 bytes at offset 100 need a file of
    // at least 106. The texts are later handed out as plain C strings, which rely on that NUL.
    if (offset + length >= b.size() || b[offset + length] != '\0') return false;
    *out = std::string_view(b.data() + offset, length);
    return true;
  };
  for (uint64_t i = 0; i < n; ++i) {
    std::string_view id;
    std::string_view shown;
    if (!string(originals, i, &id) || !string(translations, i, &shown)) {
      return fail("damaged (a string lies outside the file)");
    }
    if (id.empty() || shown.empty()) continue;  // the header, or a text left untranslated
    c.texts.emplace(id, shown.data());
  }
  // The move hands over the string's heap buffer (28 bytes or more exceed the usual small-string
  // space), so the map's pointers stay good. Replacing a loaded catalogue frees texts already
  // given out.
  catalogues[static_cast<int>(language)] = std::move(c);
  return true;
}

// The result is either msgid itself or a pointer into the catalogue, never a copy. A language with
// no catalogue loaded has an empty map, so each lookup falls back to msgid.
const char* TranslateIn(Language language, const char* msgid) {
  if (language == Language::Japanese) return msgid;
  const auto& texts = catalogues[static_cast<int>(language)].texts;
  const auto it = texts.find(msgid);
  return it == texts.end() ? msgid : it->second;
}

const char* Translate(const char* msgid) { return TranslateIn(CurrentLanguage(), msgid); }

// Only the exact codes match, so "ja_JP" is refused; *out is left untouched then.
bool ParseLanguage(std::string_view name, Language* out) {
  if (name == "ja") {
    *out = Language::Japanese;
  } else if (name == "en") {
    *out = Language::English;
  } else {
    return false;
  }
  return true;
}

const char* LanguageCode(Language language) { return language == Language::Japanese ? "ja" : "en"; }

Language FromLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                             const char* lang) {
  // An empty variable counts as unset. Only the start of the first set one is compared:
  // "ja_JP.UTF-8" gives Japanese, the list "en:ja" English.
  for (const char* v : {language, lcAll, lcMessages, lang}) {
    if (v == nullptr || *v == '\0') continue;
    return std::strncmp(v, "ja", 2) == 0 ? Language::Japanese : Language::English;
  }
  return Language::English;
}

Language FromEnvironment() {
  return FromLocaleVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                             std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string LocaleDirFor(const std::string& exeDir) {
  namespace fs = std::filesystem;
  // With an error_code the file checks report failure as false instead of throwing.
  std::error_code ec;
  const fs::path beside = fs::path(exeDir) / "locale";
  if (fs::is_directory(beside, ec)) return beside.string();
  const fs::path relocated = (fs::path(exeDir) / ".." / "share" / "locale").lexically_normal();
  // Looks for the catalogue itself, not just the folder: for a program in /usr/bin this is
  // /usr/share/locale, which exists on most systems without the game's texts.
  if (fs::exists(relocated / "en" / "LC_MESSAGES" / "perna-sugoroku.mo", ec)) {
    return relocated.string();
  }
  const std::string installed = PERNA_INSTALLED_LOCALE_DIR;
  return installed.empty() ? beside.string() : installed;
}

std::string CataloguePath(const std::string& localeDir, Language language) {
  return localeDir + "/" + LanguageCode(language) + "/LC_MESSAGES/perna-sugoroku.mo";
}

void LoadCataloguesFor(const std::string& exeDir, std::string* errors) {
  const std::string dir = LocaleDirFor(exeDir);
  // Japanese needs no file, as TranslateIn returns its msgid before any lookup. A failure is added
  // to *errors and does not stop the loop.
  for (const Language l : {Language::English}) {
    std::string why;
    if (!LoadCatalogue(l, CataloguePath(dir, l), &why) && errors) *errors += why + "\n";
  }
}

namespace {

// Fill's walk, with argument k's text given by arg(k). Written into a
// buffer on the stack first: a message is built often, and most are short.
template <class Arg>
std::string FillWith(std::string_view pattern, int count, const Arg& arg) {
  char local[256];
  size_t used = 0;
  std::string spilled;  // the text so far, once it outgrows `local`
  bool spill = false;
  // Once a piece does not fit, the text so far moves to `spilled` and everything after goes there:
  // with 250 bytes used, a 10-byte part makes the switch.
  const auto put = [&](const char* p, size_t n) {
    if (!spill && used + n <= sizeof local) {
      std::memcpy(local + used, p, n);
      used += n;
      return;
    }
    if (!spill) {
      spilled.assign(local, used);
      spill = true;
    }
    spilled.append(p, n);
  };
  const char* const begin = pattern.data();
  const char* const end = begin + pattern.size();
  const char* at = begin;
  int next = 0;
  while (at < end) {
    // The text up to the next directive goes as it is.
    const char* mark =
        static_cast<const char*>(std::memchr(at, '%', static_cast<size_t>(end - at)));
    if (mark == nullptr) {
      put(at, static_cast<size_t>(end - at));
      break;
    }
    put(at, static_cast<size_t>(mark - at));
    at = mark;
    if (at + 1 < end && at[1] == '%') {
      put("%", 1);
      at += 2;
      continue;
    }
    // %s / %d: the next argument; %N$s / %N$d: argument N.
    const char* j = at + 1;
    int position = 0;
    // The bound keeps `position` from overflowing: it stops at four digits, and a longer number
    // then fails the '$' test and stands as written.
    while (j < end && *j >= '0' && *j <= '9' && position < 1000) {
      position = position * 10 + (*j - '0');
      ++j;
    }
    int index = -1;
    const char* after = nullptr;
    if (position > 0 && j + 1 < end && *j == '$' && (j[1] == 's' || j[1] == 'd')) {
      index = position - 1;
      after = j + 2;
    } else if (j == at + 1 && j < end && (*j == 's' || *j == 'd')) {
      // Only plain directives advance `next`; numbered ones leave it alone, so "%2$s %s" gives
      // argument 2, then argument 1.
      index = next++;
      after = j + 1;
    }
    // Only the '%' is written here; the walk goes on with the character after it, so an unknown
    // directive or a missing argument comes out unchanged.
    if (index < 0 || index >= count) {
      put("%", 1);
      ++at;
      continue;
    }
    const std::string_view part = arg(index);
    put(part.data(), part.size());
    at = after;
  }
  if (spill) return spilled;
  return std::string(local, used);
}

}  // namespace

std::string Fill(std::string_view pattern, const std::string_view* args, int count) {
  return FillWith(pattern, count, [args](int k) { return args[k]; });
}

// Builds the Japanese in every case, and the shown text only when translating. Parts past the
// eighth are dropped, and their directives stay as written.
Text Format(const char* msgid, const Part* parts, int count) {
  constexpr int kMost = 8;
  const int n = count < kMost ? count : kMost;
  // The numbers written out once, for both languages (left uninitialised:
  // a message is built often, and only the first n are read).
  struct Number {
    // Room for the longest long long, 20 characters with its sign.
    char digits[24];
    size_t size;
  } numbers[kMost];
  for (int k = 0; k < n; ++k) {
    if (!parts[k].text) {
      Number& d = numbers[k];
      d.size = static_cast<size_t>(
          std::to_chars(d.digits, d.digits + sizeof d.digits, parts[k].number).ptr - d.digits);
    }
  }
  const auto ja = [&](int k) {
    return parts[k].text ? std::string_view(parts[k].text->ja())
                         : std::string_view(numbers[k].digits, numbers[k].size);
  };
  std::string jaText = FillWith(msgid, n, ja);
  if (!Translating()) return Text(std::move(jaText));
  const auto shown = [&](int k) {
    return parts[k].text ? std::string_view(parts[k].text->shown()) : ja(k);
  };
  return Text(std::move(jaText), FillWith(Translate(msgid), n, shown));
}

// Adds up what Build's Japanese would count, without building it: "%sを見つけました" has 7 cells of its
// own, and a 4-cell name makes 11.
int Formatted::Cells() const {
  if (!pattern_.measured()) return -1;
  int partCells[kMostParts];
  for (int k = 0; k < count_; ++k) {
    const Part& p = parts_[k];
    if (p.text) {
      if (p.text->cleanCells() >= 0) {
        partCells[k] = p.text->cleanCells();
        continue;
      }
      bool clean = false;
      partCells[k] = text::Cells(p.text->ja(), &clean);
      // A part with a line break or a cut last character could absorb what follows it, so its
      // cells cannot simply be added.
      if (!clean) return -1;
    } else {
      // Digits and a sign: a cell each.
      unsigned long long m = p.number < 0 ? 0ULL - static_cast<unsigned long long>(p.number)
                                          : static_cast<unsigned long long>(p.number);
      // m is the magnitude, negated as unsigned so that the smallest long long does not overflow.
      // -120 has 3 digits and a sign: 4 cells.
      int digits = 1;
      while (m >= 10) {
        m /= 10;
        ++digits;
      }
      partCells[k] = digits + (p.number < 0 ? 1 : 0);
    }
  }
  int n = pattern_.literalCells;
  for (int u = 0; u < pattern_.useCount; ++u) {
    // Goes by directive, not by part, so an argument used twice counts twice.
    const int cells = partCells[pattern_.Use(u)];
    if (!pattern_.AfterBreak(u)) {
      n += cells;
    } else if (cells > 0) {
      n += cells - 1;  // the break's cell holds the part's first character
    } else {
      return -1;  // the break takes whatever comes next
    }
  }
  return n;
}

}  // namespace text

Text& Text::operator+=(const Text& more) {
  // The shown text is joined before ja_ changes, because an untranslated side's shown() reads its
  // Japanese.
  if (Translated() || more.Translated()) {
    std::string joined;
    joined.reserve(shown().size() + more.shown().size());
    joined.append(shown()).append(more.shown());
    shown_ = std::move(joined);
    own_ = true;
  }
  // A fixed text is only a view, so it is copied into ja_ before anything can be appended.
  if (fixedJa_.data()) {
    ja_.assign(fixedJa_);
    fixedJa_ = {};
  }
  ja_.append(more.ja());
  // Must be cleared, or shown() would go on returning the text from before the join.
  fixedShown_ = {};
  // Counts do not simply add up across a join, since a line break ending the first text takes the
  // next one's first character; cells() counts afresh.
  cleanCells_ = -1;
  cells_ = -1;
  return *this;
}

// The count is not stored, so a text of unknown cells is walked at each call.
int Text::cells() const { return cells_ >= 0 ? cells_ : text::Cells(ja()); }

// Literals and the catalogue's texts live as long as the program.
Text TranslatedLiteral(const text::Literal& msgid) {
  // The cells stay those of the Japanese even when another text is shown, so pauses do not depend
  // on the language.
  return Text::Fixed(std::string_view(msgid.msgid, msgid.size), text::Translate(msgid.msgid),
                     msgid.cleanCells, msgid.cells);
}

// Takes a bare msgid with no cells counted in advance, so cells() has to walk it when asked.
Text TableText(const char* msgid) {
  if (!text::Translating()) return Text::Fixed(msgid);
  return Text::Fixed(msgid, text::Translate(msgid));
}

}  // namespace perna
