// SPDX-License-Identifier: GPL-3.0-or-later
// The link of a program without an event loop (perna-sim): a TCP connection
// on POSIX sockets, read and written in blocking calls with time limits.
// The same frames and keep-alive as the window's PeerLink, so either can be
// the other's peer.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/wire.h"

namespace perna::net {

class SocketLink {
 public:
  SocketLink(int fd, std::string peerAddress);
  ~SocketLink();
  SocketLink(const SocketLink&) = delete;
  SocketLink& operator=(const SocketLink&) = delete;

  const std::string& peerAddress() const { return peer_; }
  bool open() const { return !ended_; }

  // A write that fails ends the link: ByPeer if a BYE is waiting unread,
  // otherwise Closed.
  void Send(const Message& m);
  // Says why (BYE) and closes.
  void Close(Reason why);

  // The next message that is not a PING, waiting at most `maxWaitMs` (-1:
  // as long as the link lives). A PING goes out after pingMs without
  // sending; nothing heard for silenceMs ends the link (Silent). Nothing is
  // returned when the wait ran out (the link still open) or the link ended
  // (then how() and the rest say why).
  std::optional<Message> Receive(int maxWaitMs = -1);

  LinkEnd how() const { return how_; }
  Reason peerReason() const { return reason_; }
  const std::string& detail() const { return detail_; }

  int pingMs = 2000;
  int silenceMs = 10000;

 private:
  using Clock = std::chrono::steady_clock;
  // How long a link that said BYE waits for the peer to close in turn.
  static constexpr int kDrainMs = 1000;
  void End(LinkEnd how, Reason reason, std::string detail);
  std::optional<Reason> ByeUnread();

  int fd_;
  std::string peer_;
  FrameReader reader_;
  Clock::time_point lastSent_, lastHeard_;
  bool ended_ = false;
  LinkEnd how_ = LinkEnd::Closed;
  Reason reason_ = Reason::Broken;
  std::string detail_;
};

// A listening socket: `address` empty listens on every address, IPv6 and
// IPv4; port 0 takes any free port.
class Listener {
 public:
  Listener() = default;
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool Listen(const std::string& address, uint16_t port, std::string& error);
  uint16_t port() const { return port_; }
  void Close();
  // The next connection, or nothing after `timeoutMs`.
  std::unique_ptr<SocketLink> Accept(int timeoutMs);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Connects to `host` (a name, IPv4 or IPv6 address) within `timeoutMs`.
std::unique_ptr<SocketLink> Connect(const std::string& host, uint16_t port, int timeoutMs,
                                    std::string& error);

}  // namespace perna::net
