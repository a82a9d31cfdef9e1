// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds as a player hears them: played through the real host
// into a private PulseAudio server's null sink, whose monitor is recorded and
// matched sample by sample against the sound files.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pulse_fixture.h"
#include "state/game.h"
#include "state/rng.h"
#include "view/qt_host.h"

namespace perna::audio_test {
namespace {

QString DatPath(const std::string& name) {
  return QStringLiteral(PERNA_DAT_DIR "/") + QString::fromStdString(name);
}

// User plus system time of this process, over all its threads. The daemon and parec are separate
// processes and are not counted, so a difference of two calls measures the game's side alone.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// PERNA_AUDIO_KEEP=DIR keeps each recording there as raw mono s16le.
void Keep(const char* label, const std::vector<int16_t>& rec) {
  const QString dir = qEnvironmentVariable("PERNA_AUDIO_KEEP");
  if (dir.isEmpty()) return;
  QFile f(dir + QLatin1Char('/') + QString::fromLatin1(label) + QStringLiteral(".raw"));
  if (f.open(QIODevice::WriteOnly)) {
    f.write(reinterpret_cast<const char*>(rec.data()), static_cast<qint64>(rec.size() * 2));
  }
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values: 10, 20,
// 30, 40 gives 30.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Each test gets a fresh host, state and report list, but the server is one object for the process
// and keeps running from test to test. SetUp does not start it, so each test must first bring it
// to the state it needs with Start or Kill.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseServer::Installed()) {
      GTEST_SKIP() << "pulseaudio, pactl or parec missing (tools/deps.sh installs them)";
    }
    host = std::make_unique<view::QtHost>(QStringLiteral(PERNA_DAT_DIR "/"));
    // The queued call keeps reports on the main thread, so it needs no lock. It also means a
    // report shows up only once the event loop has run, which is why the tests call Wait before
    // counting.
    host->sound().onReport = [this](const QString& what) {
      // On the sound thread: hand it to this one.
      QMetaObject::invokeMethod(
          qApp, [this, what] { reports.push_back(what.toStdString()); }, Qt::QueuedConnection);
    };
  }
  // The host goes first, while the reports and state it may still reach exist. After a skipped
  // SetUp it is null and this does nothing.
  void TearDown() override { host.reset(); }

  int ReportsWith(const std::string& word) const {
    return static_cast<int>(
        std::count_if(reports.begin(), reports.end(),
                      [&](const std::string& r) { return r.find(word) != std::string::npos; }));
  }

  // Loads a file once and keeps it. References into a std::map survive later insertions, so a
  // caller may hold one while another sound is loaded. An unreadable file is kept as an empty
  // vector.
  const std::vector<int16_t>& Ref(const std::string& name) {
    auto it = refs.find(name);
    if (it == refs.end()) it = refs.emplace(name, LoadReference(DatPath(name))).first;
    return it->second;
  }

  // Plays name until one whole play of it is in the recording, every gapMs
  // for at most ms; whether it was heard.
  bool PlayUntilHeard(const std::string& name, int gapMs, int ms) {
    Recorder rec;
    if (!rec.Start()) return false;
    const std::vector<int16_t>& ref = Ref(name);
    bool heard = false;
    // t counts the planned gaps, not the time spent searching. With gapMs 400 and ms 15000 it
    // plays at most 38 times, at t = 0 to 14800.
    for (int t = 0; t < ms && !heard; t += gapMs) {
      host->PlaySound(name);
      Wait(gapMs);
      // The whole recording so far is searched again on each turn, so a play that was only partly
      // recorded at one look can still count at the next.
      const std::vector<int16_t> snap = rec.Samples();
      for (size_t onset : FindOnsets(snap, ref)) {
        if (MatchLength(snap, onset, ref) >= ref.size() * 9 / 10) heard = true;
      }
    }
    rec.Stop();
    return heard;
  }

  GameState state;
  std::unique_ptr<view::QtHost> host;
  std::vector<std::string> reports;
  std::map<std::string, std::vector<int16_t>> refs;
};

// ------------------------------------------------------ every play, whole

