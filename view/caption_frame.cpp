// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/caption_frame.h"

#include <QPainter>

namespace perna::view {

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

int CaptionFrame::lineY() const { return QFontMetrics(font()).height() / 2; }

QRect CaptionFrame::captionRect() const {
  if (title().isEmpty()) return {};
  const QFontMetrics fm(font());
  return {6, 0, std::min(fm.horizontalAdvance(title()) + 4, width() - 12), fm.height()};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  const int top = lineY();
  // An etched line: dark, with a light line one pixel inside it.
  p.setPen(pal.color(QPalette::Mid));
  p.drawRect(QRect(0, top, width() - 2, height() - top - 2));
  p.setPen(pal.color(QPalette::Light));
  p.drawRect(QRect(1, top + 1, width() - 2, height() - top - 2));
  const QRect caption = captionRect();
  if (caption.isEmpty()) return;
  p.fillRect(caption, pal.color(QPalette::Window));
  p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(caption.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             title());
}

}  // namespace perna::view
