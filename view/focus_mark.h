// SPDX-License-Identifier: GPL-3.0-or-later
// The mark on the button that has the keyboard focus. The style's own mark is
// a faint line; a person playing by keys must see at a glance where Enter goes.
#pragma once

class QWidget;

namespace perna::view {

// Marks the focused push button of `top` and everything inside it.
void MarkFocusClearly(QWidget* top);
// The same mark on a button that takes no focus but is what Enter presses.
void MarkAsFocused(QWidget* button, bool marked);
// Tab into a group of radio buttons (a QButtonGroup, or the auto-exclusive
// buttons of one parent) lands on its checked choice, the one Enter keeps.
// For every radio button inside `top` at the time of the call.
void FocusCheckedRadio(QWidget* top);

}  // namespace perna::view
