#include "view/blit.h"

#include <algorithm>

namespace perna::view {
namespace {

// Copies or keys the w x h block at (sx, sy) of src onto (dx, dy) of dest,
// clipped to both images. Both are RGB32 (or ARGB32) scanlines of QRgb.
void Blit(QImage& dest, int dx, int dy, const QImage& src, int sx, int sy, int w, int h,
          bool keyed) {
  if (dest.isNull() || src.isNull() || w <= 0 || h <= 0) return;
  // Clip against the source.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  w = std::min(w, src.width() - sx);
  h = std::min(h, src.height() - sy);
  // Clip against the destination.
  if (dx < 0) {
    sx -= dx;
    w += dx;
    dx = 0;
  }
  if (dy < 0) {
    sy -= dy;
    h += dy;
    dy = 0;
  }
  w = std::min(w, dest.width() - dx);
  h = std::min(h, dest.height() - dy);
  if (w <= 0 || h <= 0) return;

  const QImage s = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                       ? src
                       : src.convertToFormat(QImage::Format_RGB32);
  if (dest.format() != QImage::Format_RGB32) dest = dest.convertToFormat(QImage::Format_RGB32);
  for (int row = 0; row < h; ++row) {
    const auto* in = reinterpret_cast<const QRgb*>(s.constScanLine(sy + row)) + sx;
    auto* out = reinterpret_cast<QRgb*>(dest.scanLine(dy + row)) + dx;
    if (keyed) {
      for (int i = 0; i < w; ++i) {
        if (!IsKey(in[i])) out[i] = in[i] | 0xFF000000u;
      }
    } else {
      for (int i = 0; i < w; ++i) out[i] = in[i] | 0xFF000000u;
    }
  }
}

}  // namespace

QImage BlankSurface(int w, int h) {
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(Qt::black);
  return img;
}

void TransparentBlt(QImage& dest, int x, int y, int w, int h, const QImage& picture) {
  if (picture.isNull() || w <= 0 || h <= 0) return;
  if (picture.width() == w && picture.height() == h) {
    Blit(dest, x, y, picture, 0, 0, w, h, true);
    return;
  }
  // Nearest neighbour keeps the key colour exact: no blended pink fringe.
  const QImage scaled = picture.convertToFormat(QImage::Format_RGB32)
                            .scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  Blit(dest, x, y, scaled, 0, 0, w, h, true);
}

void PutSprite(QImage& dest, int x, int y, int w, int h, const QImage& sheet, int frame) {
  if (frame < 0) return;
  Blit(dest, x, y, sheet, 0, h * frame, w, std::min(h, sheet.height() - h * frame), true);
}

void CopyRect(QImage& dest, int dx, int dy, const QImage& src, int sx, int sy, int w, int h) {
  Blit(dest, dx, dy, src, sx, sy, w, h, false);
}

QImage KeyToAlpha(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage out = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      if (IsKey(row[x])) row[x] = 0;
    }
  }
  return out;
}

}  // namespace perna::view
