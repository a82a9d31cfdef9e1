// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/widgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "view/fonts.h"
#include "view/scale.h"

namespace perna::view {

void DrawTextRun(QPainter& p, const TextRun& run, int scale) {
  const QRect at(run.rect.topLeft() * scale, run.rect.size() * scale);
  QFont font = ScaledFont(run.font, scale);
  if (run.narrowToFit) font = FitFont(font, {run.text}, at.size());
  p.setFont(font);
  p.setPen(run.colour);
  p.drawText(at, run.flags, run.text);
}

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void ImageBox::SetPicture(const QImage& picture) {
  image = picture;
  underText_ = picture;
  text_.clear();
  withTextKey_ = 0;
}

void ImageBox::AddText(const TextRun& run) {
  if (text_.empty()) underText_ = image;
  {
    QPainter p(&image);
    DrawTextRun(p, run, 1);
  }
  text_.push_back(run);
  withTextKey_ = image.cacheKey();
}

void ImageBox::Refresh() {
  if (isVisible()) repaint();
}

void ImageBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // No smooth transform: scaled by the device ratio, pixels stay square.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (image.isNull()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  // At a larger scale every pixel of the image becomes a square of pixels,
  // and text is written again at the scale. Text is kept only while the
  // image is the one it was written on.
  const QSize shown = image.size() * scale;
  const bool sharpText = scale > 1 && !text_.empty() && image.cacheKey() == withTextKey_;
  p.drawImage(QRect(QPoint(0, 0), shown), sharpText ? underText_ : image);
  if (sharpText) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TextRun& run : text_) DrawTextRun(p, run, scale);
  }
  if (shown.width() < width() || shown.height() < height()) {
    p.fillRect(QRect(shown.width(), 0, width() - shown.width(), height()), Qt::black);
    p.fillRect(QRect(0, shown.height(), width(), height() - shown.height()), Qt::black);
  }
}

CardBox::CardBox(int i, QWidget* parent) : ImageBox(parent), index(i) { setMouseTracking(true); }

void CardBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
}

void CardBox::mouseReleaseEvent(QMouseEvent* e) {
  // A click is a press and a release on the same card.
  const bool click =
      pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click) emit clicked(index);
}

void CardBox::mouseMoveEvent(QMouseEvent*) { emit hovered(index); }

void CardBox::SetMarked(bool marked) {
  if (marked == marked_) return;
  marked_ = marked;
  update();
}

void CardBox::paintEvent(QPaintEvent* e) {
  ImageBox::paintEvent(e);
  if (!marked_) return;
  QPainter p(this);
  const int w = 3 * scale;
  p.setPen(QPen(QColor(0x24, 0x66, 0xc8), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.drawRect(QRectF(rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
}

StatusFrame::StatusFrame(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void StatusFrame::setCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void StatusFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  // Drawn in 1x pixels and enlarged by the painter, so the caption's text is
  // drawn at its scaled size and the lines stay square.
  p.scale(scale, scale);
  QFont designFont = font();
  designFont.setPointSizeF(designFont.pointSizeF() / scale);
  p.setFont(designFont);
  const int width = this->width() / scale;
  const int height = this->height() / scale;
  const QFontMetrics fm(designFont);
  const int top = fm.height() / 2;
  // An etched border, broken by the caption at the top left.
  p.setPen(QColor(128, 128, 128));
  p.drawRect(QRect(0, top, width - 2, height - top - 2));
  p.setPen(QColor(255, 255, 255));
  p.drawRect(QRect(1, top + 1, width - 2, height - top - 2));
  if (!caption_.isEmpty()) {
    const int w = fm.horizontalAdvance(caption_);
    const QRect text(8, 0, std::min(w + 4, width - 10), fm.height());
    p.fillRect(text, Qt::black);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption_);
  }
}

}  // namespace perna::view