// Each round plays sound, then (if set) cutBy after cutAfterMs, and waits
// gapMs from its start to the next round.
struct Case {
  // Serves as the test's name suffix and as the file name in Keep, so it must be unique and hold
  // only letters, digits and underscores.
  const char* label;
  const char* sound;
  int rounds;
  int gapMs;
  // When null, the sound plays alone and cutAfterMs is ignored. Otherwise cutAfterMs must be less
  // than gapMs, as the round waits for the difference: 900 - 300 leaves 600 ms after the cut.
  const char* cutBy = nullptr;
  int cutAfterMs = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class HeardWhole : public AudioTest, public ::testing::WithParamInterface<Case> {};

TEST_P(HeardWhole, OneWholeBurstPerPlay) {
  const Case& c = GetParam();
  ASSERT_TRUE(PulseServer::Get().Start());
  std::vector<std::string> names = {c.sound};
  if (c.cutBy) names.emplace_back(c.cutBy);
  // Loads the references before recording starts, so that no file is read and decoded between the
  // timed plays, and stops early if one is empty.
  for (const std::string& n : names) ASSERT_FALSE(Ref(n).empty()) << n;

  Recorder rec;
  ASSERT_TRUE(rec.Start());
  std::vector<double> calls;  // ms on the recorder's clock
  for (int r = 0; r < c.rounds; ++r) {
    // Taken before PlaySound, so the latency includes the time spent in the call itself.
    calls.push_back(static_cast<double>(rec.clock().nsecsElapsed()) / 1e6);
    host->PlaySound(c.sound);
    if (c.cutBy) {
      Wait(c.cutAfterMs);
      calls.push_back(static_cast<double>(rec.clock().nsecsElapsed()) / 1e6);
      host->PlaySound(c.cutBy);
      Wait(c.gapMs - c.cutAfterMs);
    } else {
      Wait(c.gapMs);
    }
  }
  // Lets the last play run out, plus 300 ms for the delay on the way to the recorder: a sound of
  // 22050 samples gives 500 + 300 = 800 ms.
  Wait(static_cast<int>(Ref(c.sound).size() * 1000 / kRate) + 300);
  const std::vector<int16_t> recording = rec.Stop();
  // Kept before any check on its contents, so a failing run leaves its recording too.
  Keep(c.label, recording);

  // Every onset of every sound of the case, in the order heard.
  struct Burst {
    size_t onset;
    std::string name;
  };
  std::vector<Burst> bursts;
  for (const std::string& n : names) {
    const std::vector<size_t> onsets = FindOnsets(recording, Ref(n));
    EXPECT_EQ(static_cast<int>(onsets.size()), c.rounds) << n << " heard that many times";
    for (size_t o : onsets) bursts.push_back({o, n});
  }
  // The onsets were gathered name by name; the cut lengths and the latencies below need them in
  // the order heard.
  std::sort(bursts.begin(), bursts.end(),
            [](const Burst& a, const Burst& b) { return a.onset < b.onset; });

  double shortest = 1e9;
  for (size_t i = 0; i < bursts.size(); ++i) {
    const std::vector<int16_t>& ref = Ref(bursts[i].name);
    // A sound is whole, or cut exactly where the next one starts.
    size_t due = ref.size();
    // If the next burst starts 300 ms later, at most 13230 samples are due, and the check below
    // asks for 11907 of them.
    if (i + 1 < bursts.size()) due = std::min(due, bursts[i + 1].onset - bursts[i].onset);
    const size_t heard = MatchLength(recording, bursts[i].onset, ref);
    EXPECT_GE(heard, due * 9 / 10)
        << bursts[i].name << " #" << i << ": heard " << heard * 1000 / kRate << " ms of "
        << due * 1000 / kRate << " ms";
    shortest = std::min(shortest, 100.0 * static_cast<double>(heard) / static_cast<double>(due));
  }
  if (c.cutBy) {
    // Cut means cut: nothing of the long sound after the short one.
    for (const Burst& b : bursts) {
      if (b.name != c.cutBy) continue;
      // Skips 10 ms (441 samples) after the cutting sound's end, then wants 100 ms of exact zeros.
      // The window must end before the next round: a die sound of at most 150 ms, started at 300
      // ms, is checked until 560 ms at the latest, well before 900.
      const size_t after = b.onset + Ref(c.cutBy).size() + kRate / 100;
      for (size_t k = after; k < std::min(recording.size(), after + kRate / 10); ++k) {
        ASSERT_EQ(recording[k], 0) << "something still sounds after the cutting sound";
      }
    }
  }
  // Figures for docs/view.md: time from the call to the samples' arrival here.
  std::vector<double> latency;
  // The nth burst belongs to the nth call only when the counts agree; one lost play would shift
  // the pairs after it. Otherwise no latency is worked out and the figures print 0.
  if (bursts.size() == calls.size()) {
    for (size_t i = 0; i < bursts.size(); ++i) {
      latency.push_back(rec.ArrivalMs(bursts[i].onset) - calls[i]);
    }
  }
  std::printf(
      "[ figures  ] %s: %zu plays, %zu bursts, shortest %.0f %% of due, latency median "
      "%.0f ms, max %.0f ms\n",
      c.label, calls.size(), bursts.size(), shortest, Median(latency),
      latency.empty() ? 0.0 : *std::max_element(latency.begin(), latency.end()));
}

// The gaps set how much of each sound is due. The step at 150 ms is the tightest, since its file
// may last up to 150 ms and the next play can follow with no pause.
INSTANTIATE_TEST_SUITE_P(
    Sounds, HeardWhole,
    ::testing::Values(Case{"die_10_at_200ms", "sai", 10, 200},
                      Case{"step_10_at_400ms", "run", 10, 400},
                      Case{"other_step_10_at_150ms", "a_run", 10, 150},
                      Case{"card_10_at_300ms", "card", 10, 300},
                      Case{"chime_20_at_600ms", "info", 20, 600},
                      Case{"fire_cut_by_die", "s_ibent10", 4, 900, "sai", 300},
                      Case{"chime_cut_by_attack", "info", 4, 700, "attack", 120}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.label); });

