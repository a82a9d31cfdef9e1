// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel helpers for the asset tests. Written apart from the tools so a bug
// in the tools' keying code cannot hide itself here.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "state/asset_sizes.h"

namespace perna::testing {

inline constexpr QRgb kKey = 0xFF000000u | kColourKey;

inline bool IsKey(QRgb c) { return (c | 0xFF000000u) == kKey; }

// A blend toward the key that would show as a pink fringe once keyed.
inline bool NearKey(QRgb c) {
  if (IsKey(c)) return false;
  const int dr = qRed(c) - 255, dg = qGreen(c), db = qBlue(c) - 128;
  return dr * dr + dg * dg + db * db < 80 * 80;
}

// The picture as 32-bit pixels, alpha kept as loaded.
inline QImage Pixels(const QImage& img) { return img.convertToFormat(QImage::Format_ARGB32); }

// Counts 4-connected groups of pixels inside `area` for which `pick` holds.
inline int CountBlobs(const QImage& img, const QRect& area, const std::function<bool(int, int)>& in,
                      const std::function<bool(QRgb)>& pick) {
  const int w = area.width(), h = area.height();
  std::vector<char> seen(static_cast<size_t>(w * h), 0);
  auto at = [&](int x, int y) -> char& { return seen[static_cast<size_t>(y * w + x)]; };
  auto want = [&](int x, int y) { return in(x, y) && pick(img.pixel(area.x() + x, area.y() + y)); };
  int blobs = 0;
  std::vector<QPoint> stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (at(x, y) || !want(x, y)) continue;
      ++blobs;
      stack.push_back({x, y});
      at(x, y) = 1;
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        const QPoint next[] = {
            {p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
        for (const QPoint& n : next) {
          if (n.x() < 0 || n.y() < 0 || n.x() >= w || n.y() >= h) continue;
          if (at(n.x(), n.y()) || !want(n.x(), n.y())) continue;
          at(n.x(), n.y()) = 1;
          stack.push_back(n);
        }
      }
    }
  }
  return blobs;
}

// Pips are the dark dots, and the red one of face 1.
inline bool IsPip(QRgb c) {
  const bool dark = qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
  const bool red = qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
  return dark || red;
}

}  // namespace perna::testing
