// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/pictures.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <cstdio>

#include "state/text.h"
#include "view/blit.h"

namespace perna::view {

QImage ToSurface(const QImage& img) {
  if (img.isNull()) return {};
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB32);
  QImage argb = img.convertToFormat(QImage::Format_ARGB32);
  QImage out(argb.size(), QImage::Format_RGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      // There is no blending: a pixel of alpha 1 to 255 keeps its colour and turns opaque, and
      // only alpha 0 becomes the key.
      o[x] = qAlpha(in[x]) == 0 ? (0xFF000000u | kKeyRgb) : (in[x] | 0xFF000000u);
    }
  }
  return out;
}

// Keys are remembered until the program ends, so a second failure under the same key is silent
// even if its text differs.
void ReportOnce(const QString& key, const QString& what) {
  static QSet<QString> seen;
  if (seen.contains(key)) return;
  seen.insert(key);
  std::fprintf(stderr, "perna: %s\n", qPrintable(what));
}

namespace {

QImage LoadResource(const QString& path) {
  QImageReader reader(path);
  QImage img = reader.read();
  if (img.isNull()) {
    ReportOnce(path, QStringLiteral("missing picture %1 (%2)").arg(path, reader.errorString()));
    return {};
  }
  return ToSurface(img);
}

// A blank card frame drawn by hand: grey card, white text panel.
QImage StandInCard() {
  QImage img = BlankSurface(kCardFrame.w, kCardFrame.h);
  QPainter p(&img);
  p.fillRect(img.rect(), QColor(160, 160, 160));
  p.setPen(QColor(96, 96, 96));
  // Qt's one-pixel outline reaches one past the given size, so the minus 1 keeps the right and
  // bottom edges inside the picture.
  p.drawRect(0, 0, kCardFrame.w - 1, kCardFrame.h - 1);
  p.fillRect(QRect(3, 70, kCardFrame.w - 6, 24), Qt::white);
  return img;
}

}  // namespace

// The language is read at the time of the call, so changing it needs a new load, as in
// QtHost::Retranslate. Except for the card frame, a sheet that fails stays null.
Sheets Sheets::Load() {
  Sheets sh;
  sh.items = LoadResource(QStringLiteral(":/sheets/items.png"));
  // The pictures with words come in the language texts are shown in.
  const QString words = text::Translating() ? QStringLiteral("_en") : QString();
  sh.cells = LoadResource(QStringLiteral(":/sheets/cells%1.png").arg(words));
  sh.dice[0] = LoadResource(QStringLiteral(":/sheets/sai0.png"));
  sh.dice[1] = LoadResource(QStringLiteral(":/sheets/sai1.png"));
  sh.bubbles[0] = LoadResource(QStringLiteral(":/sheets/word0%1.png").arg(words));
  sh.bubbles[1] = LoadResource(QStringLiteral(":/sheets/word1%1.png").arg(words));
  sh.cardFrame = LoadResource(QStringLiteral(":/sheets/card.png"));
  if (sh.cardFrame.isNull()) sh.cardFrame = StandInCard();
  for (int c = 0; c < 2; ++c) {
    for (int k = 0; k < kPoseCount; ++k) {
      // Two digits, zero-filled: c = 1 and k = 3 give heroB_03.png.
      sh.pose[c][k] = LoadResource(QStringLiteral(":/sheets/hero%1_%2.png")
                                       .arg(c == 0 ? QLatin1Char('A') : QLatin1Char('B'))
                                       .arg(k, 2, 10, QLatin1Char('0')));
    }
  }
  return sh;
}

void DatPictures::SetDir(QString dir) {
  dir_ = std::move(dir);
  // The cache is keyed by the bare name, so pictures of the old folder would otherwise answer for
  // the new one.
  cache_.clear();
}

QImage DatPictures::Get(const QString& name) {
  if (auto it = cache_.constFind(name); it != cache_.constEnd()) return *it;
  const QString path = dir_ + name;
  QImageReader reader(path);
  // The names carry no extension, so the format is found from the data.
  reader.setDecideFormatFromContent(true);
  QImage img = ToSurface(reader.read());
  if (img.isNull()) {
    ReportOnce(path, QStringLiteral("cannot read picture %1 (%2)").arg(path, reader.errorString()));
  }
  // Backgrounds and endings are read once per change anyway; keep the rest.
  if (img.isNull() || static_cast<qint64>(img.width()) * img.height() <= 100000) {
    // A failed read is kept as null too and not tried again until SetDir. An 800 x 300 background
    // has 240000 pixels and is read afresh each time.
    cache_.insert(name, img);
  }
  return img;
}

// The fallback lets callers go on placing things by size when a picture is missing.
Size SizeOf(const QImage& img, Size fallback) {
  return img.isNull() ? fallback : Size{img.width(), img.height()};
}

}  // namespace perna::view
