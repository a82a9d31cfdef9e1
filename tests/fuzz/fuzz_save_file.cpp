// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the save-file reader and validator must take any bytes
// without a crash, and every file it accepts must hold a game that obeys the
// invariants and must encode back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "state/invariants.h"
#include "state/save_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const perna::LoadResult r = perna::ParseSaveFile(data, size);
  if (r.game) {
    if (size != perna::kSaveRecordSize) std::abort();
    const perna::SaveRecord back = perna::EncodeSaveRecord(*r.game);
    if (std::memcmp(back.data(), data, size) != 0) std::abort();
    if (!perna::ValidateSavedGame(perna::DecodeSaveRecord(back)).empty()) std::abort();
    perna::GameState restored;
    perna::RestoreSavedGame(*r.game, restored);
    if (!perna::CheckReachableState(restored).empty()) std::abort();
  } else if (r.error.empty()) {
    std::abort();
  }
  return 0;
}
