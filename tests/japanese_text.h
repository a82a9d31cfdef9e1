// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a text has Japanese in it, for the tests of the texts in English.
#pragma once

#include <cstdint>
#include <string_view>

namespace perna::test {

// The first Japanese character of UTF-8 `text` (kana, CJK ideographs and
// punctuation, full-width forms), or npos.
inline size_t FindJapanese(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < text.size(); ++k) {
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    const bool japanese = (c >= 0x3000 && c <= 0x30FF) ||  // punctuation, hiragana, katakana
                          (c >= 0x31F0 && c <= 0x31FF) ||  // small katakana
                          (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
                          (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK ideographs
                          (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
                          (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
                          (c >= 0x20000 && c <= 0x2FFFF);  // CJK extensions B on
    if (japanese) return i;
    i += n;
  }
  return std::string_view::npos;
}

inline bool HasJapanese(std::string_view text) {
  return FindJapanese(text) != std::string_view::npos;
}

}  // namespace perna::test
