// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/message_layout.h"

#include <QFontMetrics>

#include "view/fonts.h"

namespace perna::view {

QFont ProportionalMessageFont() { return SurfaceFont(kPGothic, 12); }

// Lines fill greedily: a word joins the current line while the whole, spaces included, still fits.
QStringList WrapMessage(const QString& text, const QFont& font, int width) {
  const QFontMetrics fm(font);
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\\'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (fm.horizontalAdvance(tried) <= width) {
        line = tried;
        continue;
      }
      if (!line.isEmpty()) lines.append(line);
      // A word longer than the line is broken where it must be.
      line = word;
      // Each pass cuts off at least one character, so the loop ends even where one letter is too
      // wide; the tail stays open for the next word.
      while (fm.horizontalAdvance(line) > width && line.size() > 1) {
        qsizetype fit = line.size() - 1;
        while (fit > 1 && fm.horizontalAdvance(line.left(fit)) > width) --fit;
        lines.append(line.left(fit));
        line = line.mid(fit);
      }
    }
    // Appended even when empty: a doubled break gives a blank line.
    lines.append(line);
  }
  return lines;
}

}  // namespace perna::view
