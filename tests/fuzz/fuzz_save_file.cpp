// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the save-file reader and validator must take any bytes
// without a crash, and every file it accepts must hold a game that obeys the
// invariants at a turn menu and must encode back to itself. A refused file
// says what it breaks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/invariants.h"
#include "state/save_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const perna::LoadResult r = perna::ParseSaveFile(data, size);
  if (r.game) {
    if (size != perna::kSaveRecordSize) std::abort();
    if (r.fault != perna::Fault::None || !r.error.empty()) std::abort();
    const perna::SaveRecord back = perna::EncodeSaveRecord(*r.game);
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
    if (perna::CheckSavedGame(perna::DecodeSaveRecord(back))) std::abort();
    perna::GameState restored;
    perna::RestoreSavedGame(*r.game, restored);
    if (perna::CheckReachableState(restored, perna::Moment::InPlay)) std::abort();
    // Every cell a piece can stand on reads inside the board.
    for (const perna::PlayerState& p : restored.players) {
      if (restored.TrackIndex(p.position) != p.position) std::abort();
      if (restored.CellAt(p.position) == perna::CellGoal) std::abort();
    }
  } else if (r.error.empty() || r.fault == perna::Fault::None) {
    std::abort();
  }
  return 0;
}
