// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/join_gate.h"

#include <algorithm>

#include "perna_version.h"

namespace perna::net {

// Version, waiting time and code are checked in that order. A try made during the wait returns
// before the count, so it neither lengthens nor restarts the wait.
long long JoinGate::WaitFor(const std::string& who, long long nowMs) const {
  const auto it = tries_.find(who);
  if (it == tries_.end() || it->second.wrong < kFreeTries) return 0;
  // Doubles with every wrong try past the free ones, up to a minute.
  const int extra = std::min(it->second.wrong - kFreeTries, 6);
  // The third wrong code brings a wait of 1000 ms, the fourth 2000, and the ninth and later ones
  // 64000.
  const long long wait = 1000LL << extra;
  return std::max(0LL, wait - (nowMs - it->second.lastMs));
}

std::optional<Reason> JoinGate::Check(const std::string& who, const Hello& hello, long long nowMs) {
  if (hello.protocol != kProtocolVersion || hello.gameVersion != kVersion) return Reason::Version;
  if (WaitFor(who, nowMs) > 0) return Reason::TooManyTries;
  if (hello.code != code_) {
    Tries& t = tries_[who];
    ++t.wrong;
    t.lastMs = nowMs;
    return Reason::Code;
  }
  return std::nullopt;
}

}  // namespace perna::net
