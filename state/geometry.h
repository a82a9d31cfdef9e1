// SPDX-License-Identifier: GPL-3.0-or-later
// Where things stand on the board view (800 x 300) and in the battle scene,
// in pixels, for the engine and the view alike. The board view shows ten
// cells of a screen, the first at the right; the heroes face left.
#pragma once

#include "state/asset_sizes.h"

namespace perna::geometry {

inline constexpr int kCellWidth = 80;
inline constexpr int kCellsPerScreen = 10;

// Left edge of the cell that holds `position` on its screen.
constexpr int CellLeft(int position) { return 720 - kCellWidth * (position % kCellsPerScreen); }
constexpr int CellCentre(int position) { return CellLeft(position) + kCellWidth / 2; }

// The ground line a hero stands on: A in front, B further back.
constexpr int PieceFoot(int character) { return character == 0 ? 220 : 180; }

// A piece of size `pose` standing on the cell of `position`: its top left.
constexpr int PieceLeft(int position, Size pose) { return CellCentre(position) - pose.w / 2; }
constexpr int PieceTop(int character, Size pose) { return PieceFoot(character) - pose.h; }

// A speech bubble sits left of the piece's top left corner.
inline constexpr Size kBubble{77, 26};

// The card of a found item stands on the piece's cell.
constexpr int FoundCardLeft(int position) { return CellLeft(position) + 5; }
constexpr int FoundCardTop(int character) { return PieceFoot(character) - 20; }

// The hand row: card i at (kHandLeft + kHandSpacing * i, kHandTop).
inline constexpr int kHandLeft = 8;
inline constexpr int kHandTop = 384;
inline constexpr int kHandSpacing = 56;

}  // namespace perna::geometry
