// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace perna::net {
namespace {

// Messages travel as lines of printable ASCII, each behind a four-byte length. Format and Frame
// write them; FrameReader::Next cuts them out of the received bytes and hands each line to Parse.
// The reading side is strict: words, numbers and hex digits are accepted in one written form only,
// and a line that breaks a rule is refused with a text saying why. Beginning and WelcomeFor
// convert between a Welcome and the game record it starts, and the host and port helpers deal with
// the text form of an address.
constexpr std::array<std::string_view, 7> kReasonNames = {
    "version", "code", "busy", "tries", "quit", "out-of-step", "broken"};

// Words separated by exactly one space, none empty: a line Format wrote.
std::optional<std::vector<std::string_view>> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    // For the last word the length is larger than the rest of the line, and substr cuts it to fit.
    // The views point into the line, so they must not outlive it.
    const std::string_view w = line.substr(start, space - start);
    // Catches a leading, trailing or doubled space, and also an empty line, so a returned list has
    // at least one word and Parse may read w[0].
    if (w.empty()) return std::nullopt;
    out.push_back(w);
    if (space == std::string_view::npos) return out;
    start = space + 1;
  }
}

// Reads the whole text as one number from lo to hi, and writes `out` only on success. "12x", "+5"
// and, in base 10, "007" are refused; a value too large for T fails in from_chars instead of
// wrapping. Twenty characters are enough for the largest uint64_t.
template <typename T>
bool Number(std::string_view text, T lo, T hi, T& out, int base = 10) {
  if (text.empty() || text.size() > 20 || text[0] == '+' || text[0] == '-') return false;
  // One way to write a number: no leading zeros.
  if (base == 10 && text.size() > 1 && text[0] == '0') return false;
  T n{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n, base);
  if (ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) return false;
  out = n;
  return true;
}

bool Flag(std::string_view text, bool& out) {
  int v = 0;
  if (!Number(text, 0, 1, v)) return false;
  out = v == 1;
  return true;
}

// A version as the build writes it: digits, letters, dots, plus and minus.
bool IsVersion(std::string_view v) {
  if (v.empty() || v.size() > 32) return false;
  for (const char c : v) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    c == '.' || c == '+' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Fills from the right, four bits at a time, and leaves zeros in front: 0x1f gives "0000001f".
// Parse compares against this form to refuse upper-case digests.
std::string Hex8(uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kDigits[v & 15];
    v >>= 4;
  }
  return out;
}

// One overload for each message kind, picked by std::visit; a kind without one does not compile.
// The word order here must match what Parse expects. Values are written unchecked, so one out of
// range yields a line that the other side refuses.
struct Formatter {
  std::string operator()(const Hello& h) const {
    return "HELLO " + std::to_string(h.protocol) + " " + h.gameVersion + " " + h.code;
  }
  std::string operator()(const Welcome& w) const {
    std::string out = "WELCOME " + std::to_string(w.seed) + " " + std::to_string(w.mapScale) + " " +
                      (w.character0IsPlayer0 ? "1" : "0") + " " + (w.tutorial ? "1" : "0") + " " +
                      std::to_string(w.hostSeat) + " ";
    // The guide flags form a single word of digits, which Parse requires to be eight long.
    for (int16_t g : w.carried.tutorialShown) out += g ? '1' : '0';
    out += " " + std::to_string(w.carried.battleTutorialShown) + " " +
           std::to_string(w.carried.computerCardSlot);
    // These two extra words are what marks a saved game: a WELCOME has nine words without one and
    // eleven with it.
    if (w.saved) out += " " + std::to_string(w.tutorialOn) + " " + SaveRecordHex(*w.saved);
    return out;
  }
  std::string operator()(const Refuse& r) const {
    return "BYE " + std::string(ReasonName(r.reason));
  }
  std::string operator()(const Move& m) const { return "INPUT " + FormatInput(m.input); }
  std::string operator()(const Digest& d) const {
    return "DIGEST " + std::to_string(d.turn) + " " + Hex8(d.digest);
  }
  std::string operator()(const Ping&) const { return "PING"; }
  std::string operator()(const Resume& r) const {
    return "RESUME " + std::to_string(r.heardInputs) + " " + std::to_string(r.heardDigests) + " " +
           std::to_string(r.ownInputs) + " " + std::to_string(r.ownDigests);
  }
  std::string operator()(const Echo& e) const { return "ECHO " + FormatInput(e.input); }
  std::string operator()(const Saved& m) const { return "SAVED " + std::to_string(m.slot); }
};