// ------------------------------------------------------------------ volume

TEST_F(AudioTest, VolumeScalesWhatIsHeard) {
  ASSERT_TRUE(PulseServer::Get().Start());
  const std::vector<int16_t>& full = Ref("good");
  std::vector<int16_t> half(full.size());
  std::transform(full.begin(), full.end(), half.begin(),
                 [](int16_t s) { return static_cast<int16_t>(s / 2); });

  host->sound().SetVolume(0.5);
  Recorder rec;
  ASSERT_TRUE(rec.Start());
  host->PlaySound("good");
  Wait(static_cast<int>(full.size() * 1000 / kRate) + 300);
  // Set only after the first play has had time to end, so the silence checked later belongs to the
  // second play and the first is still heard whole.
  host->sound().SetVolume(0);
  host->PlaySound("good");
  Wait(static_cast<int>(full.size() * 1000 / kRate) + 300);
  const std::vector<int16_t> recording = rec.Stop();

  const std::vector<size_t> onsets = FindOnsets(recording, half);
  ASSERT_EQ(onsets.size(), 1u) << "heard at half volume once, then not at all";
  EXPECT_GE(MatchLength(recording, onsets[0], half), half.size() * 9 / 10);
  // Half volume cannot pass for full: 6000 heard where 12000 is expected leaves a squared
  // difference of a quarter of the reference's energy, and FindOnsets allows about a tenth.
  EXPECT_TRUE(FindOnsets(recording, full).empty()) << "heard at full volume";
  // Looks at everything after the first play's end, where the second would be. Samples within 8 of
  // zero count as silence.
  const auto loud = std::count_if(recording.begin() + static_cast<long>(onsets[0] + half.size()),
                                  recording.end(), [](int16_t s) { return std::abs(s) > 8; });
  EXPECT_EQ(loud, 0) << "volume 0 still sounds";
}

// ------------------------------------------------------- sound switched off

