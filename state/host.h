// SPDX-License-Identifier: GPL-3.0-or-later
// The one interface through which the engine reaches the world: drawing,
// sound, time, modal boxes. The engine never draws, sleeps or waits itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "state/asset_sizes.h"
#include "state/codes.h"

namespace perna {

// Thrown out of a host wait once the program is ending ("終了", "END"), so
// every engine frame unwinds cleanly.
struct QuitRequested {};

// A wait that nothing can ever end (headless host only).
class DeadlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Host {
 public:
  virtual ~Host() = default;

  // ---- time ----
  // Sleep ms, then let pending events (clicks, due timers) run once.
  virtual void Pause(int ms) = 0;
  // Let pending events run once.
  virtual void PumpEvents() = 0;
  // `steps` pauses of ms each, ending early once an event has set `stop` to 1
  // (the message bar's reading pause). A host with a virtual clock may skip
  // the steps in which nothing can happen.
  virtual void PauseSteps(int steps, int ms, const int16_t& stop) {
    for (int k = 0; k < steps; ++k) {
      if (stop == 1) return;
      Pause(ms);
    }
  }
  // Sleep without handling events.
  virtual void SleepNoEvents(int ms) = 0;
  virtual void StartTimer(Timer t, int ms) = 0;
  virtual void StopTimer(Timer t) = 0;
  // Handle events until done() holds. `what` names the wait.
  virtual void WaitUntil(const std::function<bool()>& done, Wait what) = 0;
  // Show the box the engine has described in GameState::box; returns once the
  // engine has closed it (CloseBox).
  virtual void RunBox(Box b) = 0;
  virtual void CloseBox(Box b) = 0;

  // ---- screens ----
  virtual void ShowMainScreen() {}
  virtual void SetBusyCursor(bool /*busy*/) {}
  virtual void OpenSaveScreen() {}
  virtual void OpenSettings() {}
  virtual void Quit() = 0;
  virtual void ReturnToTitle() {}

  // ---- sound (already filtered by soundOn) ----
  virtual void PlaySound(std::string_view name) = 0;

  // ---- message bar ----
  // A new message: clear the bar. `text` is the whole message as stored.
  virtual void MessageBegin(std::string_view /*text*/) {}
  // Draw one character (UTF-8) at (x, y) of the bar and show it.
  virtual void MessageChar(std::string_view /*ch*/, int /*x*/, int /*y*/) {}

  // ---- board view ----
  // Load the named background into `back`.
  virtual void LoadBackground(std::string_view /*name*/) {}
  // Build `work` from `back` and GameState::screenCells, then copy it to `main`.
  virtual void ComposeScreen() {}
  virtual void DrawPieceOnCell(int /*player*/, int /*pose*/, int /*bubble*/) {}
  virtual void DrawWalkStep(int /*x*/, int /*y*/, int /*pose*/, int /*bubble*/) {}
  // Copy `work` onto `main` (restore the view).
  virtual void RestoreView() {}
  virtual void RefreshBoard() {}

  // ---- dice box ----
  virtual void DiceBoxOpen() {}
  // Copy the saved board piece into the box, draw frame `frame` of sai(sheet)
  // at (x, y) and refresh the box.
  virtual void DiceBoxFrame(int /*sheet*/, int /*frame*/, int /*x*/, int /*y*/) {}
  virtual void DiceBoxClose() {}

  // ---- event pictures ----
  virtual void HideEventPicture() {}
  // Load ibent<n> into enemy(0); returns its size.
  virtual Size LoadEventPicture(int n) = 0;
  virtual void ShowEventPictureAt(int /*x*/, int /*y*/) {}

  // ---- cards, status, buttons ----
  virtual void ShowFoundCard(int /*item*/, int /*x*/, int /*y*/) {}
  virtual void HideFoundCard() {}
  virtual void ShowStatus(int /*player*/) {}
  virtual void ShowHand(int /*player*/) {}
  virtual void SetButtonVisible(Button /*b*/, bool /*visible*/) {}
  virtual void SetButtonEnabled(Button /*b*/, bool /*enabled*/) {}
  virtual void SetAnswerCaptions(std::string_view /*first*/, std::string_view /*second*/) {}
  virtual void SetCardsEnabled(bool /*enabled*/) {}
  // Whose hand the row of cards shows now (ShowStatus and ShowHand set it);
  // -1 when the host does not keep track.
  virtual int ShownHand() const { return -1; }

  // ---- battle scene ----
  // Load enemy<kind + 1> into enemy(slot); returns its size.
  virtual Size LoadEnemyPicture(int slot, int kind) = 0;
  // Recompose the scene from `back` and the view records; heroBubble[b] is
  // the bubble drawn with hero b (0 none).
  virtual void DrawBattleScene(std::array<int, 2> /*heroBubble*/) {}
  // Load effect<type> and effect<type>b; returns their sizes.
  virtual std::array<Size, 2> LoadEffectPictures(int type) = 0;
  // Copy the 88 x 152 rectangle at (x, y) from `back` onto `main`.
  virtual void WipeRect(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
  // Draw effect picture `layer` (0 or 1) keyed at (x, y) of `main`.
  virtual void DrawEffect(int /*layer*/, int /*x*/, int /*y*/) {}

  // ---- end of a game ----
  // Draw end<character + 1> keyed into 400 x 300 at (200, 0) of `main`.
  virtual void ShowEnding(int /*character*/) {}
};

}  // namespace perna
