// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen's own kinds of control: a picture box that shows a pixel
// surface, a hand card, and the status frame.
#pragma once

#include <QImage>
#include <QWidget>

namespace perna::view {

// Shows `image` at its own size in logical pixels. On a high-density screen
// it is scaled with the window, nearest neighbour, so pixel art stays sharp.
class ImageBox : public QWidget {
  Q_OBJECT
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  QImage image;
  int scale = 1;  // pixels on the screen per pixel of the image
  // Redraw now (the engine's "refresh": the change shows at once).
  void Refresh();

 protected:
  void paintEvent(QPaintEvent*) override;
};

// A card of the hand row, or the found card (index 10).
class CardBox : public ImageBox {
  Q_OBJECT
 public:
  CardBox(int index, QWidget* parent);
  const int index;
  // The key for this card: a click, if a click could reach it now.
  void Click() {
    if (isVisible() && isEnabled()) emit clicked(index);
  }

 signals:
  void clicked(int index);
  void hovered(int index);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  bool pressed_ = false;
};

// statusPanel: a black frame with a caption in its top border.
class StatusFrame : public QWidget {
  Q_OBJECT
 public:
  explicit StatusFrame(QWidget* parent = nullptr);
  void setCaption(const QString& caption);
  QString caption() const { return caption_; }
  int scale = 1;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString caption_;
};

}  // namespace perna::view
