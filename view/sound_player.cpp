// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/sound_player.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "view/wav.h"

namespace perna::view {
namespace {

// The stream's format; every sound is converted to it when first read.
constexpr int kRate = 44100;
// What the server holds of the stream: its reserve against a late wake-up.
// A new sound does not wait behind it (it replaces it from the read position).
constexpr int kBufferMs = 300;
// While there is no server, a play looks for one at most this often.
constexpr int kRetryMs = 1000;
// After the last sound the stream plays silence this long before it is
// closed. Closing drops what the server still holds, so this must be far
// longer than kBufferMs plus the server's own latency; an idle game then
// keeps no stream open.
constexpr int kLingerMs = 1000;
// How long the program's end waits for the sound thread.
constexpr int kThreadExitMs = 3000;

using Pcm = std::vector<int16_t>;

// Waits, the loop locked, until `state()` is `ready` (true) or no longer
// good (false): a context or a stream coming up.
template <typename State, typename GetState, typename IsGood>
bool AwaitReady(pa_threaded_mainloop* loop, GetState state, State ready, IsGood good) {
  for (;;) {
    const State st = state();
    if (st == ready) return true;
    if (!good(st)) return false;
    pa_threaded_mainloop_wait(loop);
  }
}

// What the stream carries: the current sound from where it stands, then
// silence for as long as the stream stays open. The stream never runs dry,
// so nothing is cut before the stream is closed.
class Cursor {
 public:
  double volume = 1.0;  // 0..1, applied as the samples are written

  void Start(std::shared_ptr<const Pcm> pcm) {
    pcm_ = std::move(pcm);
    pos_ = 0;
  }
  void Clear() { pcm_.reset(); }
  // The next frames samples into out.
  void Fill(int16_t* out, size_t frames) {
    size_t copied = 0;
    if (pcm_) {
      copied = std::min(frames, pcm_->size() - pos_);
      const int16_t* in = pcm_->data() + pos_;
      if (volume >= 1.0) {
        std::copy_n(in, copied, out);
      } else {
        for (size_t i = 0; i < copied; ++i) {
          out[i] = static_cast<int16_t>(std::lround(in[i] * volume));
        }
      }
      pos_ += copied;
      if (pos_ >= pcm_->size()) pcm_.reset();
    }
    std::fill(out + copied, out + frames, int16_t{0});
  }

 private:
  std::shared_ptr<const Pcm> pcm_;
  size_t pos_ = 0;
};

// The one thread that talks to the sound server, for the whole run: opening
// a connection or a stream waits for the server, and the window must not.
// Ended when the application object goes.
QThread* SoundThread() {
  static QThread* thread = [] {
    auto* t = new QThread;
    t->setObjectName(QStringLiteral("perna-sound"));
    t->start();
    qAddPostRoutine([] {
      thread->quit();
      if (thread->wait(kThreadExitMs)) {
        delete thread;
      } else {
        std::fprintf(stderr, "perna: the sound thread does not end; left behind\n");
      }
    });
    return t;
  }();
  return thread;
}

}  // namespace

// Everything here runs on the sound thread, except the callbacks, which
// libpulse runs on its own thread with the main loop's lock held; the lock
// guards the connection, the stream and the cursor.
//
// The server asks for data as it plays (OnWrite), so no timer of ours has
// to be on time. A new sound replaces what the server holds from its read
// position on: it starts at once and the one before is cut exactly there.
class SoundPlayer::Output final : public QObject {
 public:
  Output() : linger_(new QTimer(this)) {
    linger_->setSingleShot(true);
    connect(linger_, &QTimer::timeout, this, [this] { CloseStream(); });
  }
  ~Output() override {
    Disconnect();
    if (loop_) {
      pa_threaded_mainloop_stop(loop_);
      pa_threaded_mainloop_free(loop_);
    }
  }

  std::function<void(const QString&)> report;

  void Play(const QString& path) {
    const std::shared_ptr<const Pcm> pcm = Load(path);
    if (!pcm || !EnsureOpen()) return;
    pa_threaded_mainloop_lock(loop_);
    cursor_.Start(pcm);
    Write(held_, PA_SEEK_RELATIVE_ON_READ);
    pa_threaded_mainloop_unlock(loop_);
    linger_->start(static_cast<int>(pcm->size() * 1000 / kRate) + kLingerMs);
  }

  void Stop() {
    if (!stream_) return;
    pa_threaded_mainloop_lock(loop_);
    cursor_.Clear();
    Write(held_, PA_SEEK_RELATIVE_ON_READ);
    pa_threaded_mainloop_unlock(loop_);
    linger_->start(kLingerMs);
  }

