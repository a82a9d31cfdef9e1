// SPDX-License-Identifier: GPL-3.0-or-later
// A message in a language set in proportional type: broken into the bar's
// lines at word boundaries ("\\" breaks a line where the text says so).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace perna::view {

// The message bar's text area at x1 and its lines' pitch.
inline constexpr int kMessageBarWidth = 577;
inline constexpr int kMessageLinePitch = 18;
inline constexpr int kMessageBarLines = 2;

// The proportional face messages are set in, when not in Japanese.
QFont ProportionalMessageFont();

// The lines `text` takes in `width` pixels of `font`: words kept whole, a
// word wider than the line broken where it must be.
QStringList WrapMessage(const QString& text, const QFont& font, int width = kMessageBarWidth);

}  // namespace perna::view
