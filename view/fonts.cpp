// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/fonts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>

#include "state/text.h"
#include "view/scale.h"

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

namespace {

// `font` narrowed until `fits` says so: first a condensed face (stretch
// down to 75 %), then smaller sizes of the same family.
template <class Fits>
QFont Narrowed(QFont font, const Fits& fits) {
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

bool AllFit(const QFont& f, const QStringList& widest, int width) {
  const QFontMetrics fm(f);
  for (const QString& t : widest) {
    for (const QString& line : t.split(QLatin1Char('\n'))) {
      if (fm.horizontalAdvance(line) > width) return false;
    }
  }
  return true;
}

// The width a widget's text is drawn in, as its style lays it out.
int TextRoom(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    return label->contentsRect().width() - 2 * label->margin();
  }
  if (const auto* check = qobject_cast<const QCheckBox*>(w)) {
    QStyleOptionButton o;
    o.initFrom(check);
    o.text = check->text();
    return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, check).width();
  }
  if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
    QStyleOptionButton o;
    o.initFrom(radio);
    o.text = radio->text();
    return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, radio).width();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton o;
    o.initFrom(button);
    o.text = button->text();
    const QRect inside = button->style()->subElementRect(QStyle::SE_PushButtonContents, &o, button);
    return inside.width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, button);
  }
  return w->contentsRect().width();
}

QString TextOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

}  // namespace

QFont FitFont(QFont font, const QStringList& widest, QSize box) {
  return Narrowed(std::move(font), [&](const QFont& f) { return AllFit(f, widest, box.width()); });
}

QFont FitFontAtEveryScale(QFont font, const QStringList& widest, QSize box) {
  return Narrowed(std::move(font), [&](const QFont& f) {
    for (int n = 1; n <= 3; ++n) {
      if (!AllFit(ScaledFont(f, n), widest, box.width() * n)) return false;
    }
    return true;
  });
}

void FitTranslatedText(QWidget* w) {
  if (!text::Translating()) return;
  const QString shown = TextOf(w);
  if (shown.isEmpty()) return;
  const QFont fitted = FitFontAtEveryScale(w->font(), {shown}, QSize(TextRoom(w), w->height()));
  if (fitted != w->font()) w->setFont(fitted);
}

}  // namespace perna::view
