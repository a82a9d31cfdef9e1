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

// Whether the ink of each one-line text stays inside `height` pixels, the
// line set as `align` says: a descender may reach below the line's box.
bool InkFits(const QFont& f, const QStringList& texts, int height, Qt::Alignment align) {
  const QFontMetrics fm(f);
  int top = 0;
  if (align & Qt::AlignBottom) top = height - fm.height();
  if (align & Qt::AlignVCenter) top = (height - fm.height()) / 2;
  for (const QString& t : texts) {
    const QRect ink = fm.tightBoundingRect(t);
    if (top + fm.ascent() + ink.top() < 0 || top + fm.ascent() + ink.bottom() >= height)
      return false;
  }
  return true;
}

// The part of a widget its text is drawn in, as its style lays it out, and
// how the text stands in it.
QRect TextRoom(const QWidget* w, Qt::Alignment* align) {
  *align = Qt::AlignVCenter;
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    *align = label->alignment();
    const int m = label->margin();
    return label->contentsRect().marginsRemoved(QMargins(m, m, m, m));
  }
  QStyleOptionButton o;
  o.initFrom(w);
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) o.text = button->text();
  if (qobject_cast<const QCheckBox*>(w))
    return w->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, w);
  if (qobject_cast<const QRadioButton*>(w))
    return w->style()->subElementRect(QStyle::SE_RadioButtonContents, &o, w);
  if (qobject_cast<const QPushButton*>(w)) {
    const QRect inside = w->style()->subElementRect(QStyle::SE_PushButtonContents, &o, w);
    const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, &o, w);
    return inside.adjusted(margin, 0, -margin, 0);
  }
  return w->contentsRect();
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

QFont FitFontAtEveryScale(QFont font, const QStringList& widest, QSize box, Qt::Alignment align) {
  return Narrowed(std::move(font), [&](const QFont& f) {
    for (int n = 1; n <= 3; ++n) {
      const QFont scaled = ScaledFont(f, n);
      if (!AllFit(scaled, widest, box.width() * n)) return false;
      if (align && !InkFits(scaled, widest, box.height() * n, align)) return false;
    }
    return true;
  });
}

void FitToWidest(QLabel* label, const QStringList& widest, QSize box) {
  label->setFont(text::Translating() ? FitFontAtEveryScale(label->font(), widest, box)
                                     : FitFont(label->font(), widest, box));
}

void FitTranslatedText(QWidget* w) {
  if (!text::Translating()) return;
  const QString shown = TextOf(w);
  if (shown.isEmpty()) return;
  Qt::Alignment align;
  const QRect room = TextRoom(w, &align);
  // One line is checked for its ink as well (a line without a vertical
  // alignment stands at the top); lines of a longer text overlap their
  // neighbours' room as they may.
  Qt::Alignment vertical = align & Qt::AlignVertical_Mask;
  if (!vertical) vertical = Qt::AlignTop;
  if (shown.contains(QLatin1Char('\n'))) vertical = {};
  const QFont fitted = FitFontAtEveryScale(w->font(), {shown}, room.size(), vertical);
  if (fitted != w->font()) w->setFont(fitted);
}

namespace {
constexpr const char* kTextId = "perna_textId";
constexpr const char* kTipId = "perna_tipId";
constexpr const char* kBuiltFont = "perna_builtFont";
}  // namespace

void KeepTextId(QWidget* w, const char* textId, const char* tipId) {
  w->setProperty(kTextId, QByteArray(textId));
  if (tipId) w->setProperty(kTipId, QByteArray(tipId));
  // A widget that inherits its font keeps inheriting it.
  if (w->testAttribute(Qt::WA_SetFont) && !w->property(kBuiltFont).isValid()) {
    w->setProperty(kBuiltFont, w->font());
  }
}

void TranslateAgain(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    const QByteArray id = w->property(kTextId).toByteArray();
    if (id.isEmpty()) continue;
    const QString shown = QString::fromUtf8(text::Translate(id.constData()));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(shown);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(shown);
    }
    const QByteArray tip = w->property(kTipId).toByteArray();
    if (!tip.isEmpty()) w->setToolTip(QString::fromUtf8(text::Translate(tip.constData())));
    const QVariant built = w->property(kBuiltFont);
    SetDesignFont(w, built.isValid() ? built.value<QFont>() : DesignFontOf(w->parentWidget()));
    FitTranslatedText(w);
    SetDesignFont(w, w->font());
  }
}

}  // namespace perna::view
