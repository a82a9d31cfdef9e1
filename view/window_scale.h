// SPDX-License-Identifier: GPL-3.0-or-later
// The size of the game's windows: one whole-number scale (x1, x2 or x3) of the
// layout's pixels for every window of the program. A window is laid out at it
// (ScaleContents: widgets' places and fonts, pictures pixel by pixel) when it
// is shown, and again whenever the scale changes: Ctrl+1, Ctrl+2 or Ctrl+3 on
// any window, or the settings box. The main window lays itself out (full
// screen picks its own scale) and follows `changed`.
#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace perna::view {

inline constexpr int kLargestWindowScale = 3;

// The largest scale (1..kLargestWindowScale) at which a window of `layout`
// size fits in 80 % of `available`, in both directions.
int LargestFittingScale(QSize layout, QSize available);

// Whether windows of the `layouts` sizes (at 1x), laid out at `n` with
// `frame` around each, each fit in `available`.
bool ScaleFits(int n, const QList<QSize>& layouts, QMargins frame, QSize available);

// Where a window whose client area was `was` goes at `size`: its centre
// kept, then moved, its frame (`frame`: the frame's margins) and all, inside
// `area` where it fits, so a larger scale does not push it off the screen.
QRect GrownInPlace(QRect was, QSize size, QMargins frame, QRect area);

// The margins of a shown window's frame around its client area.
QMargins FrameMargins(const QWidget* window);

// Gives a window a new size (fixed, or only its present size); a shown
// window grows in place (GrownInPlace) on its screen's free area.
void ResizeWindow(QWidget* window, QSize size, bool fixed);

class WindowScale : public QObject {
  Q_OBJECT
 public:
  // The program's one scale; made on first use, with its keys installed on
  // the application.
  static WindowScale& Instance();

  int factor() const { return factor_; }
  // Clamped to 1..kLargestWindowScale; every window shown is laid out anew.
  void SetFactor(int factor);

  // The windows (their sizes at 1x) that must fit the screen's free area,
  // frame and all, for a scale to be chosen; none: any scale can be.
  void SetMustFit(QList<QSize> layouts) { mustFit_ = std::move(layouts); }
  // Whether the windows that must fit do at `n` on the primary screen.
  bool Fits(int n) const;
  // The largest scale that fits (1 at least).
  int LargestThatFits() const;
  // A person's choice (Ctrl+1..3, the settings box): a scale that does not
  // fit is refused, said over the active window, and the scale stays.
  bool Choose(int n);
  // What the last refusal said.
  QString refusal() const { return refusal_; }

  // The scale `window` is laid out at: the chosen one, or, for a box over a
  // window that picks its own (the main window at full screen), that one's.
  int ScaleFor(const QWidget* window) const;

  // Lays `window` out at the present scale now (before it is centred, say).
  // Done by itself for every window that is shown.
  void Apply(QWidget* window);

  // For a window that lays itself out at the scale (the main window).
  static void LeaveAlone(QWidget* window);

 signals:
  void changed(int factor);
  void refused(int factor);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  WindowScale();
  // The largest frame a window of ours has been seen with.
  QMargins Frame() const;
  // `showing`: from the window's show event, before it is on the screen.
  void Apply(QWidget* window, bool showing);

  int factor_ = 1;
  QList<QSize> mustFit_;
  mutable QMargins frame_;
  QString refusal_;
};

}  // namespace perna::view
