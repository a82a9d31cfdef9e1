// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/user_settings.h"

#include <QStandardPaths>

namespace perna {

namespace {

// A remembered switch: its key in the file and what it reads as when absent.
struct StoredSwitch {
  QString key;
  bool byDefault;
};

// A remembered whole number: a value outside lo..hi is never written, and
// one missing, unreadable or outside it reads as the default.
struct StoredNumber {
  QString key;
  int byDefault;
  int lo;
  int hi;
};

const StoredSwitch kSound{QStringLiteral("game/sound"), true};
const StoredNumber kSpeed{QStringLiteral("game/messageSpeed"), 1, 1, 3};
const StoredSwitch kFullScreen{QStringLiteral("window/fullScreen"), false};
const StoredSwitch kFastTurns{QStringLiteral("window/fastComputerTurns"), false};
const StoredNumber kVolume{QStringLiteral("sound/volume"), 100, 0, 100};
const StoredNumber kWindowScale{QStringLiteral("window/scale"), 0, 1, 3};
const StoredSwitch kStrongComputer{QStringLiteral("game/strongComputer"), false};

bool Read(const QSettings& settings, const StoredSwitch& s) {
  return settings.value(s.key, s.byDefault).toBool();
}

void Write(QSettings& settings, const StoredSwitch& s, bool on) { settings.setValue(s.key, on); }

int Read(const QSettings& settings, const StoredNumber& n) {
  bool ok = false;
  const int value = settings.value(n.key, n.byDefault).toInt(&ok);
  return ok && value >= n.lo && value <= n.hi ? value : n.byDefault;
}

void Write(QSettings& settings, const StoredNumber& n, int value) {
  if (value >= n.lo && value <= n.hi) settings.setValue(n.key, value);
}

}  // namespace

QString UserSettings::DefaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/settings.ini");
}

UserSettings::UserSettings() : UserSettings(DefaultFile()) {}

UserSettings::UserSettings(const QString& file) : settings_(file, QSettings::IniFormat) {}

bool UserSettings::soundOn() const { return Read(settings_, kSound); }
void UserSettings::setSoundOn(bool on) { Write(settings_, kSound, on); }

int UserSettings::messageSpeed() const { return Read(settings_, kSpeed); }
void UserSettings::setMessageSpeed(int speed) { Write(settings_, kSpeed, speed); }

bool UserSettings::fullScreen() const { return Read(settings_, kFullScreen); }
void UserSettings::setFullScreen(bool on) { Write(settings_, kFullScreen, on); }

bool UserSettings::fastComputerTurns() const { return Read(settings_, kFastTurns); }
void UserSettings::setFastComputerTurns(bool on) { Write(settings_, kFastTurns, on); }

int UserSettings::volume() const { return Read(settings_, kVolume); }
void UserSettings::setVolume(int percent) { Write(settings_, kVolume, percent); }

bool UserSettings::strongComputer() const { return Read(settings_, kStrongComputer); }
void UserSettings::setStrongComputer(bool on) { Write(settings_, kStrongComputer, on); }

int UserSettings::windowScale() const { return Read(settings_, kWindowScale); }
void UserSettings::setWindowScale(int scale) { Write(settings_, kWindowScale, scale); }

}  // namespace perna
