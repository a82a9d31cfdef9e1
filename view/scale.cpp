// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/scale.h"

#include <QFont>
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
  if (w->testAttribute(Qt::WA_SetFont)) {
    if (!w->property(kDesignFont).isValid()) w->setProperty(kDesignFont, w->font());
    QFont f = w->property(kDesignFont).value<QFont>();
    if (f.pointSizeF() > 0) {
      f.setPointSizeF(f.pointSizeF() * n);
    } else if (f.pixelSize() > 0) {
      f.setPixelSize(f.pixelSize() * n);
    }
    w->setFont(f);
  }
  if (auto* box = qobject_cast<ImageBox*>(w)) box->scale = n;
  if (auto* frame = qobject_cast<StatusFrame*>(w)) frame->scale = n;
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!c->isWindow()) Lay(c, n, {});
  }
}

}  // namespace

int ScaleOf(const QWidget* w) {
  const QVariant v = w->window()->property(kScale);
  return v.isValid() ? v.toInt() : 1;
}

void ScaleContents(QWidget* window, int scale, QPoint origin) {
  window->setProperty(kScale, scale);
  window->setProperty(kOrigin, origin);
  // The window's own font is what its children without a font of their own
  // inherit (the buttons).
  if (!window->property(kDesignFont).isValid()) window->setProperty(kDesignFont, window->font());
  QFont f = window->property(kDesignFont).value<QFont>();
  if (f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() * scale);
  } else if (f.pixelSize() > 0) {
    f.setPixelSize(f.pixelSize() * scale);
  }
  window->setFont(f);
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
