// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the game record reader takes any bytes without a crash,
// a hang or a read out of bounds; a record it accepts, turn digests and all,
// writes back to a text it reads the same way.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<perna::GameRecord> r = perna::ParseRecord(text, error);
  if (!r) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  const std::string again = perna::FormatRecord(*r);
  std::string error2;
  const std::optional<perna::GameRecord> back = perna::ParseRecord(again, error2);
  if (!back || back->seed != r->seed || back->setup != r->setup || back->resumed != r->resumed ||
      back->tutorialOn != r->tutorialOn || back->carried != r->carried ||
      back->inputs != r->inputs || back->turns.size() != r->turns.size()) {
    std::abort();
  }
  for (size_t i = 0; i < r->turns.size(); ++i) {
    const perna::TurnCheck& a = r->turns[i];
    const perna::TurnCheck& b = back->turns[i];
    if (a.turn != b.turn || a.digest != b.digest || a.inputsBefore != b.inputsBefore) std::abort();
  }
  return 0;
}
