// SPDX-License-Identifier: GPL-3.0-or-later
// The window's texts through the game's one catalogue (state/text.h):
// Tr("...") marks and translates a fixed text; Shown(F(...)) one with parts.
#pragma once

#include <QString>

#include "state/text.h"

namespace perna {

inline QString Tr(const char* msgid) { return QString::fromUtf8(text::Translate(msgid)); }
inline QString Shown(const Text& t) {
  const std::string_view shown = t.shown();
  return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

}  // namespace perna
