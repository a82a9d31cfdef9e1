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

namespace {

struct Wav {
  int format = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  std::vector<int16_t> samples;
};

uint32_t U32(const QByteArray& b, qsizetype at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Walks the RIFF chunks; nullopt for anything that is not a WAV file.
std::optional<Wav> ParseWav(const QByteArray& b) {
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return std::nullopt;
  if (U32(b, 4) + 8 != static_cast<uint32_t>(b.size())) return std::nullopt;
  Wav w;
  bool haveFormat = false, haveData = false;
  for (qsizetype at = 12; at + 8 <= b.size();) {
    const QByteArray id = b.mid(at, 4);
    const qsizetype len = U32(b, at + 4);
    const qsizetype body = at + 8;
    if (body + len > b.size()) return std::nullopt;
    if (id == "fmt " && len >= 16) {
      w.format = U16(b, body);
      w.channels = U16(b, body + 2);
      w.rate = static_cast<int>(U32(b, body + 4));
      w.bits = U16(b, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      for (qsizetype i = 0; i + 1 < len; i += 2) {
        w.samples.push_back(static_cast<int16_t>(U16(b, body + i)));
      }
      haveData = true;
    }
    at = body + len + (len & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  return w;
}

struct Sound {
  std::string name;
  double minSeconds;
  double maxSeconds;
};

void PrintTo(const Sound& s, std::ostream* os) { *os << s.name; }

// The die and the walk replay every 100 ms: they must end within 0.15 s.
const std::vector<Sound>& AllSounds() {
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
  EXPECT_LT(std::abs(static_cast<int>(w->samples.back())), peak / 20);
}

INSTANTIATE_TEST_SUITE_P(Assets, SoundTest, ::testing::ValuesIn(AllSounds()),
                         [](const ::testing::TestParamInfo<Sound>& param) {
                           std::string n = param.param.name;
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
    EXPECT_NEAR(Peak(all[i]), reference, reference / 50) << AllSounds()[i].name;
    for (size_t j = i + 1; j < all.size(); ++j) {
      EXPECT_NE(all[i].samples, all[j].samples)
          << AllSounds()[i].name << " and " << AllSounds()[j].name;
    }
  }
}

TEST(Sounds, ParserRejectsWhatIsNotAWav) {
  const auto good = Load("info");
  ASSERT_TRUE(good);
  QFile f(QStringLiteral(PERNA_DAT_DIR "/info"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  QByteArray truncated = bytes.left(bytes.size() / 2);
  QByteArray renamed = bytes;
  renamed.replace(8, 4, "AVI ");
  EXPECT_FALSE(ParseWav(truncated));
  EXPECT_FALSE(ParseWav(renamed));
  EXPECT_FALSE(ParseWav(QByteArray("RIFF")));
}

}  // namespace
