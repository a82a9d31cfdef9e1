// SPDX-License-Identifier: GPL-3.0-or-later
// Reading WAV files: the game's sounds are PCM WAVs in dat/.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace perna::view {

struct WavFile {
  int format = 0;  // 1: integer PCM
  int channels = 0;
  int rate = 0;
  int bits = 0;
  QByteArray data;  // the samples' bytes, as stored
  // The header's size is the file's and every chunk lies inside it; a
  // truncated file may still give its format and the data before the cut.
  bool whole = false;
};

// The format and the data chunk of a WAV file; nullopt when the bytes are no
// RIFF/WAVE file or lack either chunk.
std::optional<WavFile> ReadWav(const QByteArray& bytes);

// The data of a 16-bit PCM file as its samples, channels interleaved.
std::vector<int16_t> Samples16(const WavFile& wav);

// An 8- or 16-bit PCM WAV file (any channels, any rate) as mono 16-bit
// samples at `rate`; empty, with *why set, when the bytes are not such a file.
std::vector<int16_t> DecodeWavMono(const QByteArray& bytes, int rate, QString* why);

}  // namespace perna::view
