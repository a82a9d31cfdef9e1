// SPDX-License-Identifier: GPL-3.0-or-later
// What two computers playing one game say to each other: one short line of
// text per message, sent as a frame (a 4-byte big-endian length, then the
// line). The peer is not trusted: every frame is size-limited and every line
// read strictly, and nothing in it names a file or anything that runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "state/record.h"

namespace perna::net {

// Raised whenever the messages or their meaning change; both sides must
// speak the same one.
inline constexpr int kProtocolVersion = 2;
// No message comes near this: the longest is a WELCOME with a saved game.
inline constexpr uint32_t kMaxFrame = 1024;
// Join codes: six characters with no look-alikes (no 0/O, 1/I/L).
inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr int kCodeLength = 6;
// Where a host listens unless told otherwise.
inline constexpr uint16_t kDefaultPort = 24877;

// The joiner's first message.
struct Hello {
  int protocol = kProtocolVersion;
  std::string gameVersion;
  std::string code;
  friend bool operator==(const Hello&, const Hello&) = default;
};
// The host's answer to a good Hello: the game both sides then set up.
struct Welcome {
  uint64_t seed = 0;
  int mapScale = 3;  // 2 short, 3 normal, 4 long (80, 120, 160 cells)
  bool character0IsPlayer0 = true;
  bool tutorial = false;
  int hostSeat = 0;  // the player the host plays; the joiner plays the other
  // What the game inherits from the host's earlier games (the guide lines
  // already spoken): both sides begin with the host's.
  CarriedOver carried;
  // A game hosted again from a save, or from the record of a game that
  // began from one: that saved game (both players people) and whether its
  // guide lines are on; the words above then only repeat its map.
  std::optional<SaveRecord> saved;
  int tutorialOn = 0;
  friend bool operator==(const Welcome&, const Welcome&) = default;
};
// Why a side ends the link: a refused join or the end of a game.
enum class Reason { Version, Code, Busy, TooManyTries, Quit, OutOfStep, Broken };
struct Refuse {
  Reason reason = Reason::Broken;
  friend bool operator==(const Refuse&, const Refuse&) = default;
};
// A person's input, as a game record writes it.
struct Move {
  Input input;
  friend bool operator==(const Move&, const Move&) = default;
};
// The game's digest as a game turn ended (state/digest.h).
struct Digest {
  int turn = 0;
  uint32_t digest = 0;
  friend bool operator==(const Digest&, const Digest&) = default;
};
struct Ping {
  friend bool operator==(const Ping&, const Ping&) = default;
};
// As a link is made (and made again): how many of the other side's inputs
// and digests this side has heard, and how many of its own it has. The
// other sends what was not heard, and gives back a side's own inputs that
// it lost (a window started again) as Echo.
struct Resume {
  int heardInputs = 0;
  int heardDigests = 0;
  int ownInputs = 0;
  int ownDigests = 0;
  friend bool operator==(const Resume&, const Resume&) = default;
};
// One of the receiver's own person's inputs, given back in order.
struct Echo {
  Input input;
  friend bool operator==(const Echo&, const Echo&) = default;
};
// The sender's person is about to save the game in save slot `slot` (0-2):
// the receiver saves the same game in its slot of that number as the
// sender's save input is played.
struct Saved {
  int slot = 0;
  friend bool operator==(const Saved&, const Saved&) = default;
};
// More inputs or digests than any game has.
inline constexpr int kMaxResumeCount = 1000000;

using Message = std::variant<Hello, Welcome, Refuse, Move, Digest, Ping, Resume, Echo, Saved>;

std::string Format(const Message& m);
// Reads a line as Format writes it, and nothing else: the right words, in
// range, single spaces. On a fault returns nothing and sets `why`.
std::optional<Message> Parse(std::string_view line, std::string& why);

// The frame of a message: its length (big-endian) and its line.
std::string Frame(const Message& m);

// How a link ended.
enum class LinkEnd {
  Closed,   // the peer closed it, or the connection broke
  Silent,   // nothing heard for the silence limit
  Garbled,  // a frame too long, or a line that is not a message
  ByPeer,   // the peer said why (BYE)
  ByUs,     // this side closed it
};

// Cuts a stream of bytes into messages. A frame that is empty or longer
// than kMaxFrame, or a line that is not a message, is Garbled: the stream
// cannot be trusted after it.
class FrameReader {
 public:
  enum class Status { Got, NeedMore, Garbled };
  void Feed(std::string_view bytes) { in_.append(bytes); }
  // The next message whole in what was fed, if any; with Garbled, `why`.
  Status Next(Message& out, std::string& why);
  size_t buffered() const { return in_.size() - at_; }

 private:
  std::string in_;
  size_t at_ = 0;  // what was read of in_
};

std::string_view ReasonName(Reason r);

// The beginning of the game a WELCOME sets up, as a record's header holds
// it (no inputs; a new game's sound and message speed as a new game has
// them).
GameRecord Beginning(const Welcome& w);
// The WELCOME that begins the game of a record's header, or nothing when
// the game cannot be played by two people over the network (a computer
// plays in it); `why` then says so.
std::optional<Welcome> WelcomeFor(const GameRecord& r, int hostSeat, std::string& why);

// "host:port", "[v6]:port", "host" or a bare IPv6 address, as a person types
// them; the port is `defaultPort` where none is given (0: one is needed).
struct HostPort {
  std::string host;
  uint16_t port = 0;
};
std::optional<HostPort> SplitHostPort(std::string_view text, uint16_t defaultPort);
// The other way: "host:port", or "[v6]:port" for an IPv6 address.
std::string FormatHostPort(std::string_view host, uint16_t port);

// Whether `code` is a join code as the host makes them.
bool IsJoinCode(std::string_view code);

}  // namespace perna::net
