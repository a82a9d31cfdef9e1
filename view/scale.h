// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-number scaling of a window's contents. Every widget keeps the
// rectangle and font it was given at 1x as its design, the first time it is
// scaled; laid out at n it gets n times both, so text is drawn at its size
// (sharp) and pictures are enlarged pixel by pixel (ImageBox, StatusFrame,
// a label's picture).
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>

class QWidget;

namespace perna::view {

// Lays out every widget inside `window` at `scale` times its design, the
// window's direct children shifted by `origin`. Remembered on the window for
// widgets placed later (PlaceScaled).
void ScaleContents(QWidget* window, int scale, QPoint origin = {});

// Puts `w` at the design rectangle `design` (in 1x pixels of its parent),
// laid out at the scale and origin of its window.
void PlaceScaled(QWidget* w, QRect design);

// Moves `w` to the design point `at`, keeping its design size.
void MoveScaled(QWidget* w, QPoint at);

// The scale the window of `w` is laid out at (1 when never scaled).
int ScaleOf(const QWidget* w);
// Records the scale of a window that its layout sizes (no ScaleContents).
void NoteScaleOf(QWidget* window, int scale);

// `f` at n times its size, in points or in pixels as it was given.
QFont ScaledFont(QFont f, int n);
// `font` becomes w's font at 1x, shown at the scale its window has now.
void SetDesignFont(QWidget* w, const QFont& font);
// The window's own font at 1x (what its children without one inherit).
QFont DesignFontOf(const QWidget* w);

// A widget that covers its whole window whatever the scale (the cover under
// a box that asks something).
void MarkCoversWindow(QWidget* w);

}  // namespace perna::view
