// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/sheets.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares the resource's init function in the enclosing
// namespace, so it must be used at global scope.
static void InitSheetResources() { Q_INIT_RESOURCE(perna_sheets); }

namespace perna::sheets {

void Init() { InitSheetResources(); }

QString HeroPose(int character, int pose) {
  return QStringLiteral(":/sheets/hero%1_%2.png")
      .arg(character == 0 ? QLatin1Char('A') : QLatin1Char('B'))
      .arg(pose, 2, 10, QLatin1Char('0'));
}

}  // namespace perna::sheets
