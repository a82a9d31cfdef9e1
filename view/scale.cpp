// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/scale.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

#include "view/widgets.h"

namespace perna::view {
namespace {

constexpr const char* kDesign = "perna_designGeometry";
constexpr const char* kDesignFont = "perna_designFont";
constexpr const char* kScale = "perna_scale";
constexpr const char* kOrigin = "perna_origin";
constexpr const char* kCovers = "perna_coversWindow";
constexpr const char* kDesignPixmap = "perna_designPixmap";
constexpr const char* kDesignLineWidth = "perna_designLineWidth";

// The font `w` has at 1x: its own as built, or the one it inherits.
QFont DesignFont(const QWidget* w) {
  const QVariant kept = w->property(kDesignFont);
  if (kept.isValid()) return kept.value<QFont>();
  if (w->testAttribute(Qt::WA_SetFont) || w->isWindow() || !w->parentWidget()) return w->font();
  return DesignFont(w->parentWidget());
}

void Lay(QWidget* w, int n, QPoint offset) {
  if (w->property(kCovers).toBool()) {
    w->setGeometry(w->window()->rect());
    return;
  }
  if (!w->property(kDesign).isValid()) w->setProperty(kDesign, w->geometry());
  const QRect design = w->property(kDesign).toRect();
  const QRect at(design.topLeft() * n + offset, design.size() * n);
  // A fixed size is fixed at every scale.
  if (w->minimumSize() == w->maximumSize()) w->setFixedSize(at.size());
  w->setGeometry(at);
  // Every widget gets its font set, also one that inherits it: under a
  // style sheet a widget keeps the font it was polished with.
  const QFont designFont = DesignFont(w);
  w->setProperty(kDesignFont, designFont);
  w->setFont(ScaledFont(designFont, n));
  if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) {
    if (!label->property(kDesignPixmap).isValid())
      label->setProperty(kDesignPixmap, label->pixmap());
    const QPixmap picture = label->property(kDesignPixmap).value<QPixmap>();
    // Nearest neighbour: every pixel of the picture becomes an n x n square.
    label->setPixmap(
        n == 1 ? picture
               : picture.scaled(picture.size() * n, Qt::IgnoreAspectRatio, Qt::FastTransformation));
  }
  if (auto* rule = qobject_cast<QFrame*>(w);
      rule && (rule->frameShape() == QFrame::VLine || rule->frameShape() == QFrame::HLine)) {
    // A rule as thick as its box is wide at 1x, n times over.
    if (!rule->property(kDesignLineWidth).isValid())
      rule->setProperty(kDesignLineWidth, rule->lineWidth());
    rule->setLineWidth(rule->property(kDesignLineWidth).toInt() * n);
  }
  if (auto* box = qobject_cast<ImageBox*>(w)) box->scale = n;
  if (auto* frame = qobject_cast<StatusFrame*>(w)) frame->scale = n;
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!c->isWindow()) Lay(c, n, {});
  }
}

}  // namespace

QFont ScaledFont(QFont f, int n) {
  if (f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() * n);
  } else if (f.pixelSize() > 0) {
    f.setPixelSize(f.pixelSize() * n);
  }
  return f;
}

int ScaleOf(const QWidget* w) {
  const QVariant v = w->window()->property(kScale);
  return v.isValid() ? v.toInt() : 1;
}

void SetDesignFont(QWidget* w, const QFont& font) {
  w->setProperty(kDesignFont, font);
  w->setFont(ScaledFont(font, ScaleOf(w)));
}

QFont DesignFontOf(const QWidget* w) { return DesignFont(w); }

void NoteScaleOf(QWidget* window, int scale) { window->setProperty(kScale, scale); }

void ScaleContents(QWidget* window, int scale, QPoint origin) {
  window->setProperty(kScale, scale);
  window->setProperty(kOrigin, origin);
  // The window's own font is what its children without a font of their own
  // inherit (the buttons).
  if (!window->property(kDesignFont).isValid()) window->setProperty(kDesignFont, window->font());
  window->setFont(ScaledFont(window->property(kDesignFont).value<QFont>(), scale));
  for (QWidget* c : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!c->isWindow()) Lay(c, scale, origin);
  }
}

void PlaceScaled(QWidget* w, QRect design) {
  w->setProperty(kDesign, design);
  QWidget* window = w->window();
  const QPoint origin =
      w->parentWidget() == window ? window->property(kOrigin).toPoint() : QPoint();
  Lay(w, ScaleOf(w), origin);
}

void MoveScaled(QWidget* w, QPoint at) {
  const QVariant design = w->property(kDesign);
  const QSize size = design.isValid() ? design.toRect().size() : w->size();
  PlaceScaled(w, QRect(at, size));
}

void MarkCoversWindow(QWidget* w) {
  w->setProperty(kCovers, true);
  w->setGeometry(w->window()->rect());
}

}  // namespace perna::view
