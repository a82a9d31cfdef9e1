// SPDX-License-Identifier: GPL-3.0-or-later
// Every built sound: a 16-bit PCM mono WAV under its name, short enough for
// how the game repeats it, never clipping, all at one loudness.

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "view/wav.h"

namespace {

// A sound file whose header and chunks agree with its size, and its samples.
struct Wav : perna::view::WavFile {
  std::vector<int16_t> samples;
};

// Gives nothing both when ReadWav recognises no WAV and when the one it finds is not whole.
// Format, channels and bits are not looked at here; IsMono16BitPcm checks them and shows the wrong
// value.
std::optional<Wav> ParseWav(const QByteArray& b) {
  const std::optional<perna::view::WavFile> w = perna::view::ReadWav(b);
  if (!w || !w->whole) return std::nullopt;
  return Wav{*w, perna::view::Samples16(*w)};
}

struct Sound {
  std::string name;
  double minSeconds;
  double maxSeconds;
};

void PrintTo(const Sound& s, std::ostream* os) { *os << s.name; }

// The die and the walk replay every 100 ms: they must end within 0.15 s.
const std::vector<Sound>& AllSounds() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. The
  // first entry also sets the loudness the others are compared with.
  static const std::vector<Sound> all = {
      {"info", 0.2, 1.0},      {"good", 0.2, 1.0},      {"bad", 0.2, 1.0},
      {"card", 0.1, 1.0},      {"attack", 0.15, 1.0},   {"a_attack", 0.15, 1.0},
      {"e_attack", 0.15, 1.0}, {"alchemy1", 0.2, 1.0},  {"alchemy2", 0.2, 1.0},
      {"s_effect1", 0.2, 1.0}, {"s_effect2", 0.2, 1.0}, {"s_effect3", 0.2, 1.0},
      {"s_effect4", 0.2, 1.0}, {"sai", 0.02, 0.15},     {"run", 0.02, 0.15},
      {"a_run", 0.02, 0.15},   {"s_ibent7", 0.2, 1.0},  {"s_ibent10", 0.2, 1.2},
  };
  return all;
}

std::optional<Wav> Load(const std::string& name) {
  QFile f(QStringLiteral(PERNA_DAT_DIR "/") + QString::fromStdString(name));
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return ParseWav(f.readAll());
}

// Widening to int before abs matters for -32768, whose magnitude 32768 does not fit in int16_t. No
// samples give 0.
int Peak(const Wav& w) {
  int peak = 0;
  for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

class SoundTest : public ::testing::TestWithParam<Sound> {};

TEST_P(SoundTest, IsMono16BitPcm) {
  const auto w = Load(GetParam().name);
  ASSERT_TRUE(w) << "missing or not a WAV file";
  EXPECT_EQ(w->format, 1);
  EXPECT_EQ(w->channels, 1);
  EXPECT_EQ(w->bits, 16);
  EXPECT_TRUE(w->rate == 22050 || w->rate == 44100) << w->rate;
}

TEST_P(SoundTest, LastsAsLongAsItsUseAllows) {
  const auto w = Load(GetParam().name);
  // A zero rate would divide by zero below. The sample count gives the length only for a mono
  // sound: 11025 samples at 22050 Hz last 0.5 s.
  ASSERT_TRUE(w && w->rate > 0);
  const double seconds = static_cast<double>(w->samples.size()) / w->rate;
  EXPECT_GE(seconds, GetParam().minSeconds);
  EXPECT_LE(seconds, GetParam().maxSeconds);
}

TEST_P(SoundTest, PeaksBelowFullScaleAndStartsAndEndsQuietly) {
  const auto w = Load(GetParam().name);
  ASSERT_TRUE(w && !w->samples.empty());
  const int peak = Peak(*w);
  EXPECT_LT(peak, 32767) << "clipped";
  EXPECT_GT(peak, 8000) << "too faint";
  // A loud first or last sample clicks when the sound starts or is cut.
  EXPECT_LT(std::abs(static_cast<int>(w->samples.front())), peak / 4);
  // The end is held to a fifth of the start's limit: with a peak of 20000 the first sample must be
  // below 5000 and the last below 1000.
  EXPECT_LT(std::abs(static_cast<int>(w->samples.back())), peak / 20);
}

INSTANTIATE_TEST_SUITE_P(Assets, SoundTest, ::testing::ValuesIn(AllSounds()),
                         [](const ::testing::TestParamInfo<Sound>& param) {
                           std::string n = param.param.name;
                           // Keeps underscores out of the test names: a_attack runs as aXattack.
                           // The names must stay distinct after the change, since GoogleTest
                           // refuses duplicates.
                           std::replace(n.begin(), n.end(), '_', 'X');
                           return n;
                         });

TEST(Sounds, ShareOneLoudnessAndAreAllDifferent) {
  std::vector<Wav> all;
  for (const Sound& s : AllSounds()) {
    auto w = Load(s.name);
    ASSERT_TRUE(w) << s.name;
    all.push_back(*w);
  }
  const int reference = Peak(all.front());
  for (size_t i = 0; i < all.size(); ++i) {
    // Two percent either way: a reference peak of 20000 allows 19600 to 20400.
    EXPECT_NEAR(Peak(all[i]), reference, reference / 50) << AllSounds()[i].name;
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_NE(all[i].samples, all[j].samples)
          << AllSounds()[i].name << " and " << AllSounds()[j].name;
    }
  }
}

TEST(Sounds, ParserRejectsWhatIsNotAWav) {
  // The untouched file must parse first, or the rejections below would prove nothing about the
  // edits.
  const auto good = Load("info");
  ASSERT_TRUE(good);
  QFile f(QStringLiteral(PERNA_DAT_DIR "/info"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QByteArray truncated = bytes.left(bytes.size() / 2);
  QByteArray renamed = bytes;
  // Bytes 8 to 11 hold the RIFF form type, WAVE in a good file. The size stays the same, so only
  // the type is wrong.
  renamed.replace(8, 4, "AVI ");
  EXPECT_FALSE(ParseWav(truncated));
  EXPECT_FALSE(ParseWav(renamed));
  EXPECT_FALSE(ParseWav(QByteArray("RIFF")));
}

}  // namespace
