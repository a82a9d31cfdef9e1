// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/host.h"

namespace perna {

// Out of line: clang 14 cannot emit a coroutine defined inline in a header.
Task<> Halted(Waiting w) { co_await w; }

}  // namespace perna
