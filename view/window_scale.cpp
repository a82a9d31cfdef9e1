// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/window_scale.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QToolTip>
#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "view/scale.h"
#include "view/tr.h"

namespace perna::view {
namespace {

// Kept on each window: its size at 1x, the scale it is laid out at, and
// (for a window with a layout) its fonts at 1x.
constexpr const char* kDesignSize = "perna_windowDesignSize";
constexpr const char* kApplied = "perna_windowScale";
constexpr const char* kOwnScale = "perna_windowOwnScale";
constexpr const char* kDesignFont = "perna_windowDesignFont";

// A window whose layout places its widgets (the version box, the keys, the
// message history) needs larger fonts; its layout follows them.
void ScaleFonts(QWidget* window, int n) {
  QList<QWidget*> all = window->findChildren<QWidget*>();
  all.prepend(window);
  for (QWidget* w : all) {
    if (w != window && (w->isWindow() || !w->testAttribute(Qt::WA_SetFont))) continue;
    if (!w->property(kDesignFont).isValid()) w->setProperty(kDesignFont, w->font());
    w->setFont(ScaledFont(w->property(kDesignFont).value<QFont>(), n));
  }
  // A table sized to its contents is sized to them again.
  for (auto* table : window->findChildren<QTableView*>()) {
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
  }
}

// The style's own sizes for the parts of a control it draws itself (the box
// of a check box, a radio button's circle, a slider's handle, a scroll bar),
// times the scale of the control's window: laid out larger, a control draws
// them larger too.
class ScaledStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
      case PM_CheckBoxLabelSpacing:
      case PM_RadioButtonLabelSpacing:
      case PM_SliderThickness:
      case PM_SliderLength:
      case PM_SliderControlThickness:
      case PM_ScrollBarExtent:
      case PM_ScrollBarSliderMin:
        // Some metrics are asked for with the option alone.
        if (!widget && option) widget = qobject_cast<const QWidget*>(option->styleObject);
        return widget ? size * ScaleOf(widget) : size;
      default:
        return size;
    }
  }
  // A slider's track is drawn where the style places it: as thick as the
  // style makes it, times the scale, like the handle on it.
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    QRect r = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_Slider || part != SC_SliderGroove || !widget) return r;
    const int n = ScaleOf(widget);
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (n <= 1 || !slider) return r;
    const QPoint centre = r.center();
    if (slider->orientation == Qt::Horizontal) {
      r.setHeight(std::min(r.height() * n, slider->rect.height()));
    } else {
      r.setWidth(std::min(r.width() * n, slider->rect.width()));
    }
    r.moveCenter(centre);
    return r;
  }
};

// Tool tips are windows of their own: they follow the scale by their font.
void ScaleToolTips(int n) {
  static const QFont design = QToolTip::font();
  QToolTip::setFont(ScaledFont(design, n));
}

}  // namespace

QRect GrownInPlace(QRect was, QSize size, QMargins frame, QRect area) {
  QRect r(QPoint(), size);
  r.moveCenter(was.center());
  const QRect outer = r.marginsAdded(frame);
  const int dx = std::max(area.left() - outer.left(), std::min(0, area.right() - outer.right()));
  const int dy = std::max(area.top() - outer.top(), std::min(0, area.bottom() - outer.bottom()));
  return r.translated(dx, dy);
}

QMargins FrameMargins(const QWidget* window) {
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

void ResizeWindow(QWidget* window, QSize size, bool fixed) {
  const QRect was = window->geometry();
  const QMargins frame = FrameMargins(window);
  const bool shown = window->isVisible();
  if (fixed) {
    window->setFixedSize(size);
  } else {
    window->resize(size);
  }
  const QScreen* screen = window->screen();
  if (!shown || !screen) return;
  window->setGeometry(GrownInPlace(was, size, frame, screen->availableGeometry()));
}

int LargestFittingScale(QSize layout, QSize available) {
  for (int n = kLargestWindowScale; n > 1; --n) {
    // Whole numbers: n * size <= 0.8 * available.
    if (layout.width() * n * 10 <= available.width() * 8 &&
        layout.height() * n * 10 <= available.height() * 8) {
      return n;
    }
  }
  return 1;
}

bool ScaleFits(int n, const QList<QSize>& layouts, QMargins frame, QSize available) {
  const QSize around(frame.left() + frame.right(), frame.top() + frame.bottom());
  return std::all_of(layouts.begin(), layouts.end(), [&](QSize layout) {
    const QSize outer = layout * n + around;
    return outer.width() <= available.width() && outer.height() <= available.height();
  });
}

WindowScale& WindowScale::Instance() {
  static WindowScale* scale = new WindowScale;  // lives as long as the program
  return *scale;
}

WindowScale::WindowScale() {
  qApp->installEventFilter(this);
  qApp->setStyle(new ScaledStyle);  // the application owns it
}

void WindowScale::SetFactor(int factor) {
  factor = std::clamp(factor, 1, kLargestWindowScale);
  if (factor == factor_) return;
  factor_ = factor;
  ScaleToolTips(factor_);
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) Apply(w);
  }
  emit changed(factor_);
}

