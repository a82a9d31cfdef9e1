// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <cmath>

namespace perna::view {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kPGothic), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kGothic), QStringLiteral("IPAGothic"));
  // Boxes built without a font of their own (message boxes, tool tips) use
  // the game's face too.
  static bool applied = false;
  if (!applied) {
    applied = true;
    QApplication::setFont(LayoutFont(kPGothic, 9));
  }
}

QFont LayoutFont(const char* face, double points, bool bold) {
  QFont f(QString::fromUtf8(face));
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

QFont SurfaceFont(const char* face, double points, bool bold) {
  QFont f(QString::fromUtf8(face));
  f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  f.setBold(bold);
  // The surfaces are pixel art: keep glyph edges crisp against them.
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

QFont FitFont(QFont font, const QStringList& widest, QSize box) {
  auto fits = [&](const QFont& f) {
    const QFontMetrics fm(f);
    for (const QString& t : widest) {
      if (fm.horizontalAdvance(t) > box.width()) return false;
    }
    return true;
  };
  if (fits(font)) return font;
  for (int stretch = 95; stretch >= 75; stretch -= 5) {
    font.setStretch(stretch);
    if (fits(font)) return font;
  }
  // Still too wide: smaller sizes, keeping the narrowest face.
  const bool pixels = font.pixelSize() > 0;
  for (int step = 1; step < 40; ++step) {
    if (pixels) {
      if (font.pixelSize() <= 6) break;
      font.setPixelSize(font.pixelSize() - 1);
    } else {
      if (font.pointSizeF() <= 5) break;
      font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    if (fits(font)) break;
  }
  return font;
}

}  // namespace perna::view