bool IsIpv6(const std::string& host) {
  // A link-local address may name its interface after a '%'.
  const std::string address = host.substr(0, host.find('%'));
  in6_addr a{};
  return inet_pton(AF_INET6, address.c_str(), &a) == 1;
}

}  // namespace

// Indexes by the enum's value, and Parse casts an index back to a Reason, so the names must stay
// in the order of the enum.
std::string_view ReasonName(Reason r) { return kReasonNames[static_cast<size_t>(r)]; }

// Takes "name", "name:port", a bare IPv6 address, or one in brackets with or without a port. So
// "abc:4000" gives host "abc" and port 4000, while "abc" gets the default port. Text that fits
// none of these gives nothing.
std::optional<HostPort> SplitHostPort(std::string_view text, uint16_t defaultPort) {
  if (text.empty() || text.size() > 255) return std::nullopt;
  HostPort out{std::string(text), defaultPort};
  std::string_view port;
  // Kept apart from the port's text, so that "abc:" is refused for its empty port and does not
  // quietly get the default one.
  bool portGiven = false;
  if (text.front() == '[') {
    // [v6]:port
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    out.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      portGiven = true;
    }
    // Brackets are for IPv6 only; a name inside them, or nothing at all, is refused here.
    if (!IsIpv6(out.host)) return std::nullopt;
  } else if (std::count(text.begin(), text.end(), ':') == 1) {
    const size_t colon = text.find(':');
    out.host = std::string(text.substr(0, colon));
    port = text.substr(colon + 1);
    portGiven = true;
  } else if (std::count(text.begin(), text.end(), ':') > 1 && !IsIpv6(out.host)) {
    return std::nullopt;  // only a bare IPv6 address has more than one colon
  }
  // A name or an address: letters, digits, dots, hyphens (and colons in v6).
  if (out.host.empty()) return std::nullopt;
  for (const char c : out.host) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == ':' || c == '%' || c == '-';
    if (!ok) return std::nullopt;
  }
  if (portGiven) {
    // Wider than a port, so that 70000 is read as it is and refused by the range test.
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n > 65535) {
      return std::nullopt;
    }
    out.port = static_cast<uint16_t>(n);
  }
  return out;
}

// The brackets keep the port's colon apart from those of an IPv6 address, so SplitHostPort can
// read the result back.
std::string FormatHostPort(std::string_view host, uint16_t port) {
  const bool v6 = host.find(':') != std::string_view::npos;
  return (v6 ? "[" + std::string(host) + "]" : std::string(host)) + ":" + std::to_string(port);
}

bool IsJoinCode(std::string_view code) {
  if (code.size() != kCodeLength) return false;
  for (const char c : code) {
    if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
  }
  return true;
}

std::string Format(const Message& m) { return std::visit(Formatter{}, m); }

// Depends on nothing but the Welcome, so equal Welcomes give equal beginnings. A saved game goes
// in as `resumed`, and the Welcome's map and brothers are then not used; otherwise they go into
// `setup`. The host's seat has no place in the record.
GameRecord Beginning(const Welcome& w) {
  GameRecord r;
  r.seed = w.seed;
  if (w.saved) {
    r.resumed = *w.saved;
    r.tutorialOn = static_cast<int16_t>(w.tutorialOn);
  } else {
    r.setup = RecordSetup{w.mapScale, w.character0IsPlayer0, false, false, w.tutorial, 1, 1};
  }
  r.carried = w.carried;
  return r;
}

// The way back from a record to a Welcome, with `why` set when it gives nothing. `setup` is looked
// at first and `resumed` only without it. The record's inputs are not carried over; they only help
// decide whether a saved game with a computer player may be used.
std::optional<Welcome> WelcomeFor(const GameRecord& r, int hostSeat, std::string& why) {
  Welcome w;
  w.seed = r.seed;
  w.hostSeat = hostSeat;
  w.carried = r.carried;
  if (r.setup) {
    if (r.setup->player0Computer || r.setup->player1Computer) {
      why = "a game with the computer in it cannot be played over the network";
      return std::nullopt;
    }
    w.mapScale = r.setup->mapScale;
    w.character0IsPlayer0 = r.setup->character0IsPlayer0;
    w.tutorial = r.setup->tutorial;
    return w;
  }
  if (!r.resumed) {
    why = "the record does not say how its game began";
    return std::nullopt;
  }
  SavedGame g = DecodeSaveRecord(*r.resumed);
  const bool computerPlays = g.players[0].controller != Person || g.players[1].controller != Person;
  if (computerPlays && !r.inputs.empty()) {
    why = "a game with the computer in it cannot be played over the network";
    return std::nullopt;
  }
  // A saved game not yet played on is two people's, whoever played it
  // before: the computer's brother goes to the person who joins.
  g.players[0].controller = Person;
  g.players[1].controller = Person;
  // Encoded again after the change of controllers, because Parse refuses a saved game that still
  // has a computer player.
  w.saved = EncodeSaveRecord(g);
  w.tutorialOn = r.tutorialOn;
  // The line carries a map scale even with a saved game, and Parse takes only 2 to 4, so a value
  // outside that range is brought inside it.
  w.mapScale = std::clamp<int>(g.mapScale, 2, 4);
  w.character0IsPlayer0 = g.characterBPlayer == 1;
  return w;
}

