// SPDX-License-Identifier: GPL-3.0-or-later
// Reading WAV files: what the player makes of 8- and 16-bit PCM at any rate
// and channel count, and what it refuses.
#include "view/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace perna::view {
namespace {

// Low byte first, as WAV fields are stored. A negative sample keeps its two's complement bits:
// -1000 is 0xFC18 and goes out as 18 FC.
void Put16(QByteArray& b, int v) {
  b.append(static_cast<char>(v & 0xFF));
  b.append(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(QByteArray& b, uint32_t v) {
  Put16(b, static_cast<int>(v & 0xFFFF));
  Put16(b, static_cast<int>(v >> 16));
}

// A WAV file of `format`, `channels`, `rate`, `bits` holding `data`.
QByteArray Wav(int format, int channels, int rate, int bits, const QByteArray& data) {
  QByteArray fmt;
  Put16(fmt, format);
  Put16(fmt, channels);
  Put32(fmt, static_cast<uint32_t>(rate));
  // Bytes per second, then bytes per frame below: 16-bit stereo at 44100 gives 176400 and 4.
  Put32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(fmt, channels * bits / 8);
  Put16(fmt, bits);
  QByteArray body("WAVE");
  body.append("fmt ");
  Put32(body, static_cast<uint32_t>(fmt.size()));
  body.append(fmt);
  body.append("data");
  Put32(body, static_cast<uint32_t>(data.size()));
  body.append(data);
  // RIFF chunks start on even offsets. The pad byte is left out of the data chunk's own size but
  // counted in the RIFF size, which is taken afterwards; the three-byte 8-bit case needs it.
  if (data.size() & 1) body.append('\0');
  QByteArray file("RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  return file + body;
}

QByteArray Pcm16(const std::vector<int>& samples) {
  QByteArray b;
  for (int s : samples) Put16(b, s);
  return b;
}

TEST(WavReading, DecodesToMonoAtTheStreamRate) {
  struct Case {
    const char* what;
    QByteArray file;
    int rate;
    std::vector<int16_t> mono;
  };
  // At half the rate three samples become six: 500 falls midway between 0 and 1000, and the last
  // sample, with no successor, is repeated. The 8-bit bytes need their explicit length because one
  // of them is zero.
  const Case cases[] = {
      {"16-bit mono at the rate", Wav(1, 1, 44100, 16, Pcm16({0, 1000, -1000, 32767})), 44100,
       {0, 1000, -1000, 32767}},
      {"8-bit: centred on 128, times 256", Wav(1, 1, 44100, 8, QByteArray("\x80\xff\x00", 3)),
       44100, {0, 127 * 256, -128 * 256}},
      {"stereo: the channels averaged", Wav(1, 2, 44100, 16, Pcm16({1000, 3000, -200, 200})),
       44100, {2000, 0}},
      {"half the rate: doubled, interpolated", Wav(1, 1, 22050, 16, Pcm16({0, 1000, 3000})),
       44100, {0, 500, 1000, 2000, 3000, 3000}},
  };
  for (const Case& c : cases) {
    QString why;
    EXPECT_EQ(DecodeWavMono(c.file, c.rate, &why), c.mono) << c.what;
    EXPECT_TRUE(why.isEmpty()) << c.what << ": " << why.toStdString();
  }
}

TEST(WavReading, RefusesWhatIsNotPcmOfEightOrSixteenBits) {
  const QByteArray good = Wav(1, 1, 44100, 16, Pcm16({1, 2, 3, 4}));
  QByteArray renamed = good;
  // Bytes 8 to 11 hold the form type. The replacement is equally long, so every size in the file
  // still agrees.
  renamed.replace(8, 4, "AVI ");
  struct Case {
    const char* what;
    QByteArray file;
  };
  // The 24-bit data makes two complete frames, so only its depth can be at fault. A 16-bit stereo
  // frame takes four bytes, and the last case has two.
  const Case cases[] = {
      {"empty", QByteArray()},
      {"a RIFF header alone", QByteArray("RIFF")},
      {"not WAVE", renamed},
      {"cut inside its data", good.left(good.size() - 3)},
      {"floating point", Wav(3, 1, 44100, 32, Pcm16({0, 0}))},
      {"24-bit", Wav(1, 1, 44100, 24, QByteArray(6, '\0'))},
      {"no channels", Wav(1, 0, 44100, 16, Pcm16({1}))},
      {"less than one frame", Wav(1, 2, 44100, 16, Pcm16({1}))},
  };
  for (const Case& c : cases) {
    QString why;
    // A refusal must show both ways: no samples and a reason.
    EXPECT_TRUE(DecodeWavMono(c.file, 44100, &why).empty()) << c.what;
    EXPECT_FALSE(why.isEmpty()) << c.what;
  }
}

// A file is whole when its header's size is its own and no chunk runs past
// the end; the built sounds must be.
TEST(WavReading, TellsAWholeFileFromACutOne) {
  const QByteArray good = Wav(1, 1, 44100, 16, Pcm16({1, 2, 3, 4}));
  ASSERT_TRUE(ReadWav(good));
  EXPECT_TRUE(ReadWav(good)->whole);
  EXPECT_EQ(Samples16(*ReadWav(good)), (std::vector<int16_t>{1, 2, 3, 4}));
  // The header still says 44 while 48 bytes now follow it, so the file is readable but not whole.
  QByteArray padded = good + QByteArray(4, '\0');
  ASSERT_TRUE(ReadWav(padded));
  EXPECT_FALSE(ReadWav(padded)->whole) << "the header's size is not the file's";
  EXPECT_FALSE(ReadWav(good.left(good.size() - 2))) << "the data chunk is cut";
}

}  // namespace
}  // namespace perna::view
