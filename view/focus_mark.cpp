// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/focus_mark.h"

#include <QWidget>

namespace perna::view {

void MarkFocusClearly(QWidget* top) {
  top->setStyleSheet(
      QStringLiteral("QPushButton:focus { border: 2px solid #2466c8; "
                     "border-radius: 3px; background-color: #e8f0ff; }"));
}

}  // namespace perna::view
