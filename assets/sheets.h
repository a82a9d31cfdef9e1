// SPDX-License-Identifier: GPL-3.0-or-later
// The picture sheets built into the program (assets/sheets/*.svg), as Qt
// resources under :/sheets/.
#pragma once

#include <QString>

namespace perna::sheets {

// Registers the resources. Linking perna_sheets normally does this already;
// calling it again is harmless, and it keeps a link that drops unused objects
// from losing them.
void Init();

// ":/sheets/heroA_07.png" for character 0, pose 7.
QString HeroPose(int character, int pose);

inline constexpr char kItems[] = ":/sheets/items.png";
inline constexpr char kCells[] = ":/sheets/cells.png";
inline constexpr char kDiceRest[] = ":/sheets/sai0.png";
inline constexpr char kDiceTumble[] = ":/sheets/sai1.png";
inline constexpr char kWordA[] = ":/sheets/word0.png";
inline constexpr char kWordB[] = ":/sheets/word1.png";
inline constexpr char kCard[] = ":/sheets/card.png";
inline constexpr char kTitle[] = ":/sheets/title.png";
inline constexpr char kIcon[] = ":/sheets/icon.png";

}  // namespace perna::sheets
