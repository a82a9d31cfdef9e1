// SPDX-License-Identifier: GPL-3.0-or-later
// Where the game finds its pictures and sounds, and where it keeps saves.
#pragma once

#include <QString>

namespace perna {

// dat/ beside the executable when it is there (the build tree), else the
// installed data folder. Always ends with a slash.
QString AssetDir();

// dat/ beside the executable when that folder can be written, else the
// per-user data folder (created on demand). Always ends with a slash.
QString SaveDir();

// The same choice with the candidates given, for tests.
QString ChooseSaveDir(const QString& besideExe, const QString& perUser);

}  // namespace perna
