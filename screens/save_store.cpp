// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/save_store.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace perna {

bool SaveStore::Exists(int slot) const { return QFileInfo::exists(PathOf(slot)); }

bool SaveStore::AnyExists() const { return Exists(0) || Exists(1) || Exists(2); }

SaveStore::Read SaveStore::Load(int slot) const {
  Read r;
  QFile f(PathOf(slot));
  if (!f.open(QIODevice::ReadOnly)) {
    r.error = f.errorString();
    r.fault = Fault::File;
    return r;
  }
  // Never read more than one byte past a record: a huge file is refused as it is.
  const QByteArray bytes = f.read(static_cast<qint64>(kSaveRecordSize) + 1);
  const LoadResult res =
      ParseSaveFile(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  if (res.game) {
    r.game = res.game;
  } else {
    r.error = QString::fromStdString(res.error);
    r.fault = res.fault;
  }
  return r;
}

bool SaveStore::Save(int slot, const SavedGame& g, QString* error) const {
  const SaveRecord rec = EncodeSaveRecord(g);
  QSaveFile f(PathOf(slot));
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  const auto n =
      f.write(reinterpret_cast<const char*>(rec.data()), static_cast<qint64>(rec.size()));
  bool ok = n == static_cast<qint64>(rec.size()) && f.flush();
  // The data must be on disk before the rename makes it the slot.
  if (ok && ::fsync(f.handle()) != 0) ok = false;
  if (!ok) {
    if (error) *error = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace perna
