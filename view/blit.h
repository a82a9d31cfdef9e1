// SPDX-License-Identifier: GPL-3.0-or-later
// Colour-keyed drawing on the game's pixel surfaces. Every sprite has a
// magenta RGB(255, 0, 128) background that is never drawn; the key is exact.
#pragma once

#include <QImage>

#include "state/asset_sizes.h"

namespace perna::view {

inline constexpr QRgb kKeyRgb = kColourKey;

inline bool IsKey(QRgb p) { return (p & 0xFFFFFFu) == kKeyRgb; }

// A surface of the game: w x h, RGB32, filled with black.
QImage BlankSurface(int w, int h);

// Draws `picture` scaled (nearest neighbour) to w x h with its top left at
// (x, y) of `dest`; key-coloured pixels leave `dest` unchanged. Clips.
void TransparentBlt(QImage& dest, int x, int y, int w, int h, const QImage& picture);

// Draws frame `frame` (w x h, frames stacked from the top) of `sheet` keyed
// at (x, y) of `dest`. Only that w x h rectangle of `dest` can change.
void PutSprite(QImage& dest, int x, int y, int w, int h, const QImage& sheet, int frame);

// Plain rectangle copy (no key): the w x h rectangle at (sx, sy) of `src` to
// (dx, dy) of `dest`, clipped to both.
void CopyRect(QImage& dest, int dx, int dy, const QImage& src, int sx, int sy, int w, int h);

// `dest` becomes a copy of `src`; when both have the same size and format
// the pixels go into dest's own buffer (no allocation, no page faults).
void CopySurface(QImage& dest, const QImage& src);

// The picture with its key-coloured pixels made fully transparent, for
// widgets that show a sprite over their own background (QLabel::setPixmap).
QImage KeyToAlpha(const QImage& picture);

}  // namespace perna::view
