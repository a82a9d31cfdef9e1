// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/blit.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace perna::view {
namespace {

// One row of a keyed blit. Without branches: key and sprite pixels alternate
// too irregularly for a branch to be predicted; four pixels at a time where
// SSE2 is there (every x86-64).
void KeyedRow(QRgb* out, const QRgb* in, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i key = _mm_set1_epi32(static_cast<int>(kKeyRgb));
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= w; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    const __m128i isKey = _mm_cmpeq_epi32(_mm_and_si128(p, rgb), key);
    const __m128i drawn = _mm_or_si128(p, opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_and_si128(isKey, o), _mm_andnot_si128(isKey, drawn)));
  }
#endif
  for (; i < w; ++i) {
    const QRgb p = in[i];
    out[i] = IsKey(p) ? out[i] : (p | 0xFF000000u);
  }
}

void OpaqueRow(QRgb* out, const QRgb* in, int w) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= w; i += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(p, opaque));
  }
#endif
  for (; i < w; ++i) out[i] = in[i] | 0xFF000000u;
}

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
  // Rows by stride: scanLine() would check for sharing on every row.
  uchar* outBits = dest.bits();
  const uchar* inBits = s.constBits();
  const qsizetype inStride = s.bytesPerLine();
  const qsizetype outStride = dest.bytesPerLine();
  for (int row = 0; row < h; ++row) {
    const auto* in = reinterpret_cast<const QRgb*>(inBits + (sy + row) * inStride) + sx;
    auto* out = reinterpret_cast<QRgb*>(outBits + (dy + row) * outStride) + dx;
    if (keyed) {
      KeyedRow(out, in, w);
    } else {
      OpaqueRow(out, in, w);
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

void CopySurface(QImage& dest, const QImage& src) {
  if (dest.size() != src.size() || dest.format() != src.format() ||
      dest.bytesPerLine() != src.bytesPerLine() || src.isNull()) {
    dest = src.copy();
    return;
  }
  if (dest.constBits() == src.constBits()) {
    dest.detach();  // shared: the copy is made once, then drawn on alone
    return;
  }
  std::memcpy(dest.bits(), src.constBits(), static_cast<size_t>(src.sizeInBytes()));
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
