// SPDX-License-Identifier: GPL-3.0-or-later
// A private PulseAudio daemon with one null sink, and a recorder of that
// sink's monitor: the sound a player would hear, as samples.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace perna::audio_test {

constexpr int kRate = 44100;  // the recording's rate

// Runs the event loop for ms (timers, process output, queued calls).
void Wait(int ms);
// Runs the event loop until done() holds or ms have passed; true if it held.
bool WaitFor(const std::function<bool()>& done, int ms);

// One daemon for the whole process, on a socket and runtime folder of its
// own; the environment points every client of this process at it (set before
// anything in the process opens audio). Works as root (CI) too.
class PulseServer {
 public:
  static PulseServer& Get();
  static bool Installed();  // pulseaudio, pactl and parec are on the PATH

  bool Start();  // false, with the daemon's log on stderr, if it did not come up
  void Kill();   // SIGKILL: the server vanishes as in a crash
  bool running() const;
  QString sink() const { return QStringLiteral("perna_null"); }

 private:
  PulseServer();
  QTemporaryDir dir_;
  QString socket_;
  std::unique_ptr<QProcess> daemon_;
};

// parec of the sink's monitor, mono 16-bit at kRate.
class Recorder {
 public:
  // false if parec did not start delivering samples.
  bool Start();
  std::vector<int16_t> Stop();
  // What has arrived so far.
  std::vector<int16_t> Samples() const;
  // ms since Start of when sample k reached this process (figures only).
  double ArrivalMs(size_t k) const;
  const QElapsedTimer& clock() const { return clock_; }

 private:
  std::unique_ptr<QProcess> parec_;
  QByteArray bytes_;
  QElapsedTimer clock_;
  std::vector<std::pair<qint64, double>> arrivals_;  // bytes so far, ms
};

// A WAV file of the game as the stream carries it: mono at kRate, linearly
// interpolated from the file's rate.
std::vector<int16_t> LoadReference(const QString& path);

// Where a sound was heard in a recording, and for how long it followed its
// file sample by sample.
struct Heard {
  size_t onset = 0;
  size_t length = 0;  // samples that matched from the onset on
};

// Every onset of ref in rec (its loud start matched), in order.
std::vector<size_t> FindOnsets(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref);
// How many samples from onset on rec follows ref, in 5 ms windows.
size_t MatchLength(const std::vector<int16_t>& rec, size_t onset, const std::vector<int16_t>& ref);

}  // namespace perna::audio_test
