// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen's own kinds of control: a picture box that shows a pixel
// surface, a hand card, and the status frame.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class QPainter;

namespace perna::view {

// Text written on a picture, in the picture's own pixels.
struct TextRun {
  QRect rect;
  QString text;
  QFont font;  // at 1x
  QColor colour;
  int flags = Qt::AlignLeft | Qt::AlignTop;
  bool narrowToFit = false;  // narrowed (FitFont) to the rect's width
};

// Draws `run` at `scale` times its size: the font is scaled, not the glyphs'
// pixels, so the text is sharp at every scale.
void DrawTextRun(QPainter& p, const TextRun& run, int scale);

// Shows `image` at `scale` times its size, every pixel an n x n square, so
// pixel art stays sharp. Text added with AddText is also kept apart from the
// picture under it: at a larger scale it is drawn again at that size over the
// enlarged picture instead of being enlarged with it.
class ImageBox : public QWidget {
  Q_OBJECT
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  // The picture and its text at 1x, as the box shows them at 1x.
  QImage image;
  int scale = 1;  // pixels on the screen per pixel of the image
  // Redraw now (the engine's "refresh": the change shows at once).
  void Refresh();
  // A new picture without text.
  void SetPicture(const QImage& picture);
  // Writes `run` on the picture (into `image`, and kept for larger scales).
  void AddText(const TextRun& run);
  // The text written on the picture since it was set.
  const std::vector<TextRun>& textRuns() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage underText_;
  std::vector<TextRun> text_;
  qint64 withTextKey_ = 0;  // image.cacheKey() once the text was written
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
  // The keys' mark: the card Enter would use, framed like a focused button.
  void SetMarked(bool marked);
  bool marked() const { return marked_; }

 signals:
  void clicked(int index);
  void hovered(int index);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  bool pressed_ = false;
  bool marked_ = false;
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
