// SPDX-License-Identifier: GPL-3.0-or-later
// One side of a network game without a window: perna-sim hosting or joining,
// for tests and for people who want a patient opponent. This side's person
// is played by a mind of its own (the game's own tactics, the stronger
// computer's advice, or choices at random); the other's inputs come over the
// link and are given through Game::Decide like a window's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/join_gate.h"
#include "net/peer_book.h"
#include "net/socket_link.h"
#include "sim/headless_host.h"
#include "state/game.h"
#include "state/rng.h"

namespace perna {

// Who answers this side's person.
enum class PeerMind {
  Usual,   // the game's own tactics, as the computer (ふつう) plays
  Strong,  // the stronger computer's advice (つよい)
  Random,  // a choice at random among the options
};

// A network game that cannot go on: why, for a terminal.
struct NetStopped : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct NetPeerOptions {
  bool hosting = false;
  std::string address;  // hosting: where to listen ("" every address); joining: the host
  uint16_t port = 0;
  std::string code;
  net::Welcome welcome;  // hosting: the game offered
  // How long to wait for the other side: a joiner to come, the host to
  // answer, a dropped link to be made again.
  int waitMs = 60000;
  // Hosting: called once listening, with the port.
  std::function<void(uint16_t port)> onListening;
};

// Makes the link: listens for the joiner with the right code, or joins.
// Throws NetStopped.
class NetPeerLink {
 public:
  explicit NetPeerLink(NetPeerOptions o);
  ~NetPeerLink();
  // Waits for the first link; returns the game both sides play.
  net::Welcome Open();
  // The link dropped: waits for it to be made again (the host listens, the
  // joiner calls every second). Throws NetStopped after waitMs.
  void Remake();
  net::SocketLink& link() { return *link_; }
  const NetPeerOptions& options() const { return o_; }

 private:
  std::unique_ptr<net::SocketLink> Accept();

  NetPeerOptions o_;
  std::unique_ptr<net::SocketLink> link_;
  net::Listener listener_;
  std::optional<net::JoinGate> gate_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Plays this side's seat of the game through the headless host's waits.
class NetPeer final : public Policy {
 public:
  // A game hosted again from its record has `past`: its inputs so far,
  // played at once before this side's mind answers.
  NetPeer(Game& g, NetPeerLink& link, int localSeat, PeerMind mind, uint64_t mindSeed,
          const std::vector<Input>& past = {});
  ~NetPeer() override;

  bool Act(Game& g, Wait what) override;
  // The game ended here (`finished`: at its goal): once the other side has
  // ended it too, it is told this side is done.
  void Finish(bool finished);
  int localSeat() const { return book_.localSeat(); }

 private:
  // Reads the next message (waiting at most maxWaitMs, -1: as long as the
  // link lives) and acts on it; a link that ends is made again.
  void Hear(int maxWaitMs = -1);
  void Linked();
  Input Choose(const PendingDecision& d);
  // One of n, evenly, from this side's own generator.
  size_t Pick(size_t n);
  std::optional<Input> Mapped(const PendingDecision& d, int choice, int slot);

  Game& game_;
  NetPeerLink& link_;
  net::PeerBook book_;
  PeerMind mind_;
  Mt19937Rng rng_;
  bool giving_ = false;
  int cardToUse_ = -1;  // the slot a turn menu or command chose "カード" for
};

}  // namespace perna
