// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/caption_frame.h"

#include <QPainter>
#include <QPen>
#include <QRegion>

namespace perna::view {

// Only hands the caption and parent to the group box. The base class's painting is replaced by
// paintEvent here.
CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int CaptionFrame::lineY() const { return QFontMetrics(font()).height() / 2; }

// The text starts 2 pixels inside this box, hence the 4 extra. The width is capped to leave 6
// pixels at each side: a caption 95 wide in a frame of 100 gets 88, not 99.
QRect CaptionFrame::captionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics fm(font());
  return {6, 0, std::min(fm.horizontalAdvance(title()) + 4, width() - 12), fm.height()};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const int top = lineY();
  const QRect caption = captionRect();
  if (fillInside_) {
    // Nothing drawn under the caption: it stays on the ground around the
    // frame, as the frame's top half does.
    p.setClipRegion(QRegion(rect()).subtracted(caption));
    p.fillRect(QRect(1, top + 1, width() - 3, height() - top - 3), pal.color(QPalette::Window));
  }
  // An etched line: dark, with a light line one pixel inside it.
  p.setPen(pal.color(QPalette::Mid));
  // A one-pixel outline covers one column more than its width. In a frame 100 wide the dark sides
  // fall on columns 0 and 98, the light ones on 1 and 99, so both stay inside the widget.
  p.drawRect(QRect(0, top, width() - 2, height() - top - 2));
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(QRect(1, top + 1, width() - 2, height() - top - 2));
  if (hasFocus()) {
    p.setPen(QPen(QColor(0x24, 0x66, 0xc8), 2));
    p.drawRect(QRect(2, top + 2, width() - 5, height() - top - 5));
  }
  if (caption.isEmpty()) return;
  // With the inside filled the caption stands on the parent's ground, so its text takes the
  // parent's colours, not the highlight's.
  const QPalette& ground = fillInside_ && parentWidget() ? parentWidget()->palette() : pal;
  if (fillInside_) {
    p.setClipping(false);
  } else {
    // Wipes out the stretch of both lines behind the caption before the text goes on.
    p.fillRect(caption, pal.color(QPalette::Window));
  }
  p.setPen(ground.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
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