  void SetVolume(double v) {
    if (loop_) pa_threaded_mainloop_lock(loop_);
    cursor_.volume = v;
    if (loop_) pa_threaded_mainloop_unlock(loop_);
  }

 private:
  static size_t Bytes(int ms) {
    return static_cast<size_t>(kRate) * 2 * static_cast<size_t>(ms) / 1000;
  }

  std::shared_ptr<const Pcm> Load(const QString& path) {
    if (auto it = cache_.constFind(path); it != cache_.constEnd()) return *it;
    QFile f(path);
    QString why;
    Pcm pcm;
    if (!f.open(QIODevice::ReadOnly)) {
      why = f.errorString();
    } else {
      pcm = DecodeWavMono(f.readAll(), kRate, &why);
    }
    if (pcm.empty()) {
      if (!badFiles_.contains(path)) {
        badFiles_.insert(path);
        Report(QStringLiteral("cannot play sound %1 (%2)").arg(path, why));
      }
      return nullptr;
    }
    auto shared = std::make_shared<const Pcm>(std::move(pcm));
    cache_.insert(path, shared);
    return shared;
  }

  // An open stream to the server's default output, or false (silent). While
  // there is none, each play looks again, at most once every kRetryMs.
  bool EnsureOpen() {
    if (stream_) return true;
    if (!ctx_ && lastFailure_.isValid() && lastFailure_.elapsed() < kRetryMs) return false;
    if (!ctx_ && !Connect()) {
      lastFailure_.start();
      GoSilent(QStringLiteral("no audio output: the game is silent until one appears"));
      return false;
    }
    if (!OpenStream()) {
      Disconnect();
      lastFailure_.start();
      GoSilent(QStringLiteral("audio output failed to open: the game is silent"));
      return false;
    }
    if (silent_) Report(QStringLiteral("audio output is back: sound plays again"));
    silent_ = false;
    return true;
  }

