// SPDX-License-Identifier: GPL-3.0-or-later
// A frame with its caption set into its top line, as the game's screens were
// laid out: the line runs through the middle of the caption, so a control
// placed a caption's height below the frame's top clears both.
#pragma once

#include <QGroupBox>

namespace perna::view {

class CaptionFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

  // The frame's top line, in the frame's coordinates.
  int lineY() const;
  // Where the caption is drawn (empty without a caption).
  QRect captionRect() const;
  // Fills the inside of the line (not the caption's half above it) with the
  // palette's window colour: a highlight stays inside the frame. With the
  // keyboard focus, the frame is marked as a focused button is.
  void SetFillInside(bool fill) {
    fillInside_ = fill;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  bool fillInside_ = false;
};

}  // namespace perna::view
