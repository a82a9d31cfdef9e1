// SPDX-License-Identifier: GPL-3.0-or-later
// The message bar: text typed one character at a time on a 16 x 18 grid.
#include <string_view>

#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

// The code point of UTF-8 text that starts at byte i (an invalid byte stands
// alone). Decoded as the bar types, so a message allocates nothing.
inline std::string_view CodePointAt(std::string_view text, size_t i) {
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
  return text.substr(i, len);
}

}  // namespace

Task<> Game::ShowMessage(std::string_view text, int immediate) {
  s.messageSkip = 0;
  const timing::Pace pace = PaceNow();
  // Where the message stands, for OnMessageBarClicked; restored on every way out.
  struct Stage {
    MessageStage& stage;
    MessageStage before;
    ~Stage() { stage = before; }
  } stage{messageStage_, messageStage_};
  messageStage_ = MessageStage::Typing;
  finishLine_ = false;
  host.MessageBegin(text);
  int x = 0;
  int line = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (s.messageSkip == 1) co_return;
    std::string_view c = CodePointAt(text, i);
    i += c.size();
    if (c == "\\") {
      ++line;
      c = i < text.size() ? CodePointAt(text, i) : std::string_view{};
      i += c.size();
      x = 0;
    }
    if (!c.empty()) host.MessageChar(c, x, 18 * line);
    x += 16;
    if (x > 576) {
      x = 0;
      ++line;
    }
    // Fast computer turns and a finished line type the rest at once.
    if (s.messageSpeed < 3 && immediate == 0 && pace == timing::Pace::Normal && !finishLine_)
      co_await host.Pause((s.messageSpeed + 1) * timing::kTypeUnit);
  }
  if (immediate == 1) {
    co_await host.PumpEvents();
    co_return;
  }
  messageStage_ = MessageStage::Reading;
  if (s.messageSpeed == 3) {
    co_await host.PumpEvents();
    co_await host.SleepNoEvents(timing::Paced(timing::kFastReadPause, pace));
    co_return;
  }
  const int steps = timing::Paced((s.messageSpeed + 1) * timing::kTypeUnit + 1, pace);
  co_await host.PauseSteps(steps, timing::kReadStep, s.messageSkip);
}

void Game::OnMessageBarClicked() {
  if (messageStage_ == MessageStage::Typing) {
    finishLine_ = true;
  } else if (messageStage_ == MessageStage::Reading) {
    // The game's own skip, as a card click ends the reading pause.
    s.messageSkip = 1;
  }
}

timing::Pace Game::PaceNow() const {
  if (!fastComputerTurns) return timing::Pace::Normal;
  const auto person = [this](int p) { return s.players[p].controller == Person; };
  const int cp = s.currentPlayer;
  if (s.battleActive == 1) {
    for (int p = 0; p < 2; ++p) {
      if (person(p) && s.players[p].position == s.players[cp].position) return timing::Pace::Normal;
    }
    return timing::Pace::Fast;
  }
  return person(cp) ? timing::Pace::Normal : timing::Pace::Fast;
}

}  // namespace perna
