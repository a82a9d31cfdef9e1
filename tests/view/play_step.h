// SPDX-License-Identifier: GPL-3.0-or-later
// Plays an engine step on a window's host to its end, Qt's event loop
// running meanwhile (the host resumes the step's waits from it).
#pragma once

#include <QTest>
#include <optional>

#include "state/task.h"
#include "view/qt_host.h"

namespace perna::view::test {

inline bool PlayStep(QtHost& host, Task<> step, int timeoutMs = 60000) {
  bool ended = false;
  host.Start(std::move(step), [&ended] { ended = true; });
  return QTest::qWaitFor([&ended] { return ended; }, timeoutMs);
}

inline Task<> KeepResult(Task<int> step, std::optional<int>& result) {
  result = co_await std::move(step);
}

// The step's result; nothing if it did not end.
inline std::optional<int> PlayStepFor(QtHost& host, Task<int> step) {
  std::optional<int> result;
  PlayStep(host, KeepResult(std::move(step), result));
  return result;
}

// A box shown by itself, until the engine closes it.
inline Task<> AwaitBox(QtHost& host, const BoxState& box, BoardPieces pieces) {
  co_await host.RunBox(box, pieces);
}

}  // namespace perna::view::test
