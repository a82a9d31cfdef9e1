// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as the settings file, read the way the game
// reads it (UserSettings over QSettings, with the game's own file format).
// Every setting must read within its range and read the same twice; what is
// said about the file must be whole lines naming it, none said twice; and
// once the game has written the file again, every setting must read back as
// it was read, and every other key must keep its value.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "screens/user_settings.h"

namespace {

QString folder;

const QStringList kKnown = {
    QStringLiteral("game/sound"),          QStringLiteral("game/messageSpeed"),
    QStringLiteral("game/strongComputer"), QStringLiteral("sound/volume"),
    QStringLiteral("window/fullScreen"),   QStringLiteral("window/fastComputerTurns"),
    QStringLiteral("window/scale")};

// Every key of the file and its value as text, but the settings themselves
// (the game writes them its own way) and the note of lines that could not be
// read (a key with a line break).
QMap<QString, QString> Others(const QString& path) {
  QSettings file(path, perna::UserSettings::FileFormat());
  QMap<QString, QString> others;
  for (const QString& key : file.allKeys()) {
    if (!kKnown.contains(key) && !key.contains(u'\n')) others[key] = file.value(key).toString();
  }
  return others;
}

struct Values {
  bool sound, fullScreen, fastTurns, strong;
  int speed, volume, scale;
  bool operator==(const Values&) const = default;
};

Values ReadAll(const perna::UserSettings& s) {
  const Values v{s.soundOn(),      s.fullScreen(), s.fastComputerTurns(), s.strongComputer(),
                 s.messageSpeed(), s.volume(),     s.windowScale()};
  if (v.speed < 1 || v.speed > 3) std::abort();
  if (v.volume < 0 || v.volume > 100) std::abort();
  if (v.scale < 0 || v.scale > 3) std::abort();
  return v;
}

// QSettings keeps the files it has read and trusts one whose size and time
// have not changed; each file written here gets a time of its own, so it is
// read from its bytes and not from memory.
void StampAnew(const QString& path) {
  static qint64 ms = 0;
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || !f.setFileTime(QDateTime::fromMSecsSinceEpoch(++ms, Qt::UTC),
                                                      QFileDevice::FileModificationTime)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Memory-backed when there is such a folder: every write-back ends in an
  // fsync, which on a disk costs far more than the rest.
  const char* base = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp";
  QByteArray tmpl = QByteArray(base) + "/fuzz_settings.XXXXXX";
  if (!mkdtemp(tmpl.data())) std::abort();
  folder = QString::fromLocal8Bit(tmpl);
  // Without Qt: its own statics may be gone by the time this runs.
  static const std::string made = tmpl.toStdString();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(made, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = folder + QStringLiteral("/settings.ini");
  const QString copy = folder + QStringLiteral("/written.ini");
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    if (f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
        static_cast<qint64>(size)) {
      std::abort();
    }
  }
  StampAnew(file);
  const QMap<QString, QString> others = Others(file);
  Values read{};
  {
    perna::UserSettings s(file);
    QStringList said;
    s.say = [&said](const QString& line) { said << line; };
    read = ReadAll(s);
    const qsizetype firstPass = said.size();
    if (!(ReadAll(s) == read)) std::abort();
    if (said.size() != firstPass) std::abort();  // told once, not at every read
    for (const QString& line : said) {
      if (!line.startsWith(QStringLiteral("perna-sugoroku: ") + file + QStringLiteral(": "))) {
        std::abort();
      }
      if (line.contains(u'\n') || line.contains(u'\r')) std::abort();
    }
    if (said.removeDuplicates() != 0) std::abort();

    s.setSoundOn(read.sound);
    s.setFullScreen(read.fullScreen);
    s.setFastComputerTurns(read.fastTurns);
    s.setStrongComputer(read.strong);
    s.setMessageSpeed(read.speed);
    s.setVolume(read.volume);
    s.setWindowScale(read.scale);
    if (!s.sync()) std::abort();
    if (!(ReadAll(s) == read)) std::abort();
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) std::abort();
    StampAnew(copy);
  }
  {
    perna::UserSettings again(copy);
    again.say = [](const QString&) {};
    if (!(ReadAll(again) == read)) std::abort();
  }
  if (Others(copy) != others) std::abort();
  return 0;
}
