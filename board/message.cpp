// SPDX-License-Identifier: GPL-3.0-or-later
// The message bar: text typed one character at a time on a 16 x 18 grid.
#include <algorithm>
#include <string_view>

#include "state/game.h"
#include "state/timing.h"

namespace perna {
namespace {

// The bytes of the code point whose first byte is b (an invalid byte stands
// alone).
inline size_t CodePointBytes(unsigned char b) {
  return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// The code point of UTF-8 text that starts at byte i (an invalid byte stands
// alone). Decoded as the bar types, so a message allocates nothing.
inline std::string_view CodePointAt(std::string_view text, size_t i) {
  return text.substr(
      i, std::min(CodePointBytes(static_cast<unsigned char>(text[i])), text.size() - i));
}

// A character's typing pause at message speed `speed`, and the number of
// steps of the reading pause after the message.
int TypeUnit(int speed) { return (speed + 1) * timing::kTypeUnit; }
int ReadingSteps(int speed, timing::Pace pace) { return timing::Paced(TypeUnit(speed) + 1, pace); }

// Where the message stands, for OnMessageBarClicked: put back as it was on
// every way out of the message.
template <class Stage>
class KeptStage {
 public:
  explicit KeptStage(Stage& stage) : stage_(stage), before_(stage) {}
  KeptStage(const KeptStage&) = delete;
  KeptStage& operator=(const KeptStage&) = delete;
  ~KeptStage() { stage_ = before_; }

 private:
  Stage& stage_;
  Stage before_;
};

}  // namespace

Task<> Game::Show(const Text& message, int immediate) {
  if (host.Presents()) return TypeMessage(message, immediate);
  if (host.ReadsMessages()) host.MessageBegin(message.shown());
  return TypeUnseen(TypesUnseen(immediate) ? message.cells() : 0, immediate);
}

Task<> Game::Show(text::Formatted&& message, int immediate) {
  // A message nobody reads is not built: its length is all the clock needs.
  if (!host.ReadsMessages()) {
    const int cells = TypesUnseen(immediate) ? message.Cells() : 0;
    if (cells >= 0) return TypeUnseen(cells, immediate);
  }
  if (host.Presents()) return TypeBuilt(message.Build(), immediate);
  return Show(message.Build(), immediate);
}

Task<> Game::TypeBuilt(Text message, int immediate) { co_await TypeMessage(message, immediate); }

// Not a coroutine: the host ends each wait before it returns, or never.
Task<> Game::TypeUnseen(int cells, int immediate) {
  s.messageSkip = 0;
  const timing::Pace pace = PaceNow();
  const KeptStage stage(messageStage_);
  messageStage_ = MessageStage::Typing;
  finishLine_ = false;
  // The same pauses as typing, each character's skip check before its pause.
  const bool typed = TypesUnseen(immediate);
  const int unit = TypeUnit(s.messageSpeed);
  const int steps = ReadingSteps(s.messageSpeed, pace);
  Waiting w;
  // Nothing can come due or act until well after the message (most of the
  // time): all its pauses are one, as nothing could cut it short.
  const int typing = typed ? cells * unit : 0;
  const int reading = immediate == 1        ? 0
                      : s.messageSpeed == 3 ? timing::Paced(timing::kFastReadPause, pace)
                                            : steps * timing::kReadStep;
  if (host.NothingDueWithin(typing + reading + 1)) {
    w = host.Pause(typing + reading);
    return After(w);
  }
  if (typed && cells > 0) {
    w = host.PauseSteps(cells - 1, unit, s.messageSkip);
    if (!w.await_ready()) return Halted(w);
    if (s.messageSkip == 1) return {};
    w = host.Pause(unit);
    if (!w.await_ready()) return Halted(w);
  }
  if (immediate == 1) {
    w = host.PumpEvents();
    return After(w);
  }
  messageStage_ = MessageStage::Reading;
  if (s.messageSpeed == 3) {
    w = host.PumpEvents();
    if (!w.await_ready()) return Halted(w);
    w = host.SleepNoEvents(timing::Paced(timing::kFastReadPause, pace));
    return After(w);
  }
  w = host.PauseSteps(steps, timing::kReadStep, s.messageSkip);
  return After(w);
}

Task<> Game::TypeMessage(const Text& message, int immediate) {
  const std::string_view text = message.ja();
  s.messageSkip = 0;
  const timing::Pace pace = PaceNow();
  const KeptStage stage(messageStage_);
  messageStage_ = MessageStage::Typing;
  finishLine_ = false;
  host.MessageBegin(message.shown());
  // Fast computer turns and a finished line type the rest at once.
  const auto typed = [&] {
    return s.messageSpeed < 3 && immediate == 0 && pace == timing::Pace::Normal && !finishLine_;
  };
  const int unit = TypeUnit(s.messageSpeed);
  if (text::Translating()) {
    // The host lays the text out; the steps are the Japanese cells'.
    const int n = text::Cells(text);
    for (int k = 1; k <= n; ++k) {
      if (s.messageSkip == 1) co_return;
      if (!typed()) {
        host.MessageReveal(n, n);
        break;
      }
      host.MessageReveal(k, n);
      co_await host.Pause(unit);
    }
  } else {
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
      if (typed()) co_await host.Pause(unit);
    }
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
  co_await host.PauseSteps(ReadingSteps(s.messageSpeed, pace), timing::kReadStep, s.messageSkip);
}

void Game::OnMessageBarClicked() {
  if (messageStage_ == MessageStage::Typing) {
    finishLine_ = true;
  } else if (messageStage_ == MessageStage::Reading) {
    // The game's own skip, as a card click ends the reading pause.
    s.messageSkip = 1;
  }
}

timing::Pace Game::PaceWithFastTurns() const {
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
