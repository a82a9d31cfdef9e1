// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the main screen: the sheets built into the program and the
// pictures read from the asset folder at run time. A picture that is missing
// or unreadable comes back null (drawn as nothing) and is reported once.
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>

#include "state/asset_sizes.h"

namespace perna::view {

// Converts a loaded picture to RGB32; fully transparent pixels become the key
// colour, so a picture with an alpha channel keys the same way.
QImage ToSurface(const QImage& img);

// Writes "perna: <what>" to stderr the first time `key` is seen.
void ReportOnce(const QString& key, const QString& what);

// The sheets held by the main screen (resources :/sheets/*.png).
struct Sheets {
  QImage items;       // 60 x 840, 14 icons of 60 x 60, copied without key
  QImage cells;       // 80 x 480, cell codes 0..5
  QImage dice[2];     // the resting and the tumbling die
  QImage bubbles[2];  // speech bubbles of character A and B
  QImage cardFrame;   // the blank card frame, 70 x 100
  QImage pose[2][kPoseCount];

  // Loads every sheet from the resources; a missing one is reported and
  // replaced by a plain stand-in where the screen needs one (card frame).
  static Sheets Load();
};

// Pictures of the asset folder, by file name without extension.
class DatPictures {
 public:
  explicit DatPictures(QString dir) : dir_(std::move(dir)) {}
  void SetDir(QString dir);
  const QString& dir() const { return dir_; }
  // The picture, or a null image. Small pictures are kept after the first
  // read, since some are drawn again on every turn.
  QImage Get(const QString& name);

 private:
  QString dir_;
  QHash<QString, QImage> cache_;
};

Size SizeOf(const QImage& img, Size fallback);

}  // namespace perna::view
