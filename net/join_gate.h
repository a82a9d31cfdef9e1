// SPDX-License-Identifier: GPL-3.0-or-later
// Who may join a hosted game: the same protocol and game version and the
// right code. Wrong codes from one address are slowed down: after a few free
// tries that address waits, longer with each further wrong code, and is not
// even checked meanwhile.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "net/wire.h"

namespace perna::net {

class JoinGate {
 public:
  explicit JoinGate(std::string code) : code_(std::move(code)) {}

  // Nothing if `hello` from address `who` may join, else why not. `nowMs`
  // is any clock that does not go back.
  std::optional<Reason> Check(const std::string& who, const Hello& hello, long long nowMs);
  const std::string& code() const { return code_; }

  // Wrong codes from one address: after this many, that address waits.
  static constexpr int kFreeTries = 3;

 private:
  // How long `who` must still wait before its next try counts, in ms.
  long long WaitFor(const std::string& who, long long nowMs) const;

  std::string code_;
  struct Tries {
    int wrong = 0;
    long long lastMs = 0;
  };
  std::map<std::string, Tries> tries_;
};

}  // namespace perna::net