TEST_F(AudioTest, SoundOffPlaysNothing) {
  ASSERT_TRUE(PulseServer::Get().Start());
  Mt19937Rng rng(1);
  Game game(state, *host, rng);
  host->Attach(&game);
  Recorder rec;
  ASSERT_TRUE(rec.Start());
  // The switch lives in the state that game was built on, so these sounds go through game and not
  // straight to the host.
  state.soundOn = 0;
  game.PlayEffectSound("info");
  Wait(600);
  // The second sound shows that the host, server and recorder were working, so the missing first
  // one is due to the switch.
  state.soundOn = 1;
  game.PlayEffectSound("good");
  Wait(600);
  const std::vector<int16_t> recording = rec.Stop();
  EXPECT_TRUE(FindOnsets(recording, Ref("info")).empty());
  EXPECT_EQ(FindOnsets(recording, Ref("good")).size(), 1u);
}

// ---------------------------------------------------- the server goes away

TEST_F(AudioTest, NoServerIsSilentUntilOneStarts) {
  // An earlier test may have left the server running; with none running this does nothing.
  PulseServer::Get().Kill();
  for (int i = 0; i < 5; ++i) {
    host->PlaySound("info");
    Wait(100);
  }
  host->sound().Sync();
  // Runs the event loop so that queued reports reach the list before they are counted.
  Wait(50);
  EXPECT_EQ(ReportsWith("silent"), 1) << "says once that the game is silent";

  ASSERT_TRUE(PulseServer::Get().Start());
  EXPECT_TRUE(PlayUntilHeard("info", 400, 15000)) << "never heard after the server started";
  host->sound().Sync();
  Wait(50);
  EXPECT_EQ(ReportsWith("silent"), 1);
  EXPECT_EQ(ReportsWith("back"), 1);
}

TEST_F(AudioTest, ServerKilledAndRestarted) {
  ASSERT_TRUE(PulseServer::Get().Start());
  // The sound must have worked before the kill, or the later silence and recovery would show
  // nothing.
  ASSERT_TRUE(PlayUntilHeard("info", 400, 5000));

  // Idle: the stream closes a second after the last sound.
  Wait(1500);
  const double idleStart = CpuSeconds();
  Wait(2000);
  // Seconds of processor time per second of waiting, so 1.0 is one core fully used. The dead
  // figure below is divided by 3.0 because 15 turns of 200 ms take about 3 s.
  const double idle = (CpuSeconds() - idleStart) / 2.0;

  PulseServer::Get().Kill();
  const double deadStart = CpuSeconds();
  int turns = 0;
  for (int i = 0; i < 15; ++i) {
    host->PlaySound(i % 2 ? "sai" : "run");
    Wait(200);
    ++turns;  // this thread kept handling events
  }
  const double dead = (CpuSeconds() - deadStart) / 3.0;
  EXPECT_EQ(turns, 15);
  std::printf(
      "[ figures  ] processor use: idle %.1f %%, server gone and 5 plays a second %.1f %%\n",
      idle * 100, dead * 100);
  // A game that spun would use a whole core; this allows noise, not a loop.
  EXPECT_LT(dead, idle + 0.05);
  host->sound().Sync();
  Wait(50);
  EXPECT_EQ(ReportsWith("silent"), 1) << "says once that the game is silent";

  ASSERT_TRUE(PulseServer::Get().Start());
  // Started once the server answers, so the figure leaves out the daemon's own start. It includes
  // starting the recorder and moves in steps of about 400 ms, the gap between plays.
  QElapsedTimer back;
  back.start();
  EXPECT_TRUE(PlayUntilHeard("info", 400, 15000)) << "never heard after the restart";
  std::printf("[ figures  ] heard again %lld ms after the server restarted\n",
              static_cast<long long>(back.elapsed()));
  host->sound().Sync();
  Wait(50);
  // Still one report of silence and one of the return, although many sounds were played while the
  // server was gone.
  EXPECT_EQ(ReportsWith("silent"), 1);
  EXPECT_EQ(ReportsWith("back"), 1);
}

}  // namespace
}  // namespace perna::audio_test

int main(int argc, char** argv) {
  // Qt reads this when QApplication is built, so it must be set before. A platform already chosen
  // in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Before anything opens audio: this process's clients use the test's server.
  if (perna::audio_test::PulseServer::Installed()) perna::audio_test::PulseServer::Get();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The server object is static and outlives app, so its daemon is stopped here, while the Qt
  // application still exists.
  if (perna::audio_test::PulseServer::Installed()) perna::audio_test::PulseServer::Get().Kill();
  return result;
}
