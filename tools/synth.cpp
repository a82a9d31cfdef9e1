// SPDX-License-Identifier: GPL-3.0-or-later
// perna_synth: reads one sound description (JSON) and writes a 16-bit PCM
// mono WAV file. The format is described in docs/assets.md.
//
//   perna_synth IN.json OUT

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Every sound is scaled to this peak, so all of them play equally loud and
// none can clip.
constexpr double kPeak = 0.6;
constexpr int kDefaultRate = 22050;

// Because this never returns, a function can end on a call to it without a return value, and code
// after a check can rely on the condition.
[[noreturn]] void Fail(const QString& what) {
  std::fprintf(stderr, "perna_synth: %s\n", qPrintable(what));
  std::exit(1);
}

// "A4", "C#5", "Eb3" -> Hz.
double NoteToHz(const QString& name) {
  // The octave is a single digit with an optional minus sign. The letter may be lower case, but a
  // flat is a lower-case b.
  static const QRegularExpression re(QStringLiteral("^([A-Ga-g])([#b]?)(-?\\d)$"));
  const auto m = re.match(name);
  if (!m.hasMatch()) Fail("bad note " + name);
  static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // The table is indexed by letter and counts semitones above C, since octave numbers change at C
  // and not at A.
  int semi = kSemis[m.captured(1).toUpper()[0].unicode() - 'A'];
  if (m.captured(2) == "#") ++semi;
  if (m.captured(2) == "b") --semi;
  const int octave = m.captured(3).toInt();
  // A4 gives 5 * 12 + 9 = 69 and so exactly 440 Hz; C5 gives 72, three semitones higher, about
  // 523.25 Hz. Cb4 has semi -1 and lands on 59, the same as B3.
  const int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A key absent from the JSON arrives as an undefined value, so a voice with neither "notes" nor
// "freq" fails here.
double Frequency(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) return NoteToHz(v.toString());
  Fail("a note must be a number (Hz) or a name like \"C5\"");
}

enum class Wave { Sine, Square, Triangle, Saw, Noise };

Wave ParseWave(const QString& s) {
  if (s == "sine") return Wave::Sine;
  if (s == "square") return Wave::Square;
  if (s == "triangle") return Wave::Triangle;
  if (s == "saw") return Wave::Saw;
  if (s == "noise") return Wave::Noise;
  Fail("unknown wave " + s);
}

struct Note {
  double start = 0;  // seconds
  double length = 0;
  double from = 0;  // Hz at the start and at the end (a slide)
  double to = 0;
};

// ParseVoice sets every field but the vibrato pair from its own fallback values, so a default
// changed here must be changed there too.
struct Voice {
  Wave wave = Wave::Square;
  double volume = 1;
  double attack = 0.005;
  double decay = 0;  // time constant of an exponential fall; 0 = none
  double release = 0.02;
  double duty = 0.5;
  double vibratoRate = 0;
  double vibratoDepth = 0;  // fraction of the frequency
  double lowpass = 0;       // Hz, 0 = none
  std::vector<Note> notes;
};

Voice ParseVoice(const QJsonObject& o) {
  Voice v;
  v.wave = ParseWave(o.value("wave").toString("square"));
  v.volume = o.value("volume").toDouble(1);
  v.attack = o.value("attack").toDouble(0.005);
  v.decay = o.value("decay").toDouble(0);
  v.release = o.value("release").toDouble(0.02);
  v.duty = o.value("duty").toDouble(0.5);
  v.lowpass = o.value("lowpass").toDouble(0);
  if (o.contains("vibrato")) {
    // The pair is [rate in Hz, depth]. An absent entry reads as 0, and a rate of 0 leaves the
    // vibrato off in Mix.
    const QJsonArray vib = o.value("vibrato").toArray();
    v.vibratoRate = vib.at(0).toDouble();
    v.vibratoDepth = vib.at(1).toDouble();
  }
  const double start = o.value("start").toDouble(0);
  const double length = o.value("length").toDouble(0.1);
  // Without "step" the notes follow end to end; a smaller step makes them overlap, a larger one
  // leaves gaps.
  const double step = o.value("step").toDouble(length);
  const double bend = o.value("bend").toDouble(0);  // semitones over each note
  // A bend of 12 doubles the frequency by the end of the note, and -12 halves it.
  const double bendRatio = std::pow(2.0, bend / 12.0);
  if (o.contains("notes")) {
    const QJsonArray notes = o.value("notes").toArray();
    for (qsizetype i = 0; i < notes.size(); ++i) {
      // The index still advances, so a rest takes up its time: with step 0.1, C5, null, E5 start
      // the two notes at 0 and 0.2 s.
      if (notes[i].isNull()) continue;  // a rest
      const double f = Frequency(notes[i]);
      v.notes.push_back({start + static_cast<double>(i) * step, length, f, f * bendRatio});
    }
  } else {
    const double f = Frequency(o.value("freq"));
    // An explicit end frequency wins over "bend".
    const double to = o.contains("to") ? Frequency(o.value("to")) : f * bendRatio;
    v.notes.push_back({start, length, f, to});
  }
  if (v.notes.empty()) Fail("a voice without notes");
  return v;
}

