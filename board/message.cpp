// The message bar: text typed one character at a time on a 16 x 18 grid.
#include <vector>

#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

// Splits UTF-8 text into code points (invalid bytes stand alone).
std::vector<std::string_view> CodePoints(std::string_view text) {
  std::vector<std::string_view> out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
    } else if (b >= 0xE0) {
      len = 3;
    } else if (b >= 0xC0) {
      len = 2;
    }
    if (i + len > text.size()) len = text.size() - i;
    out.push_back(text.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

void Game::ShowMessage(std::string_view text, int immediate) {
  s.messageSkip = 0;
  host.MessageBegin(text);
  const std::vector<std::string_view> chars = CodePoints(text);
  const int n = static_cast<int>(chars.size());
  int x = 0;
  int line = 0;
  for (int i = 0; i < n; ++i) {
    if (s.messageSkip == 1) return;
    std::string_view c = chars[i];
    if (c == "\\") {
      ++line;
      ++i;
      c = i < n ? chars[i] : std::string_view{};
      x = 0;
    }
    if (!c.empty()) host.MessageChar(c, x, 18 * line);
    x += 16;
    if (x > 576) {
      x = 0;
      ++line;
    }
    if (s.messageSpeed < 3 && immediate == 0) host.Pause((s.messageSpeed + 1) * timing::kTypeUnit);
  }
  if (immediate == 1) {
    host.PumpEvents();
    return;
  }
  if (s.messageSpeed == 3) {
    host.PumpEvents();
    host.SleepNoEvents(timing::kFastReadPause);
    return;
  }
  const int steps = (s.messageSpeed + 1) * timing::kTypeUnit + 1;
  host.PauseSteps(steps, timing::kReadStep, s.messageSkip);
}

}  // namespace perna
