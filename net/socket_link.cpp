// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/socket_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace perna::net {
namespace {

// A SocketLink turns a connected socket into a stream of messages: Send writes each as a frame,
// and Receive feeds whatever arrives to a FrameReader until a whole message comes out. The
// keep-alive has no thread of its own; pings go out and silence is noticed only while Receive
// runs. The ends of a link pass through End, where the first cause given is the one kept.
// Listener::Accept and Connect both produce such links, handing over a blocking descriptor that
// the link then owns and closes in its destructor.
std::string AddressText(const sockaddr_storage& a) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(a).sin_addr, text, sizeof text);
    return text;
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
  inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
  std::string out = text;
  // An IPv4 peer on a socket listening on both is one address, not two.
  if (out.rfind("::ffff:", 0) == 0 && out.find('.') != std::string::npos) out.erase(0, 7);
  return out;
}

// Time left for poll, never negative: a negative timeout would make poll wait for ever. A moment
// already past gives 0, and one far off, such as Receive's time_point::max(), is cut to an hour so
// that it fits an int. A caller with a longer wait just goes round its loop again.
int MsUntil(std::chrono::steady_clock::time_point t) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now())
          .count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 3'600'000));
}

}  // namespace

SocketLink::SocketLink(int fd, std::string peerAddress)
    : fd_(fd), peer_(std::move(peerAddress)), lastSent_(Clock::now()), lastHeard_(Clock::now()) {
  const int one = 1;
  // The frames are small, so they go out at once instead of being held back to be joined with
  // later ones.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // A peer that stops reading cannot hold a write for ever.
  timeval limit{10, 0};
  // A send that can move nothing for ten seconds fails, and Send then ends the link as it does for
  // other errors.
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

SocketLink::~SocketLink() {
  if (fd_ >= 0) ::close(fd_);
}

// Runs once per link; later calls change nothing, so callers may call it after a Send that could
// already have ended the link. The descriptor is only shut down here and stays open until the
// destructor.
void SocketLink::End(LinkEnd how, Reason reason, std::string detail) {
  if (ended_) return;
  ended_ = true;
  how_ = how;
  reason_ = reason;
  detail_ = std::move(detail);
  if (how != LinkEnd::ByUs && how != LinkEnd::Garbled) {
    ::shutdown(fd_, SHUT_RDWR);
    return;
  }
  // A BYE went out. Closing with the peer's bytes still unread would answer
  // them with a reset, and a reset can throw away the BYE before the peer
  // reads it: the peer would take a deliberate end for a dropped link and
  // wait for one that never comes. So say no more, and read what is left
  // until the peer closes too, for a moment at most.
  ::shutdown(fd_, SHUT_WR);
  const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(kDrainMs);
  char buf[4096];
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MsUntil(giveUp));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means kDrainMs has run out. What arrives in the meantime is thrown away, since nobody
    // will ask this link for messages again.
    if (ready <= 0) break;
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
}

void SocketLink::Send(const Message& m) {
  if (ended_) return;
  const std::string frame = Frame(m);
  size_t done = 0;
  while (done < frame.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would by default kill the program. A send may take only part of the frame, so the loop goes
    // on from `done`.
    const ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Taken before ByeUnread, whose own recv calls overwrite errno.
      const std::string error = std::strerror(errno);
      if (const std::optional<Reason> said = ByeUnread()) {
        End(LinkEnd::ByPeer, *said, std::string(ReasonName(*said)));
      } else {
        End(LinkEnd::Closed, Reason::Broken, error);
      }
      return;
    }
    done += static_cast<size_t>(n);
  }
  lastSent_ = Clock::now();
}

std::optional<Reason> SocketLink::ByeUnread() {
  // A peer that said BYE and closed may have reset the connection under
  // what it said: what is still here is read before the link is given up.
  char buf[4096];
  // Never waits, and stops after about 64 KiB, so a peer that keeps sending cannot hold the loop.
  for (size_t got = 0; got < 64 * 1024;) {
    const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) break;
    reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    got += static_cast<size_t>(n);
  }
  Message m;
  std::string why;
  // Other messages found on the way to a BYE are dropped: the link is about to end, and only the
  // reason still matters.
  while (reader_.Next(m, why) == FrameReader::Status::Got) {
    if (const auto* bye = std::get_if<Refuse>(&m)) return bye->reason;
  }
  return std::nullopt;
}

void SocketLink::Close(Reason why) {
  if (ended_) return;
  // If this write fails, Send has already ended the link with its own cause, and the End below
  // does nothing.
  Send(Refuse{why});
  End(LinkEnd::ByUs, why, {});
}

