// SPDX-License-Identifier: GPL-3.0-or-later
// Colour-key rules shared by the picture tools.
#pragma once

#include <QImage>

#include "state/asset_sizes.h"

namespace perna::tools {

inline constexpr QRgb kKey = 0xFF000000u | kColourKey;

// Opaque pixels closer than this (RGB distance) to the key would read as a
// pink fringe once keyed, or be keyed away by a tolerant blitter.
inline constexpr int kNearKeyDistance = 80;

inline bool NearKey(QRgb c) {
  const int dr = qRed(c) - 255;
  const int dg = qGreen(c);
  const int db = qBlue(c) - 128;
  return dr * dr + dg * dg + db * db < kNearKeyDistance * kNearKeyDistance;
}

// Cuts anti-aliased coverage at one half: covered pixels keep their own
// un-premultiplied colour at full opacity, the rest become exactly the key.
inline QImage HardenAndKey(const QImage& rendered) {
  const QImage src = rendered.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      line[x] = qAlpha(in[x]) >= 128 ? (in[x] | 0xFF000000u) : kKey;
    }
  }
  return out;
}

// Opaque pixels that are not the key but sit too close to it.
inline int CountNearKey(const QImage& keyed) {
  int n = 0;
  for (int y = 0; y < keyed.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(keyed.constScanLine(y));
    for (int x = 0; x < keyed.width(); ++x) {
      const QRgb c = line[x] | 0xFF000000u;
      if (c != kKey && NearKey(c)) ++n;
    }
  }
  return n;
}

}  // namespace perna::tools
