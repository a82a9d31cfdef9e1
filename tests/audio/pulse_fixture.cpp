// SPDX-License-Identifier: GPL-3.0-or-later
#include "pulse_fixture.h"

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdio>

#include "view/wav.h"

namespace perna::audio_test {
namespace {

// A daemon or recorder dies with the test, however the test ends.
void DieWithParent(QProcess& p) {
  p.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

}  // namespace

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() >= ms) return false;
    Wait(20);
  }
  return true;
}

// ------------------------------------------------------------------ server

PulseServer& PulseServer::Get() {
  static PulseServer server;
  return server;
}

bool PulseServer::Installed() {
  for (const char* tool : {"pulseaudio", "pactl", "parec"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
  }
  return true;
}

PulseServer::PulseServer() : dir_(QDir::tempPath() + QStringLiteral("/perna-pulse-XXXXXX")) {
  const QString root = dir_.path();
  for (const char* sub : {"home", "run", "state"}) QDir(root).mkpath(QString::fromLatin1(sub));
  QFile::setPermissions(root + QStringLiteral("/run"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  socket_ = root + QStringLiteral("/run/native");
  // Nothing of a user's own session is read or touched.
  qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
  qputenv("PULSE_RUNTIME_PATH", (root + QStringLiteral("/run")).toLocal8Bit());
  qputenv("PULSE_STATE_PATH", (root + QStringLiteral("/state")).toLocal8Bit());
  qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket_).toLocal8Bit());
  qunsetenv("PULSE_SINK");
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool PulseServer::running() const { return daemon_ && daemon_->state() == QProcess::Running; }

bool PulseServer::Start() {
  if (running()) return true;
  daemon_ = std::make_unique<QProcess>();
  daemon_->setProcessChannelMode(QProcess::MergedChannels);
  DieWithParent(*daemon_);
  // -n: no configuration script, only these modules. As root the daemon only
  // warns that it should not run as root. norewinds: a stream that joins
  // makes the null sink rewind what it has rendered ahead, and its monitor
  // then drops a few ms of the new stream's start that a real device plays.
  daemon_->start(
      QStringLiteral("pulseaudio"),
      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
       QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
       QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
       QStringLiteral("-L"), QStringLiteral("module-null-sink norewinds=1 sink_name=") + sink(),
       QStringLiteral("-L"),
       QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket_});
  if (!daemon_->waitForStarted(5000)) return false;
  const bool up = WaitFor(
      [this] {
        if (!running()) return true;
        QProcess info;
        info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        return info.waitForFinished(2000) && info.exitCode() == 0;
      },
      10000);
  if (!up || !running()) {
    std::fprintf(stderr, "pulseaudio did not start:\n%s\n", daemon_->readAll().constData());
    return false;
  }
  return true;
}

void PulseServer::Kill() {
  if (!daemon_) return;
  daemon_->kill();
  daemon_->waitForFinished(5000);
  daemon_.reset();
}

// ---------------------------------------------------------------- recorder

bool Recorder::Start() {
  parec_ = std::make_unique<QProcess>();
  DieWithParent(*parec_);
  QObject::connect(parec_.get(), &QProcess::readyReadStandardOutput, parec_.get(), [this] {
    bytes_ += parec_->readAllStandardOutput();
    arrivals_.emplace_back(bytes_.size(), static_cast<double>(clock_.nsecsElapsed()) / 1e6);
  });
  clock_.start();
  parec_->start(
      QStringLiteral("parec"),
      {QStringLiteral("--raw"),
       QStringLiteral("--device=") + PulseServer::Get().sink() + QStringLiteral(".monitor"),
       QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
       QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
  if (!parec_->waitForStarted(5000)) return false;
  // Recording once the first samples arrive.
  return WaitFor([this] { return bytes_.size() > 0; }, 5000);
}

std::vector<int16_t> Recorder::Stop() {
  if (parec_) {
    parec_->terminate();
    parec_->waitForFinished(3000);
    bytes_ += parec_->readAllStandardOutput();
  }
  return Samples();
}

std::vector<int16_t> Recorder::Samples() const {
  std::vector<int16_t> out(static_cast<size_t>(bytes_.size() / 2));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int16_t>(
        static_cast<uint8_t>(bytes_[static_cast<qsizetype>(2 * i)]) |
        (static_cast<uint8_t>(bytes_[static_cast<qsizetype>(2 * i + 1)]) << 8));
  }
  return out;
}

double Recorder::ArrivalMs(size_t k) const {
  for (const auto& [bytes, ms] : arrivals_) {
    if (static_cast<size_t>(bytes) > 2 * k) return ms;
  }
  return arrivals_.empty() ? 0 : arrivals_.back().second;
}

// --------------------------------------------------------------- analysis

std::vector<int16_t> LoadReference(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString why;
  return view::DecodeWavMono(f.readAll(), kRate, &why);
}

namespace {

constexpr size_t kWindow = kRate / 200;  // 5 ms

double Energy(const std::vector<int16_t>& v, size_t from, size_t len) {
  double e = 0;
  for (size_t k = 0; k < len; ++k) e += static_cast<double>(v[from + k]) * v[from + k];
  return e;
}

// rec from at follows ref from from for len samples when the squared
// difference stays under allowed (a tenth of ref's energy there, plus a floor
// for the quietest stretches); the squared difference, or -1 past allowed.
double Difference(const std::vector<int16_t>& rec, size_t at, const std::vector<int16_t>& ref,
                  size_t from, size_t len, double allowed) {
  if (at + len > rec.size() || from + len > ref.size()) return -1;
  double err = 0;
  for (size_t k = 0; k < len; ++k) {
    const double d = static_cast<double>(rec[at + k]) - ref[from + k];
    err += d * d;
    if (err > allowed) return -1;
  }
  return err;
}

double Allowed(const std::vector<int16_t>& ref, size_t from, size_t len) {
  return 0.1 * Energy(ref, from, len) + static_cast<double>(len) * 40.0 * 40.0;
}

// The first window of ref loud enough to recognise it by.
size_t LoudStart(const std::vector<int16_t>& ref) {
  for (size_t at = 0; at + kWindow <= ref.size(); at += kWindow / 5) {
    if (Energy(ref, at, kWindow) / kWindow > 1000.0 * 1000.0) return at;
  }
  return 0;
}

}  // namespace

std::vector<size_t> FindOnsets(const std::vector<int16_t>& rec, const std::vector<int16_t>& ref) {
  std::vector<size_t> onsets;
  const size_t loud = LoudStart(ref);
  const double allowed = Allowed(ref, loud, kWindow);
  for (size_t at = 0; at + loud + kWindow <= rec.size(); ++at) {
    if (Difference(rec, at + loud, ref, loud, kWindow, allowed) < 0) continue;
    // A slow start also passes a few samples off: take the closest fit over
    // a longer stretch nearby.
    const size_t span = std::min(ref.size() - loud, kWindow * 4);
    const double spanAllowed = Allowed(ref, loud, span);
    size_t best = at;
    double bestErr = -1;
    for (size_t k = at; k < at + kWindow * 2; ++k) {
      const double e = Difference(rec, k + loud, ref, loud, span, spanAllowed);
      if (e >= 0 && (bestErr < 0 || e < bestErr)) {
        bestErr = e;
        best = k;
      }
    }
    onsets.push_back(best);
    at = best + loud + kWindow;  // one onset per start
  }
  return onsets;
}

size_t MatchLength(const std::vector<int16_t>& rec, size_t onset, const std::vector<int16_t>& ref) {
  size_t k = 0;
  while (k < ref.size()) {
    const size_t len = std::min(kWindow, ref.size() - k);
    if (Difference(rec, onset + k, ref, k, len, Allowed(ref, k, len)) < 0) break;
    k += len;
  }
  return k;
}

}  // namespace perna::audio_test
