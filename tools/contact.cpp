// SPDX-License-Identifier: GPL-3.0-or-later
// perna_contact: one PNG that shows every built picture at 1x on a neutral
// grey, and every keyed one a second time keyed over a game background, for
// looking the art over in one go.
//
//   perna_contact OUT [--back FILE]... [--x3] PICTURE[@FRAME_HEIGHT]...
//
// A tall sheet given with @FRAME_HEIGHT is laid out frame by frame in a row.
// A picture after --x3 is shown only at 3x, unkeyed and after all others, so
// a stroke that touches its frame's edge can be seen against the key colour.

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/keying.h"

namespace {

constexpr int kWidth = 1800;
constexpr int kGap = 8;
constexpr int kLabel = 14;
const QColor kNeutral(0x80, 0x80, 0x80);

struct Tile {
  QString label;
  QImage image;
};

[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "perna_contact: %s\n", qPrintable(what));
  std::exit(1);
}

bool HasKey(const QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if ((line[x] | 0xFF000000u) == perna::tools::kKey) return true;
    }
  }
  return false;
}

// The sprite over the lower part of a background, the way the game draws it.
QImage OverBackground(const QImage& sprite, const QImage& back, int offset) {
  QImage out(sprite.size(), QImage::Format_RGB32);
  const int bx0 = offset % std::max(1, back.width() - sprite.width());
  const int by0 = std::max(0, back.height() - 60 - sprite.height());
  for (int y = 0; y < sprite.height(); ++y) {
    for (int x = 0; x < sprite.width(); ++x) {
      const QRgb c = sprite.pixel(x, y) | 0xFF000000u;
      const int bx = std::min(back.width() - 1, bx0 + x);
      const int by = std::min(back.height() - 1, by0 + y);
      out.setPixel(x, y, c == perna::tools::kKey ? back.pixel(bx, by) : c);
    }
  }
  return out;
}

// PATH or PATH@FRAME_HEIGHT: the picture, a tall sheet's frames side by side
// with one pixel of grey between them.
QImage ReadPicture(QString path, QString* name) {
  int frameH = 0;
  if (const auto at = path.lastIndexOf('@'); at > 0) {
    frameH = path.mid(at + 1).toInt();
    path.truncate(at);
  }
  QImage img(path);
  if (img.isNull()) Fail("cannot read " + path);
  img = img.convertToFormat(QImage::Format_RGB32);
  *name = QFileInfo(path).fileName();
  if (frameH <= 0 || img.height() <= frameH) return img;
  const int n = img.height() / frameH;
  QImage row(n * (img.width() + 1) - 1, frameH, QImage::Format_RGB32);
  row.fill(kNeutral);
  QPainter p(&row);
  for (int f = 0; f < n; ++f) {
    p.drawImage(f * (img.width() + 1), 0, img, 0, f * frameH, img.width(), frameH);
  }
  p.end();
  return row;
}

// The tiles of the sheet in order: every picture, the keyed ones again over
// the backgrounds in turn, then the pictures shown at 3x.
std::vector<Tile> ReadTiles(const QStringList& args) {
  std::vector<QImage> backs;
  std::vector<Tile> tiles;
  std::vector<Tile> keyed;
  std::vector<Tile> zoomed;
  for (int i = 2; i < args.size(); ++i) {
    if (args[i] == "--back" && i + 1 < args.size()) {
      QImage b(args[++i]);
      if (b.isNull()) Fail("cannot read " + args[i]);
      backs.push_back(b.convertToFormat(QImage::Format_RGB32));
      continue;
    }
    const bool zoom = args[i] == "--x3" && i + 1 < args.size();
    if (zoom) ++i;
    QString name;
    const QImage img = ReadPicture(args[i], &name);
    if (zoom) {
      zoomed.push_back({name + " x3", img.scaled(img.size() * 3)});
      continue;
    }
    tiles.push_back({name, img});
    if (HasKey(img)) keyed.push_back({name + " keyed", img});
  }

  int offset = 0;
  for (size_t k = 0; k < keyed.size() && !backs.empty(); ++k) {
    const QImage& back = backs[k % backs.size()];
    keyed[k].image = OverBackground(keyed[k].image, back, offset);
    offset += 97;
    tiles.push_back(keyed[k]);
  }
  tiles.insert(tiles.end(), zoomed.begin(), zoomed.end());
  return tiles;
}

// Flow layout, rows as tall as their tallest tile, tiles as wide as their label.
QImage LayOut(const std::vector<Tile>& tiles) {
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(10);
  const QFontMetrics metrics(font);
  struct Placed {
    int x, y;
  };
  std::vector<Placed> pos;
  int x = kGap, y = kGap, rowH = 0;
  for (const Tile& t : tiles) {
    const int w = std::max(t.image.width(), metrics.horizontalAdvance(t.label));
    if (x + w + kGap > kWidth && x > kGap) {
      x = kGap;
      y += rowH + kLabel + kGap;
      rowH = 0;
    }
    pos.push_back({x, y});
    x += w + kGap;
    rowH = std::max(rowH, t.image.height());
  }
  const int height = y + rowH + kLabel + kGap;

  QImage sheet(kWidth, height, QImage::Format_RGB32);
  sheet.fill(kNeutral);
  QPainter p(&sheet);
  p.setFont(font);
  p.setPen(Qt::black);
  for (size_t i = 0; i < tiles.size(); ++i) {
    p.drawImage(pos[i].x, pos[i].y + kLabel, tiles[i].image);
    p.drawText(pos[i].x, pos[i].y + kLabel - 3, tiles[i].label);
  }
  p.end();
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) Fail("usage: perna_contact OUT [--back FILE]... PICTURE[@H]...");
  if (!LayOut(ReadTiles(args)).save(args[1], "PNG")) Fail("cannot write " + args[1]);
  return 0;
}
