// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/text.h"

#include <array>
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

struct Catalogue {
  std::string bytes;  // the whole file; the map points into it
  std::unordered_map<std::string_view, const char*> texts;
};

std::atomic<Language> current{Language::Japanese};
std::array<Catalogue, kLanguages> catalogues;

uint32_t Word(const std::string& b, size_t at, bool swapped) {
  uint32_t w = 0;
  std::memcpy(&w, b.data() + at, 4);
  return swapped ? __builtin_bswap32(w) : w;
}

}  // namespace

void SetLanguage(Language language) { current.store(language, std::memory_order_relaxed); }

Language CurrentLanguage() { return current.load(std::memory_order_relaxed); }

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
  const bool swapped = magic == 0xde120495u;
  if (magic != 0x950412deu && !swapped) return fail("not a compiled catalogue");
  if (Word(b, 4, swapped) >> 16 != 0) return fail("a catalogue revision this game cannot read");
  const uint64_t n = Word(b, 8, swapped);
  const uint64_t originals = Word(b, 12, swapped);
  const uint64_t translations = Word(b, 16, swapped);
  const auto string = [&](uint64_t table, uint64_t i, std::string_view* out) {
    const uint64_t at = table + 8 * i;
    if (at + 8 > b.size()) return false;
    const uint64_t length = Word(b, at, swapped);
    const uint64_t offset = Word(b, at + 4, swapped);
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
  catalogues[static_cast<int>(language)] = std::move(c);
  return true;
}

const char* TranslateIn(Language language, const char* msgid) {
  if (language == Language::Japanese) return msgid;
  const auto& texts = catalogues[static_cast<int>(language)].texts;
  const auto it = texts.find(msgid);
  return it == texts.end() ? msgid : it->second;
}

const char* Translate(const char* msgid) { return TranslateIn(CurrentLanguage(), msgid); }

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

const char* LanguageCode(Language language) {
  return language == Language::Japanese ? "ja" : "en";
}

Language FromLocaleVariables(const char* language, const char* lcAll, const char* lcMessages,
                             const char* lang) {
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
  std::error_code ec;
  const fs::path beside = fs::path(exeDir) / "locale";
  if (fs::is_directory(beside, ec)) return beside.string();
  const fs::path relocated = (fs::path(exeDir) / ".." / "share" / "locale").lexically_normal();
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
  for (const Language l : {Language::English}) {
    std::string why;
    if (!LoadCatalogue(l, CataloguePath(dir, l), &why) && errors) *errors += why + "\n";
  }
}

std::string Fill(std::string_view pattern, const std::string_view* args, int count) {
  std::string out;
  out.reserve(pattern.size() + 16);
  int next = 0;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c != '%' || i + 1 >= pattern.size()) {
      out += c;
      ++i;
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // %N$s / %N$d: argument N.
    size_t j = i + 1;
    int position = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
      position = position * 10 + (pattern[j] - '0');
      ++j;
    }
    int index = -1;
    size_t end = 0;
    if (position > 0 && j + 1 < pattern.size() && pattern[j] == '$' &&
        (pattern[j + 1] == 's' || pattern[j + 1] == 'd')) {
      index = position - 1;
      end = j + 2;
    } else if (j == i + 1 && (pattern[j] == 's' || pattern[j] == 'd')) {
      index = next++;
      end = j + 1;
    }
    if (index < 0 || index >= count) {
      out += c;
      ++i;
      continue;
    }
    out += args[index];
    i = end;
  }
  return out;
}

Text Format(const char* msgid, const Part* parts, int count) {
  constexpr int kMost = 8;
  std::string_view ja[kMost];
  const int n = count < kMost ? count : kMost;
  bool own = Translating();
  for (int k = 0; k < n; ++k) ja[k] = parts[k].ja;
  std::string jaText = Fill(msgid, ja, n);
  if (!own) return Text(std::move(jaText));
  std::string_view shown[kMost];
  for (int k = 0; k < n; ++k) shown[k] = parts[k].own ? parts[k].shown : parts[k].ja;
  return Text(std::move(jaText), Fill(Translate(msgid), shown, n));
}

}  // namespace text

Text& Text::operator+=(const Text& more) {
  if (own_ || more.own_) {
    shown_ = shown() + more.shown();
    own_ = true;
  }
  ja_ += more.ja_;
  return *this;
}

Text T(const char* msgid) {
  if (!text::Translating()) return Text(msgid);
  return Text(msgid, text::Translate(msgid));
}

}  // namespace perna
