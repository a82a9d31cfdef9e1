// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/focus_mark.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QRadioButton>
#include <QWidget>

namespace perna::view {

namespace {
// The look of a focused button, also for the answer the keys would press.
const char kFocusLook[] = "border: 2px solid #2466c8; border-radius: 3px; background-color: #e8f0ff;";
}  // namespace

// Replaces any style sheet `top` already had. Push buttons added inside it later are marked too.
void MarkFocusClearly(QWidget* top) {
  top->setStyleSheet(QStringLiteral("QPushButton:focus { %1 }").arg(QLatin1String(kFocusLook)));
}

// Unmarking clears the button's whole style sheet, so one set for another purpose would be lost.
void MarkAsFocused(QWidget* button, bool marked) {
  button->setStyleSheet(marked ? QStringLiteral("QPushButton { %1 }").arg(QLatin1String(kFocusLook))
                               : QString());
}

namespace {

// The checked button of `b`'s group, or null.
QAbstractButton* CheckedOfGroup(QAbstractButton* b) {
  // A button group alone decides, even when nothing in it is checked and the result is null.
  if (QButtonGroup* g = b->group()) return g->checkedButton();
  if (!b->autoExclusive() || !b->parentWidget()) return nullptr;
  for (auto* other : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
    if (other->autoExclusive() && other->isChecked()) return other;
  }
  return nullptr;
}

class CheckedRadioFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::FocusIn) return false;
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    // Only Tab and Shift+Tab are redirected. A click or a direct setFocus stays on the button it
    // chose.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    auto* b = static_cast<QAbstractButton*>(o);
    QAbstractButton* checked = CheckedOfGroup(b);
    // The new focus event reaches this filter again, but there the checked button is `b` itself,
    // so it stops after one hop. A hidden or disabled choice could not take the focus.
    if (checked && checked != b && checked->isEnabled() && checked->isVisible())
      checked->setFocus(reason);
    // Not swallowed: the first button must still process its own focus event.
    return false;
  }
};

}  // namespace

// One filter serves all the radio buttons and is owned by `top`.
void FocusCheckedRadio(QWidget* top) {
  auto* filter = new CheckedRadioFocus(top);
  for (auto* b : top->findChildren<QRadioButton*>()) b->installEventFilter(filter);
}

}  // namespace perna::view
