// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/caption_frame.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>

#include "view/scale.h"

namespace perna::view {
namespace {

// The frame's font at 1x: the window scale sets it n times as large, and
// the frame is laid out in 1x pixels times n, as every other widget is.
QFont DesignFont(QFont f, int n) {
  if (f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() / n);
  } else if (f.pixelSize() > 0) {
    f.setPixelSize(f.pixelSize() / n);
  }
  return f;
}

// The outline of `r`, `thickness` pixels wide, inside it.
void Outline(QPainter& p, const QRect& r, int thickness, const QColor& colour) {
  p.fillRect(QRect(r.left(), r.top(), r.width(), thickness), colour);
  p.fillRect(QRect(r.left(), r.bottom() - thickness + 1, r.width(), thickness), colour);
  p.fillRect(QRect(r.left(), r.top(), thickness, r.height()), colour);
  p.fillRect(QRect(r.right() - thickness + 1, r.top(), thickness, r.height()), colour);
}

}  // namespace

// Only hands the caption and parent to the group box. The base class's painting is replaced by
// paintEvent here.
CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int CaptionFrame::lineY() const {
  const int n = ScaleOf(this);
  return QFontMetrics(DesignFont(font(), n)).height() / 2 * n;
}

QRect CaptionFrame::captionRect() const {
  if (title().isEmpty()) return {};
  const int n = ScaleOf(this);
  const QFontMetrics fm(DesignFont(font(), n));
  const int width = std::min(fm.horizontalAdvance(title()) + 4, this->width() / n - 12);
  return {6 * n, 0, width * n, fm.height() * n};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  // Every line and gap is n pixels at scale n, as the frame at 1x enlarged.
  const int n = ScaleOf(this);
  const int top = lineY();
  const QRect caption = captionRect();
  if (fillInside_) {
    // Nothing drawn under the caption: it stays on the ground around the
    // frame, as the frame's top half does.
    p.setClipRegion(QRegion(rect()).subtracted(caption));
    p.fillRect(QRect(n, top + n, width() - 3 * n, height() - top - 3 * n),
               pal.color(QPalette::Window));
  }
  // An etched line: dark, with a light line one pixel inside it.
  const QRect line(0, top, width() - n, height() - top - n);
  Outline(p, line, n, pal.color(QPalette::Mid));
  Outline(p, line.translated(n, n), n, pal.color(QPalette::Light));
  if (hasFocus()) {
    Outline(p, QRect(n, top + n, width() - 3 * n, height() - top - 3 * n), 2 * n,
            QColor(0x24, 0x66, 0xc8));
  }
  if (caption.isEmpty()) return;
  const QPalette& ground = fillInside_ && parentWidget() ? parentWidget()->palette() : pal;
  if (fillInside_) {
    p.setClipping(false);
  } else {
    p.fillRect(caption, pal.color(QPalette::Window));
  }
  p.setPen(ground.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(caption.adjusted(2 * n, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             title());
}

void CaptionFrame::focusInEvent(QFocusEvent* e) {
  QGroupBox::focusInEvent(e);
  // The focus mark is painted by paintEvent, so a change of focus needs a repaint.
  update();
}

void CaptionFrame::focusOutEvent(QFocusEvent* e) {
  QGroupBox::focusOutEvent(e);
  update();
}

}  // namespace perna::view
