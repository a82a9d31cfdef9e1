// SPDX-License-Identifier: GPL-3.0-or-later
// Where things stand on the board view (800 x 300) and in the battle scene,
// in pixels, for the engine and the view alike. The board view shows ten
// cells of a screen, the first at the right; the heroes face left.
#pragma once

#include "state/asset_sizes.h"
#include "state/codes.h"

namespace perna::geometry {

inline constexpr int kCellWidth = 80;
inline constexpr int kCellsPerScreen = 10;

// The board is seen a screen at a time: positions 0..9 are screen 0, 10..19
// screen 1, and so on.
constexpr int ScreenOf(int position) { return position / kCellsPerScreen; }
// Where `position` lies on its screen, 0..9 from the screen's first cell.
constexpr int CellOnScreen(int position) { return position % kCellsPerScreen; }
constexpr int FirstCellOfScreen(int screen) { return screen * kCellsPerScreen; }
constexpr bool IsFirstCellOfScreen(int position) { return CellOnScreen(position) == 0; }
constexpr bool IsLastCellOfScreen(int position) {
  return CellOnScreen(position) == kCellsPerScreen - 1;
}
constexpr bool OnOneScreen(int a, int b) { return ScreenOf(a) == ScreenOf(b); }

// Left edge of the cell that holds `position` on its screen.
constexpr int CellLeft(int position) { return 720 - kCellWidth * CellOnScreen(position); }
constexpr int CellCentre(int position) { return CellLeft(position) + kCellWidth / 2; }

// The ground line a hero stands on: A in front, B further back.
constexpr int PieceFoot(int character) { return character == 0 ? 220 : 180; }

// A piece of size `pose` standing on the cell of `position`: its top left.
constexpr int PieceLeft(int position, Size pose) { return CellCentre(position) - pose.w / 2; }
constexpr int PieceTop(int character, Size pose) { return PieceFoot(character) - pose.h; }

inline constexpr int kBoardWidth = 800;

// A speech bubble sits left of the piece's top left corner.
inline constexpr Size kBubble{77, 26};

struct Point {
  int x = 0;
  int y = 0;
};

// Where the bubble of a piece drawn at (left, top), `width` wide, goes: to
// its left, or, where that would leave the board view (a piece on the
// screen's leftmost cell), to its right, its tail turned toward the piece.
struct BubblePlace {
  Point at;
  bool flipped = false;
};
constexpr BubblePlace BubbleAt(int left, int top, int width) {
  if (left - kBubble.w >= 0 || left + width + kBubble.w > kBoardWidth)
    return {{left - kBubble.w, top}, false};
  return {{left + width, top}, true};
}

// The top left of event picture `picture` (of `size`) beside the piece of
// `character` on the cell of `position`: left of the cell, standing on the
// piece's ground line (the obstacles) or just below it; A's big bird comes
// down behind the piece and carries it off from the cell's left edge.
constexpr Point EventPictureAt(int picture, int position, int character, Size size) {
  const int cell = CellLeft(position);
  if (character == 0 && picture == EventBigBird) return {cell + 44, 40};
  if (character == 0 && picture == kBigBirdFlyingPicture) return {cell, 0};
  const bool obstacle = picture >= EventFireWall && picture <= EventIcicle;
  const int foot = PieceFoot(character);
  return {cell - size.w, obstacle ? foot - size.h : foot + 5};
}

// The dice box over the middle of the board. The die starts at rest at its
// top right (step 0); each tumble carries it down and to the left, through
// the air, to rest at the next step. Positions inside the box.
inline constexpr Point kDiceBoxAt{300, 60};
inline constexpr Size kDiceBox{200, 180};
constexpr Point DiceAtRest(int step) { return {134 - 23 * step, 25 * step}; }
constexpr Point DiceTumbling(int step) { return {123 - 23 * step, 13 + 25 * step}; }

// The card of a found item stands on the piece's cell.
constexpr int FoundCardLeft(int position) { return CellLeft(position) + 5; }
constexpr int FoundCardTop(int character) { return PieceFoot(character) - 20; }

// The hand row: card i at (kHandLeft + kHandSpacing * i, kHandTop).
inline constexpr int kHandLeft = 8;
inline constexpr int kHandTop = 384;
inline constexpr int kHandSpacing = 56;

// ---- the battle scene (800 x 300): enemies on the left, heroes on the right ----

// A hero's height in the battle scene, whatever the pose.
constexpr int HeroHeight(int character) { return character == 0 ? 152 : 177; }

// Player p's place (top left), player 0 in front: by player, not by
// character, so the heroes never overlap.
constexpr Point HeroHome(int player, int character) {
  return {player == 0 ? 600 : 690, (player == 0 ? 180 : 290) - HeroHeight(character)};
}

// Enemy slot i's place: two columns of two, each enemy centred on its line.
// `picture` holds the enemy's two frames one above the other.
constexpr Point EnemyHome(int slot, Size picture) {
  constexpr int kLeft[4] = {250, 250, 50, 50};
  constexpr int kMiddle[4] = {160, 300, 150, 300};
  return {kLeft[slot], kMiddle[slot] - picture.h / 2};
}

// An enemy strikes from this far left of the hero's top left corner.
constexpr int EnemyStrikeGap(int character) { return character == 0 ? 44 : 70; }

}  // namespace perna::geometry