std::optional<Message> SocketLink::Receive(int maxWaitMs) {
  const Clock::time_point giveUp = maxWaitMs < 0
                                       ? Clock::time_point::max()
                                       : Clock::now() + std::chrono::milliseconds(maxWaitMs);
  // Each round first empties the reader and only then waits on the socket. One recv can bring
  // several frames, and poll would not report those already taken into the reader.
  while (!ended_) {
    Message m;
    std::string why;
    switch (reader_.Next(m, why)) {
      case FrameReader::Status::Garbled:
        // Said, so the other side stops rather than waits for a new link.
        Send(Refuse{Reason::Broken});
        End(LinkEnd::Garbled, Reason::Broken, why);
        return std::nullopt;
      case FrameReader::Status::Got:
        if (std::holds_alternative<Ping>(m)) continue;
        if (const auto* bye = std::get_if<Refuse>(&m)) {
          End(LinkEnd::ByPeer, bye->reason, std::string(ReasonName(bye->reason)));
          return std::nullopt;
        }
        return m;
      case FrameReader::Status::NeedMore:
        break;
    }
    const Clock::time_point ping = lastSent_ + std::chrono::milliseconds(pingMs);
    // After a long pause between calls this may already be past. Poll then returns at once, and
    // bytes waiting in the socket still count as heard before silence is judged.
    const Clock::time_point silent = lastHeard_ + std::chrono::milliseconds(silenceMs);
    // Wakes for whichever comes first. With the default times, a last send 500 ms ago, last bytes
    // 3 s ago and no wait limit, the ping is due in 1500 ms and silence in 7000 ms, so poll waits
    // 1500 ms.
    const Clock::time_point wake = std::min({ping, silent, giveUp});
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, MsUntil(wake));
    if (ready < 0 && errno != EINTR) {
      End(LinkEnd::Closed, Reason::Broken, std::strerror(errno));
      return std::nullopt;
    }
    if (ready > 0) {
      char buf[4096];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        End(LinkEnd::Closed, Reason::Broken, n == 0 ? "connection closed" : std::strerror(errno));
        return std::nullopt;
      }
      reader_.Feed(std::string_view(buf, static_cast<size_t>(n)));
      // Any bytes count as a sign of life, even part of a frame.
      lastHeard_ = Clock::now();
      continue;
    }
    // Reached when poll ran out of time or a signal cut it short, so the clock decides what is
    // due.
    const Clock::time_point now = Clock::now();
    if (now >= silent) {
      End(LinkEnd::Silent, Reason::Broken, "the peer went silent");
      return std::nullopt;
    }
    // Comes before the giveUp test, so a caller that polls with a wait of 0 still keeps the link
    // alive.
    if (now >= ping) Send(Ping{});
    if (now >= giveUp) return std::nullopt;
  }
  return std::nullopt;
}

// ---- listening ----

Listener::~Listener() { Close(); }

void Listener::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the listener closed, so neither a second Close nor the destructor closes a descriptor
  // number that may by then belong to something else.
  fd_ = -1;
}

bool Listener::Listen(const std::string& address, uint16_t port, std::string& error) {
  Close();
  addrinfo hints{};
  // With no address, getaddrinfo is asked for the IPv6 wildcard, which takes IPv4 peers too once
  // IPV6_V6ONLY is off.
  hints.ai_family = address.empty() ? AF_INET6 : AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc =
      getaddrinfo(address.empty() ? nullptr : address.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    error = gai_strerror(rc);
    return false;
  }
  for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    const int one = 1;
    const int zero = 0;
    // Lets a host listen again on the same port while old connections from it are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Every address: IPv4 peers too, on the same socket.
    if (a->ai_family == AF_INET6 && address.empty()) {
      setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    }
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 8) == 0) {
      fd_ = fd;
    } else {
      error = std::strerror(errno);
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  if (fd_ < 0) return false;
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Asks the socket for its port, because with port 0 the system has only now chosen one.
  getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in&>(bound).sin_port
                                           : reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
  return true;
}

// A negative timeout waits without limit. Nothing is also returned when the listener is closed, a
// signal interrupts the wait or the accept fails.
std::unique_ptr<SocketLink> Listener::Accept(int timeoutMs) {
  if (fd_ < 0) return nullptr;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return nullptr;
  sockaddr_storage from{};
  socklen_t len = sizeof from;
  const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::make_unique<SocketLink>(fd, AddressText(from));
}

// ---- joining ----

std::unique_ptr<SocketLink> Connect(const std::string& host, uint16_t port, int timeoutMs,
                                    std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (rc != 0) {
    error = gai_strerror(rc);
    return nullptr;
  }
  std::unique_ptr<SocketLink> link;
  // One deadline for all the addresses together: with 5000 ms, a first address that uses 4000
  // leaves 1000 for the next.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (addrinfo* a = found; a && !link; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // Connecting without blocking, so the time limit holds.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc2 = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc2 < 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      // Stands as the result if poll finds nothing in time; otherwise SO_ERROR replaces it with
      // the connection's real outcome, since a writable socket may also be one that failed.
      int err = ETIMEDOUT;
      if (::poll(&p, 1, MsUntil(deadline)) > 0) {
        socklen_t len = sizeof err;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      }
      rc2 = err == 0 ? 0 : -1;
      // The failure branch below reads its text from errno.
      errno = err;
    }
    if (rc2 == 0) {
      // Back to blocking: Send would take a full buffer's EAGAIN for a broken link.
      fcntl(fd, F_SETFL, flags);
      sockaddr_storage to{};
      std::memcpy(&to, a->ai_addr, std::min<size_t>(a->ai_addrlen, sizeof to));
      link = std::make_unique<SocketLink>(fd, AddressText(to));
    } else {
      error = std::strerror(errno);
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  return link;
}

}  // namespace perna::net