QMargins WindowScale::Frame() const {
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || w->isFullScreen()) continue;
    const QMargins m = FrameMargins(w);
    frame_ = QMargins(std::max(frame_.left(), m.left()), std::max(frame_.top(), m.top()),
                      std::max(frame_.right(), m.right()), std::max(frame_.bottom(), m.bottom()));
  }
  return frame_;
}

bool WindowScale::Fits(int n) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // x1 is the game's own size: always there, fitting or not.
  if (n <= 1 || !screen || mustFit_.isEmpty()) return true;
  return ScaleFits(n, mustFit_, Frame(), screen->availableGeometry().size());
}

int WindowScale::LargestThatFits() const {
  for (int n = kLargestWindowScale; n > 1; --n) {
    if (Fits(n)) return n;
  }
  return 1;
}

bool WindowScale::Choose(int n) {
  if (n < 1 || n > kLargestWindowScale) return false;
  if (!Fits(n)) {
    refusal_ = Shown(F("×%d は画面に入りません", n));
    if (QWidget* over = QApplication::activeWindow()) {
      QToolTip::showText(over->mapToGlobal(over->rect().center()), refusal_, over);
    }
    emit refused(n);
    return false;
  }
  SetFactor(n);
  return true;
}

int WindowScale::ScaleFor(const QWidget* window) const {
  for (const QWidget* p = window->parentWidget(); p; p = p->window()->parentWidget()) {
    const QWidget* owner = p->window();
    if (owner->property(kOwnScale).toBool() && owner->isFullScreen()) return ScaleOf(owner);
  }
  return factor_;
}

void WindowScale::LeaveAlone(QWidget* window) { window->setProperty(kOwnScale, true); }

void WindowScale::Apply(QWidget* window) { Apply(window, false); }

void WindowScale::Apply(QWidget* window, bool showing) {
  if (!window->isWindow() || window->property(kOwnScale).toBool()) return;
  const Qt::WindowType type = window->windowType();
  if (type != Qt::Window && type != Qt::Dialog) return;  // tool tips, menus
  const int n = ScaleFor(window);
  const QVariant applied = window->property(kApplied);
  if (applied.toInt() == n || (!applied.isValid() && n == 1)) return;
  window->setProperty(kApplied, n);
  const bool fixed = window->minimumSize() == window->maximumSize();
  if (!window->property(kDesignSize).isValid()) window->setProperty(kDesignSize, window->size());
  if (window->layout()) {
    NoteScaleOf(window, n);
    ScaleFonts(window, n);
  } else {
    ScaleContents(window, n);
  }
  const QSize size = window->property(kDesignSize).toSize() * n;
  if (showing && !window->testAttribute(Qt::WA_Moved)) {
    // Not placed yet: its showing places it at its new size (a dialog
    // centred on its parent), or the window manager does.
    if (fixed) {
      window->setFixedSize(size);
    } else {
      window->resize(size);
    }
    return;
  }
  ResizeWindow(window, size, fixed);
}

bool WindowScale::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::Show && o->isWidgetType()) {
    // Before the window's own show handling, which centres a dialog on its
    // parent by the window's size.
    auto* w = static_cast<QWidget*>(o);
    if (w->isWindow()) Apply(w, true);
  } else if (e->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(e);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && key->key() >= Qt::Key_1 &&
        key->key() < Qt::Key_1 + kLargestWindowScale) {
      Choose(key->key() - Qt::Key_0);
      return true;
    }
  }
  return QObject::eventFilter(o, e);
}

}  // namespace perna::view