// Deterministic noise so every build writes the same bytes.
class Noise {
 public:
  // The state wraps modulo 2^32. The top 24 bits, divided by 2^23, give 0 up to just under 2,
  // shifted to -1 up to just under 1.
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  uint32_t state_ = 0x2545F491u;
};

// Adds every note of the voice into the shared buffer, so voices and overlapping notes sum. The
// total may exceed 1, as main scales it afterwards.
void Mix(const Voice& v, int rate, std::vector<double>& out) {
  Noise noise;
  const double dt = 1.0 / rate;
  for (const Note& n : v.notes) {
    const auto first = static_cast<size_t>(n.start * rate);
    const auto count = static_cast<size_t>(n.length * rate);
    // Only ever grows: samples mixed earlier stay, and new ones start as silence.
    if (out.size() < first + count) out.resize(first + count, 0.0);
    double phase = 0;
    double held = noise.Next();
    double low = 0;
    // Coefficient of a one-pole low-pass filter. 1000 Hz at rate 22050 gives about 0.25, so each
    // sample moves a quarter of the way to its input; 1 passes the wave unchanged.
    const double lowK =
        v.lowpass > 0 ? 1.0 - std::exp(-2.0 * std::numbers::pi * v.lowpass * dt) : 1;
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) * dt;
      const double u = t / n.length;
      // The slide is even in pitch, not in Hz: from 440 to 880 it is at about 622 halfway.
      double f = n.from * std::pow(n.to / n.from, u);
      if (v.vibratoRate > 0) {
        f *= 1.0 + v.vibratoDepth * std::sin(2.0 * std::numbers::pi * v.vibratoRate * t);
      }
      const double before = phase;
      // Phase is summed step by step so that the wave stays continuous while f changes; working it
      // out from t and the current f would make it jump.
      phase = std::fmod(phase + f * dt, 1.0);
      double s = 0;
      switch (v.wave) {
        case Wave::Sine:
          s = std::sin(2.0 * std::numbers::pi * phase);
          break;
        case Wave::Square:
          s = phase < v.duty ? 1.0 : -1.0;
          break;
        case Wave::Triangle:
          // Rises from -1 at phase 0 to 1 at 0.5, then falls back.
          s = phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
          break;
        case Wave::Saw:
          s = 2.0 * phase - 1.0;
          break;
        case Wave::Noise:
          // A new random level each cycle: the frequency sets the pitch of the hiss.
          if (phase < before) held = noise.Next();
          s = held;
          break;
      }
      low += lowK * (s - low);
      s = low;
      double env = 1.0;
      // Attack, decay and release multiply. A 0.01 s note with attack 0.005 and release 0.02 has
      // 0.5 * 0.375 = 0.1875 at 0.0025 s, so it never reaches full level.
      if (v.attack > 0 && t < v.attack) env = t / v.attack;
      if (v.decay > 0) env *= std::exp(-t / v.decay);
      const double left = n.length - t;
      if (v.release > 0 && left < v.release) env *= left / v.release;
      out[first + i] += s * env * v.volume;
    }
  }
}

void WriteWav(const QString& path, int rate, const std::vector<int16_t>& pcm) {
  QByteArray b;
  // Shifting out the low byte first gives the little-endian order WAV needs on any host.
  auto u32 = [&b](uint32_t x) {
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((x >> (8 * i)) & 0xFF));
  };
  auto u16 = [&b](uint16_t x) {
    b.append(static_cast<char>(x & 0xFF));
    b.append(static_cast<char>(x >> 8));
  };
  const auto dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  b.append("RIFF");
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header, then the samples.
  u32(36 + dataBytes);
  b.append("WAVE");
  b.append("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);   // block align
  u16(16);  // bits
  b.append("data");
  u32(dataBytes);
  for (int16_t s : pcm) u16(static_cast<uint16_t>(s));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) Fail("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage: perna_synth IN.json OUT");
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) Fail(QStringLiteral("cannot read ") + argv[1]);
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &err);
  if (doc.isNull()) Fail(QStringLiteral("%1: %2").arg(argv[1], err.errorString()));
  const QJsonObject root = doc.object();
  const int rate = root.value("rate").toInt(kDefaultRate);
  if (rate != 22050 && rate != 44100) Fail("rate must be 22050 or 44100");

  std::vector<double> mix;
  for (const QJsonValue& v : root.value("voices").toArray())
    Mix(ParseVoice(v.toObject()), rate, mix);
  if (mix.empty()) Fail("silent sound");

  double peak = 0;
  for (double s : mix) peak = std::max(peak, std::abs(s));
  // Keeps the division for the gain away from zero.
  if (peak <= 0) Fail("silent sound");
  std::vector<int16_t> pcm(mix.size());
  // The loudest sample becomes 0.6 * 32767, about 19660, so every rounded value fits in int16_t.
  const double gain = kPeak * 32767.0 / peak;
  std::transform(mix.begin(), mix.end(), pcm.begin(),
                 [gain](double s) { return static_cast<int16_t>(std::lround(s * gain)); });
  // Comes after all the checks, so a bad description leaves an existing output file untouched.
  WriteWav(QString::fromLocal8Bit(argv[2]), rate, pcm);
  return 0;
}
