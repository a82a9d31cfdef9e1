// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel sizes the rules depend on. The pictures built from assets/ match
// these exactly (checked by the asset tests); the hosts report the size of
// the picture actually loaded, and fall back to these when one is missing.
#pragma once

#include <string_view>

namespace perna {

struct Size {
  int w = 0;
  int h = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

inline constexpr int kPoseCount = 13;

// Pose pictures, [character][pose].
inline constexpr Size kPoseSize[2][kPoseCount] = {
    {{44, 152},
     {56, 152},
     {71, 150},
     {64, 151},
     {64, 151},
     {64, 151},
     {64, 151},
     {88, 151},
     {63, 152},
     {63, 152},
     {63, 152},
     {64, 151},
     {44, 152}},
    {{70, 177},
     {86, 175},
     {70, 176},
     {79, 178},
     {77, 178},
     {99, 175},
     {129, 173},
     {129, 173},
     {116, 145},
     {116, 145},
     {116, 145},
     {100, 180},
     {70, 177}},
};

// Enemy pictures enemy1..enemy7, by kind 0..6: the whole picture, two frames
// stacked (at rest, hit), so each frame is half this height.
inline constexpr Size kEnemySize[7] = {
    {96, 160}, {110, 180}, {100, 200}, {110, 160}, {160, 260}, {170, 280}, {200, 300},
};

// Event pictures ibent1..ibent13, then ibent71 at index 13.
inline constexpr Size kEventSize[14] = {
    {120, 70}, {70, 70},  {70, 60},   {60, 70},  {120, 60}, {80, 90}, {160, 110},
    {70, 60},  {120, 70}, {100, 150}, {120, 50}, {70, 160}, {70, 80}, {140, 190},
};

// Battle effect pictures effect1..4 and effect1b..4b, by type 1..4 at index type-1.
inline constexpr Size kEffectSize[4] = {{120, 120}, {120, 120}, {140, 120}, {120, 120}};
inline constexpr Size kEffectFlightSize[4] = {{100, 80}, {100, 80}, {110, 100}, {150, 60}};

inline constexpr Size kBackgroundSize{800, 300};
inline constexpr Size kEndingSize{400, 300};

// Sheets held by the program.
inline constexpr Size kItemsSheet{60, 840};
inline constexpr Size kCellsSheet{80, 480};
inline constexpr Size kDiceRestSheet{66, 948};    // sai(0): 12 frames of 66 x 79
inline constexpr Size kDiceTumbleSheet{77, 900};  // sai(1): 12 frames of 77 x 75
inline constexpr Size kWordSheet{77, 208};        // word(0..1): 8 frames of 77 x 26
inline constexpr Size kCardFrame{70, 100};
inline constexpr Size kTitlePicture{300, 90};

// The colour key of every keyed picture, RGB(255, 0, 128) as 0xRRGGBB: pixels of
// exactly this colour are never drawn.
inline constexpr unsigned kColourKey = 0xFF0080;

}  // namespace perna
