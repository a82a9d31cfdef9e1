#include "view/fonts.h"

#include <cmath>

namespace perna::view {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kPGothic), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kGothic), QStringLiteral("IPAGothic"));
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

}  // namespace perna::view
