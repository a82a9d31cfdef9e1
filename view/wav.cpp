// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/wav.h"

#include <algorithm>
#include <cmath>

namespace perna::view {
namespace {

// WAV numbers are little-endian.
uint32_t U32(const QByteArray& b, qsizetype at) {
  uint32_t v = 0;
  // Runs from the last byte down, so the byte at `at` ends up lowest: 44 AC 00 00 (hex) gives
  // 0xAC44, 44100. The cast keeps a byte above 0x7F from being sign-extended over the others.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
uint16_t U16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

std::optional<WavFile> ReadWav(const QByteArray& b) {
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return std::nullopt;
  WavFile w;
  // The size in the header leaves out its own eight bytes, the "RIFF" tag and the size field.
  w.whole = U32(b, 4) + 8 == static_cast<uint32_t>(b.size());
  bool haveFormat = false;
  bool haveData = false;
  for (qsizetype at = 12; at + 8 <= b.size();) {
    const QByteArray id = b.mid(at, 4);
    const qsizetype len = U32(b, at + 4);
    const qsizetype body = at + 8;
    // The loop condition keeps `body` within the file, so the subtraction cannot go negative.
    if (len > b.size() - body) {
      w.whole = false;
      break;
    }
    if (id == "fmt " && len >= 16) {
      w.format = U16(b, body);
      w.channels = U16(b, body + 2);
      w.rate = static_cast<int>(U32(b, body + 4));
      w.bits = U16(b, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      w.data = b.mid(body, len);
      haveData = true;
    }
    // Chunks start at even offsets: one of 5 bytes is followed by a pad byte that its length does
    // not count.
    at = body + len + (len & 1);
  }
  if (!haveFormat || !haveData) return std::nullopt;
  return w;
}

std::vector<int16_t> Samples16(const WavFile& wav) {
  std::vector<int16_t> out(static_cast<size_t>(wav.data.size() / 2));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int16_t>(U16(wav.data, static_cast<qsizetype>(2 * i)));
  }
  return out;
}

std::vector<int16_t> DecodeWavMono(const QByteArray& bytes, int rate, QString* why) {
  const std::optional<WavFile> w = ReadWav(bytes);
  if (!w) {
    *why = QStringLiteral("not a WAV file");
    return {};
  }
  if (w->format != 1 || (w->bits != 8 && w->bits != 16) || w->channels < 1 || w->rate < 1000 ||
      w->data.isEmpty()) {
    *why = QStringLiteral("not a PCM WAV file of 8 or 16 bits");
    return {};
  }
  const int bytesPerSample = w->bits / 8;
  // Whole frames only: 10 bytes of 16-bit stereo, 4 bytes a frame, give 2 frames.
  const qsizetype frames = w->data.size() / (bytesPerSample * w->channels);
  std::vector<double> mono(static_cast<size_t>(frames));
  for (qsizetype f = 0; f < frames; ++f) {
    double sum = 0;
    for (int c = 0; c < w->channels; ++c) {
      const qsizetype at = (f * w->channels + c) * bytesPerSample;
      // 8-bit samples are unsigned with silence at 128; 0 becomes -32768 and 255 becomes 32512.
      sum += w->bits == 16 ? static_cast<int16_t>(U16(w->data, at))
                           : (static_cast<uint8_t>(w->data[at]) - 128) * 256;
    }
    // The mean, unlike the sum, stays in the 16-bit range.
    mono[static_cast<size_t>(f)] = sum / w->channels;
  }
  // Data shorter than one frame ends here; `mono.size() - 1` below needs at least one.
  if (mono.empty()) {
    *why = QStringLiteral("not a PCM WAV file of 8 or 16 bits");
    return {};
  }
  if (w->rate == rate) return {mono.begin(), mono.end()};
  // Linear interpolation is plenty for short effects.
  const auto outFrames =
      static_cast<size_t>(std::ceil(static_cast<double>(frames) * rate / w->rate));
  std::vector<int16_t> out(outFrames);
  for (size_t i = 0; i < outFrames; ++i) {
    // From 22050 to 44100, output 3 falls at 1.5, halfway between samples 1 and 2.
    const double pos = static_cast<double>(i) * w->rate / rate;
    const auto k = static_cast<size_t>(pos);
    const double a = mono[std::min(k, mono.size() - 1)];
    // Past the last sample there is no neighbour, so the last one is held.
    const double b = mono[std::min(k + 1, mono.size() - 1)];
    out[i] = static_cast<int16_t>(std::lround(a + (b - a) * (pos - static_cast<double>(k))));
  }
  return out;
}

}  // namespace perna::view
