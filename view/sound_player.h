// SPDX-License-Identifier: GPL-3.0-or-later
// The game's effect sounds: one at a time, each heard from its first to its
// last sample, through one stream to the sound server (PulseAudio, or
// PipeWire's PulseAudio service), driven from a thread of its own.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace perna::view {

class SoundPlayer {
 public:
  // Touches no audio device until the first Play.
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Plays the WAV file at path from its start; the sound playing is cut off
  // where this one starts. Returns at once. A file that cannot be read is
  // reported once and skipped. Without an output the call does nothing; the
  // next call looks for an output again.
  void Play(const QString& path);
  // Cuts off the sound playing.
  void Stop();
  // 0 silent .. 1 as recorded; applies to what is still to be heard.
  void SetVolume(double volume);
  double volume() const { return volume_; }

  // Where the player tells that the game is silent, that sound is back, or
  // that a file is unreadable; called on the sound thread. Default: stderr.
  // Set it before the first Play.
  std::function<void(const QString&)> onReport;

  // Returns once the sound thread has handled every call made before (tests).
  void Sync();

 private:
  class Output;
  void EnsureOutput();
  Output* output_ = nullptr;  // lives on the sound thread
  double volume_ = 1.0;
};

}  // namespace perna::view
