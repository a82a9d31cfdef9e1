// SPDX-License-Identifier: GPL-3.0-or-later
// The game's boxes as windows of their own (the settings box, the save
// slots, the version box, F1's keys, the questions): a title and a close box
// (which acts as Esc), a fixed size, and nothing to minimize or maximize.
#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace perna::view {

inline constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Gives `box` the box flags and tells the window manager, before the box is
// first shown, that it is not to be minimized or maximized.
void MakeFixedBox(QWidget* box);

// The name the running window manager gives itself on the X server
// ("Openbox"); empty without one, or away from X.
QString WindowManagerName();

}  // namespace perna::view
