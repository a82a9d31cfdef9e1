// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/user_settings.h"

#include <QStandardPaths>

namespace perna {

namespace {
const QString kSound = QStringLiteral("game/sound");
const QString kSpeed = QStringLiteral("game/messageSpeed");
const QString kFullScreen = QStringLiteral("window/fullScreen");
const QString kFastTurns = QStringLiteral("window/fastComputerTurns");
const QString kVolume = QStringLiteral("sound/volume");
const QString kWindowScale = QStringLiteral("window/scale");
const QString kStrongComputer = QStringLiteral("game/strongComputer");
}  // namespace

QString UserSettings::DefaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/settings.ini");
}

UserSettings::UserSettings() : UserSettings(DefaultFile()) {}

UserSettings::UserSettings(const QString& file) : settings_(file, QSettings::IniFormat) {}

bool UserSettings::soundOn() const { return settings_.value(kSound, true).toBool(); }

void UserSettings::setSoundOn(bool on) { settings_.setValue(kSound, on); }

int UserSettings::messageSpeed() const {
  bool ok = false;
  const int speed = settings_.value(kSpeed, 1).toInt(&ok);
  return ok && speed >= 1 && speed <= 3 ? speed : 1;
}

void UserSettings::setMessageSpeed(int speed) {
  if (speed >= 1 && speed <= 3) settings_.setValue(kSpeed, speed);
}

bool UserSettings::fullScreen() const { return settings_.value(kFullScreen, false).toBool(); }

void UserSettings::setFullScreen(bool on) { settings_.setValue(kFullScreen, on); }
bool UserSettings::fastComputerTurns() const { return settings_.value(kFastTurns, false).toBool(); }

void UserSettings::setFastComputerTurns(bool on) { settings_.setValue(kFastTurns, on); }

int UserSettings::volume() const {
  bool ok = false;
  const int percent = settings_.value(kVolume, 100).toInt(&ok);
  return ok && percent >= 0 && percent <= 100 ? percent : 100;
}

void UserSettings::setVolume(int percent) {
  if (percent >= 0 && percent <= 100) settings_.setValue(kVolume, percent);
}
bool UserSettings::strongComputer() const {
  return settings_.value(kStrongComputer, false).toBool();
}

void UserSettings::setStrongComputer(bool on) { settings_.setValue(kStrongComputer, on); }

int UserSettings::windowScale() const {
  bool ok = false;
  const int scale = settings_.value(kWindowScale, 0).toInt(&ok);
  return ok && scale >= 1 && scale <= 3 ? scale : 0;
}

void UserSettings::setWindowScale(int scale) {
  if (scale >= 1 && scale <= 3) settings_.setValue(kWindowScale, scale);
}

}  // namespace perna
