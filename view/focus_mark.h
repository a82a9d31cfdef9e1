// SPDX-License-Identifier: GPL-3.0-or-later
// The mark on the button that has the keyboard focus. The style's own mark is
// a faint line; a person playing by keys must see at a glance where Enter goes.
#pragma once

class QWidget;

namespace perna::view {

// Marks the focused push button of `top` and everything inside it.
void MarkFocusClearly(QWidget* top);

}  // namespace perna::view