std::string Frame(const Message& m) {
  const std::string line = Format(m);
  const auto n = static_cast<uint32_t>(line.size());
  std::string out;
  out.reserve(4 + line.size());
  // The length goes highest byte first and does not count itself: "PING" becomes the bytes 0, 0,
  // 0, 4 and then the four letters, eight in all.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
  return out + line;
}

// Takes at most one frame from the buffer, starting at `at_`. NeedMore leaves everything in place
// until more has been fed. `out` is written only with Got, and `why` is meant for Garbled.
FrameReader::Status FrameReader::Next(Message& out, std::string& why) {
  if (in_.size() - at_ < 4) return Status::NeedMore;
  // Read as unsigned, since a plain char of 0x80 or more could turn negative and spoil the sum.
  const auto* b = reinterpret_cast<const unsigned char*>(in_.data() + at_);
  const uint32_t n = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  // Judged before waiting for the body, so a nonsense length is reported at once instead of
  // gathering bytes towards it. `at_` does not move, so every later call reports the same.
  if (n == 0 || n > kMaxFrame) {
    why = "a frame of " + std::to_string(n) + " bytes";
    return Status::Garbled;
  }
  if (in_.size() - at_ < 4 + n) return Status::NeedMore;
  const std::string_view line(in_.data() + at_ + 4, n);
  // `line` points into `in_`, so it has to be parsed before the erase below moves the bytes.
  std::optional<Message> m = Parse(line, why);
  at_ += 4 + n;
  // What was read goes once it is most of the buffer.
  if (at_ > 4096 && at_ * 2 > in_.size()) {
    // Waiting until more than half is read keeps the copying small. With 5000 of 8000 bytes read,
    // the remaining 3000 move to the front; with 5000 of 12000 read, nothing moves yet.
    in_.erase(0, at_);
    at_ = 0;
  }
  if (!m) return Status::Garbled;
  out = std::move(*m);
  return Status::Got;
}

