// SPDX-License-Identifier: GPL-3.0-or-later
// The three save slots on disk: DATA0..DATA2, one 298-byte record each.
#pragma once

#include <QString>
#include <optional>

#include "state/save_record.h"

namespace perna {

class SaveStore {
 public:
  explicit SaveStore(QString dir) : dir_(std::move(dir)) {}

  QString PathOf(int slot) const { return dir_ + "DATA" + QString::number(slot); }
  bool Exists(int slot) const;
  bool AnyExists() const;

  struct Read {
    std::optional<SavedGame> game;
    QString error;              // why the slot cannot be loaded, when it exists but is bad
    Fault fault = Fault::None;  // what the error is about
  };
  Read Load(int slot) const;

  // Writes atomically: a temporary file, flushed to disk, renamed over the
  // slot. On failure the old slot is untouched and `error` says why.
  bool Save(int slot, const SavedGame& g, QString* error) const;

 private:
  QString dir_;
};

}  // namespace perna
