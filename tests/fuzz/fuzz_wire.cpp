// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the network message reader takes any bytes from a peer
// without a crash, a hang or a read out of bounds; a line it accepts is
// exactly the line the game writes for that message, so no two texts mean
// the same thing. The same bytes as a stream, fed in two pieces, give the
// same messages as fed whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // As a stream: whole, and cut in two where the first byte says.
  const auto frames = [](std::string_view a, std::string_view b) {
    perna::net::FrameReader reader;
    std::string out;
    for (std::string_view part : {a, b}) {
      reader.Feed(part);
      perna::net::Message m;
      std::string why;
      for (;;) {
        const auto got = reader.Next(m, why);
        if (got == perna::net::FrameReader::Status::NeedMore) break;
        if (got == perna::net::FrameReader::Status::Garbled) return out + "!";
        out += perna::net::Format(m) + "\n";
      }
    }
    return out;
  };
  const size_t cut = size ? data[0] % (size + 1) : 0;
  if (frames(line, {}) != frames(line.substr(0, cut), line.substr(cut))) std::abort();
  std::string why;
  const std::optional<perna::net::Message> m = perna::net::Parse(line, why);
  if (!m) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (perna::net::Format(*m) != line) std::abort();
  const std::string frame = perna::net::Frame(*m);
  if (frame.size() != line.size() + 4 || frame.size() > perna::net::kMaxFrame + 4) std::abort();
  return 0;
}