  bool Connect() {
    if (!loop_) {
      loop_ = pa_threaded_mainloop_new();
      if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) {
        if (loop_) pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return false;
      }
    }
    pa_threaded_mainloop_lock(loop_);
    ++generation_;
    ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "perna-sugoroku");
    bool ok = false;
    if (ctx_) {
      pa_context_set_state_callback(ctx_, &Output::OnContextState, this);
      ok = pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) >= 0 &&
           AwaitReady(loop_, [this] { return pa_context_get_state(ctx_); }, PA_CONTEXT_READY,
                      [](pa_context_state_t st) { return PA_CONTEXT_IS_GOOD(st) != 0; });
    }
    pa_threaded_mainloop_unlock(loop_);
    if (!ok) Disconnect();
    return ok;
  }

  bool OpenStream() {
    pa_threaded_mainloop_lock(loop_);
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
    stream_ = pa_stream_new(ctx_, "effects", &format, nullptr);
    bool ok = false;
    if (stream_) {
      pa_stream_set_state_callback(stream_, &Output::OnStreamState, this);
      pa_stream_set_write_callback(stream_, &Output::OnWrite, this);
      pa_buffer_attr attr{};
      attr.maxlength = static_cast<uint32_t>(-1);
      attr.tlength = static_cast<uint32_t>(Bytes(kBufferMs));
      attr.prebuf = static_cast<uint32_t>(-1);
      attr.minreq = static_cast<uint32_t>(-1);
      attr.fragsize = static_cast<uint32_t>(-1);
      cursor_.Clear();
      ok = pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                      nullptr) >= 0 &&
           AwaitReady(loop_, [this] { return pa_stream_get_state(stream_); }, PA_STREAM_READY,
                      [](pa_stream_state_t st) { return PA_STREAM_IS_GOOD(st) != 0; });
      if (ok) {
        // Never less than what the server may hold, so a replacing write
        // covers all of it.
        const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
        held_ = std::max<size_t>(granted ? granted->tlength : 0, Bytes(kBufferMs));
      }
    }
    pa_threaded_mainloop_unlock(loop_);
    if (!ok) CloseStream();
    return ok;
  }

  // Closing drops what the server still holds: only done a kLingerMs after
  // the last sound, or when the connection is gone anyway.
  void CloseStream() {
    linger_->stop();
    if (!stream_) return;
    pa_threaded_mainloop_lock(loop_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    cursor_.Clear();
    pa_threaded_mainloop_unlock(loop_);
  }

  void Disconnect() {
    CloseStream();
    if (!ctx_) return;
    pa_threaded_mainloop_lock(loop_);
    pa_context_set_state_callback(ctx_, nullptr, nullptr);
    pa_context_disconnect(ctx_);
    pa_context_unref(ctx_);
    ctx_ = nullptr;
    pa_threaded_mainloop_unlock(loop_);
  }

  // With the lock held: bytes from the cursor into the stream, at the write
  // position or (replacing what is queued) at the read position.
  void Write(size_t bytes, pa_seek_mode_t seek) {
    while (bytes >= 2 && stream_) {
      void* data = nullptr;
      size_t n = bytes;
      if (pa_stream_begin_write(stream_, &data, &n) < 0 || !data || n < 2) return;
      n &= ~size_t{1};
      cursor_.Fill(static_cast<int16_t*>(data), n / 2);
      if (pa_stream_write(stream_, data, n, nullptr, 0, seek) < 0) return;
      seek = PA_SEEK_RELATIVE;
      bytes -= n;
    }
  }

  static void OnWrite(pa_stream*, size_t bytes, void* self) {
    static_cast<Output*>(self)->Write(bytes, PA_SEEK_RELATIVE);
  }

  static void OnContextState(pa_context* c, void* self) {
    auto* o = static_cast<Output*>(self);
    pa_threaded_mainloop_signal(o->loop_, 0);
    if (pa_context_get_state(c) == PA_CONTEXT_FAILED ||
        pa_context_get_state(c) == PA_CONTEXT_TERMINATED) {
      const int generation = o->generation_;
      QMetaObject::invokeMethod(
          o, [o, generation] { o->Lost(generation); }, Qt::QueuedConnection);
    }
  }

  static void OnStreamState(pa_stream* s, void* self) {
    auto* o = static_cast<Output*>(self);
    pa_threaded_mainloop_signal(o->loop_, 0);
    if (pa_stream_get_state(s) == PA_STREAM_FAILED) {
      const int generation = o->generation_;
      QMetaObject::invokeMethod(
          o, [o, generation] { o->Lost(generation); }, Qt::QueuedConnection);
    }
  }

  // The server went away or the device failed. The next play connects anew.
  void Lost(int generation) {
    if (generation != generation_) return;  // about a connection given up already
    const bool wasOpen = stream_ != nullptr;
    Disconnect();
    if (wasOpen) GoSilent(QStringLiteral("audio output lost: the game goes on silently"));
  }

  void GoSilent(const QString& why) {
    if (silent_) return;
    silent_ = true;
    Report(why);
  }

  void Report(const QString& what) {
    if (report) {
      report(what);
    } else {
      std::fprintf(stderr, "perna: %s\n", qPrintable(what));
    }
  }

  QTimer* linger_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* ctx_ = nullptr;
  pa_stream* stream_ = nullptr;
  size_t held_ = 0;     // bytes the server holds at most (its target length)
  int generation_ = 0;  // of the connection, so a late failure report of an old one is ignored
  Cursor cursor_;
  QElapsedTimer lastFailure_;
  QHash<QString, std::shared_ptr<const Pcm>> cache_;
  QSet<QString> badFiles_;
  bool silent_ = false;  // said so, and no stream has opened since
};

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
  if (!output_) return;
  // The stream closes on the sound thread; the window does not wait for it.
  output_->deleteLater();
}

void SoundPlayer::EnsureOutput() {
  if (output_) return;
  output_ = new Output;
  output_->report = onReport;
  output_->moveToThread(SoundThread());
  const double v = volume_;
  Output* output = output_;
  QMetaObject::invokeMethod(
      output, [output, v] { output->SetVolume(v); }, Qt::QueuedConnection);
}

void SoundPlayer::Play(const QString& path) {
  EnsureOutput();
  Output* output = output_;
  QMetaObject::invokeMethod(
      output, [output, path] { output->Play(path); }, Qt::QueuedConnection);
}

void SoundPlayer::Stop() {
  if (!output_) return;
  Output* output = output_;
  QMetaObject::invokeMethod(
      output, [output] { output->Stop(); }, Qt::QueuedConnection);
}

void SoundPlayer::SetVolume(double volume) {
  volume_ = std::clamp(volume, 0.0, 1.0);
  if (!output_) return;
  Output* output = output_;
  const double v = volume_;
  QMetaObject::invokeMethod(
      output, [output, v] { output->SetVolume(v); }, Qt::QueuedConnection);
}

void SoundPlayer::Sync() {
  if (!output_) return;
  QMetaObject::invokeMethod(
      output_, [] {}, Qt::BlockingQueuedConnection);
}

}  // namespace perna::view
