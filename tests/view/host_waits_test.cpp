// SPDX-License-Identifier: GPL-3.0-or-later
// The window's host keeps the engine's suspended steps one on another, as the
// game's nested waits are: a step that starts during another's pause runs to
// its end before the one under it goes on, and leaving (or a quit) destroys
// them all.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "play_step.h"
#include "view_fixture.h"

namespace perna::view::test {
namespace {

// Set as the step's frame is destroyed, however it goes.
struct Destroyed {
  bool& flag;
  ~Destroyed() { flag = true; }
};

Task<> Paused(QtHost& host, std::vector<std::string>& log, std::string name, int ms,
              bool& destroyed) {
  const Destroyed mark{destroyed};
  log.push_back(name + " waits");
  co_await host.Pause(ms);
  log.push_back(name + " goes on");
}

class HostWaits : public ViewFixture {
 protected:
  HostWaits() { host->SetTimeScale(1); }
  std::vector<std::string> log;
  bool outerGone = false;
  bool innerGone = false;
};

TEST_F(HostWaits, AStepStartedDuringAPauseEndsBeforeThePausedOneGoesOn) {
  bool outerEnded = false;
  bool innerEnded = false;
  host->Start(Paused(*host, log, "outer", 20, outerGone), [&] { outerEnded = true; });
  QTimer::singleShot(5, host.get(), [&] {
    host->Start(Paused(*host, log, "inner", 80, innerGone), [&] { innerEnded = true; });
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return outerEnded && innerEnded; }, 5000));
  // The outer pause was over long before the inner one: it still waited.
  EXPECT_EQ(log, (std::vector<std::string>{"outer waits", "inner waits", "inner goes on",
                                           "outer goes on"}));
  EXPECT_EQ(host->suspendedEntries(), 0);
}

// Leaving for the title ends the game as a quit does (without ending the
// program, which would end every later test's loops too).
TEST_F(HostWaits, LeavingDestroysEverySuspendedStepAndRunsNoneOn) {
  bool title = false;
  host->onReturnToTitle = [&] { title = true; };
  host->Start(Paused(*host, log, "outer", 1000, outerGone));
  host->Start(Paused(*host, log, "inner", 1000, innerGone));
  ASSERT_EQ(host->suspendedEntries(), 2);
  host->RequestLeave();
  EXPECT_TRUE(outerGone && innerGone) << "their frames were destroyed";
  EXPECT_EQ(host->suspendedEntries(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return title; }, 5000));
  QTest::qWait(50);
  EXPECT_EQ(log, (std::vector<std::string>{"outer waits", "inner waits"}));
  // Nothing starts after it.
  bool later = false;
  host->Start(Paused(*host, log, "later", 0, later));
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
}  // namespace perna::view::test