// Reads one line without its length bytes. The word counts tested below include the kind itself,
// so a HELLO with its three values has four.
std::optional<Message> Parse(std::string_view line, std::string& why) {
  const auto fail = [&why](std::string text) -> std::optional<Message> {
    why = std::move(text);
    return std::nullopt;
  };
  if (line.size() > kMaxFrame) return fail("a message longer than any the game sends");
  for (const char c : line) {
    if (c < 0x20 || c > 0x7E) return fail("a message with a byte that is not printable ASCII");
  }
  const auto words = Words(line);
  if (!words) return fail("a message that is not single words with single spaces");
  const std::vector<std::string_view>& w = *words;
  const std::string_view kind = w[0];
  if (kind == "HELLO") {
    Hello h;
    // The code is held only to a length here, not to IsJoinCode, so a mistyped one still arrives
    // as a HELLO and does not count as garbled.
    if (w.size() != 4 || !Number(w[1], 1, 999, h.protocol) || !IsVersion(w[2]) ||
        w[3].size() > 16) {
      return fail("a HELLO is: protocol, game version, join code");
    }
    h.gameVersion = std::string(w[2]);
    h.code = std::string(w[3]);
    return h;
  }
  if (kind == "WELCOME") {
    Welcome m;
    // Number takes its type from the range and the target together, so these two are read as int
    // and narrowed afterwards; their ranges fit easily.
    int battleGuide = 0;
    int comCard = 0;
    if ((w.size() != 9 && w.size() != 11) || !Number<uint64_t>(w[1], 0, UINT64_MAX, m.seed) ||
        !Number(w[2], 2, 4, m.mapScale) || !Flag(w[3], m.character0IsPlayer0) ||
        !Flag(w[4], m.tutorial) || !Number(w[5], 0, 1, m.hostSeat) || w[6].size() != 8 ||
        w[6].find_first_not_of("01") != std::string_view::npos ||
        !Number(w[7], 0, 1, battleGuide) || !Number(w[8], 0, 9, comCard)) {
      return fail(
          "a WELCOME is: seed, map 2-4, brothers 0/1, tutorial 0/1, host's seat 0/1, guides "
          "spoken (8 of 0/1), battle guide 0/1, computer's card 0-9, and with a saved game its "
          "guide lines 0/1 and its 596 hex digits");
    }
    for (size_t i = 0; i < 8; ++i) m.carried.tutorialShown[i] = static_cast<int16_t>(w[6][i] - '0');
    m.carried.battleTutorialShown = static_cast<int16_t>(battleGuide);
    m.carried.computerCardSlot = static_cast<int16_t>(comCard);
    if (w.size() == 11) {
      // A saved game from the peer is checked as one from a file is.
      const std::optional<SaveRecord> bytes = SaveRecordFromHex(w[10]);
      // Writing the bytes back and comparing refuses upper-case digits, which would otherwise be a
      // second form of the same record.
      if (!Number(w[9], 0, 1, m.tutorialOn) || !bytes || SaveRecordHex(*bytes) != w[10]) {
        return fail("a WELCOME's saved game is: its guide lines 0/1, 596 lower-case hex digits");
      }
      const SavedGame g = DecodeSaveRecord(*bytes);
      const std::string bad = ValidateSavedGame(g);
      if (!bad.empty()) return fail("a WELCOME's saved game cannot be played: " + bad);
      if (g.players[0].controller != Person || g.players[1].controller != Person) {
        return fail("a WELCOME's saved game has a computer player");
      }
      m.saved = *bytes;
    }
    return m;
  }
  if (kind == "BYE") {
    if (w.size() == 2) {
      for (size_t i = 0; i < kReasonNames.size(); ++i) {
        if (w[1] == kReasonNames[i]) return Refuse{static_cast<Reason>(i)};
      }
    }
    return fail("a BYE names a known reason");
  }
  if ((kind == "INPUT" || kind == "ECHO") && w.size() > 1) {
    // The rest of the line as it came, spaces included, because an input may be several words. The
    // test for more than one word guarantees that there is something after the kind.
    const std::string_view rest = line.substr(kind.size() + 1);
    std::string bad;
    const std::optional<Input> in = ReadInputLine(rest, bad);
    if (!in) return fail("a bad " + std::string(kind) + ": " + bad);
    // Written back exactly: one form per input, so both sides read the same.
    if (FormatInput(*in) != rest) return fail("an input not in its one written form");
    if (kind == "ECHO") return Echo{*in};
    return Move{*in};
  }
  if (kind == "DIGEST") {
    Digest d;
    // Leading zeros are allowed in base 16, so the length of eight and the comparison with Hex8
    // pin down the form: "0000001f" passes, "1f" and "0000001F" do not.
    if (w.size() != 3 || !Number(w[1], 1, 32767, d.turn) || w[2].size() != 8 ||
        !Number<uint32_t>(w[2], 0, UINT32_MAX, d.digest, 16) || Hex8(d.digest) != w[2]) {
      return fail("a DIGEST is: turn, eight lower-case hex digits");
    }
    return d;
  }
  if (kind == "PING" && w.size() == 1) return Ping{};
  if (kind == "SAVED") {
    Saved m;
    if (w.size() != 2 || !Number(w[1], 0, 2, m.slot)) return fail("a SAVED is: a save slot 0-2");
    return m;
  }
  if (kind == "RESUME") {
    Resume r;
    // The four counts stand in the order Formatter writes them, each from 0 to kMaxResumeCount, so
    // a negative or oversized count never reaches the caller.
    if (w.size() != 5 || !Number(w[1], 0, kMaxResumeCount, r.heardInputs) ||
        !Number(w[2], 0, kMaxResumeCount, r.heardDigests) ||
        !Number(w[3], 0, kMaxResumeCount, r.ownInputs) ||
        !Number(w[4], 0, kMaxResumeCount, r.ownDigests)) {
      return fail("a RESUME is: inputs and digests heard, inputs and digests of its own");
    }
    return r;
  }
  // Also the end for a known kind with the wrong number of words where no branch above claims it,
  // such as a PING with a second word or a bare INPUT.
  return fail("an unknown message");
}

}  // namespace perna::net
