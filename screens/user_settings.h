// SPDX-License-Identifier: GPL-3.0-or-later
// The choices a person makes that outlast one game, kept in the user's
// configuration folder (~/.config/perna-sugoroku/settings.ini).
//
// This is the one place for remembered options: add a typed getter and setter
// for each, over a stored switch or number (user_settings.cpp) that names its
// key, its default and its valid range. A value missing from the
// file, or one that is out of range, reads as the default. Games themselves
// still carry their own sound and message speed in the save record; these are
// what a new game in the window starts with.
#pragma once

#include <QSettings>
#include <QString>

namespace perna {

class UserSettings {
 public:
  // The file in the user's configuration folder.
  UserSettings();
  // A given file, for tests.
  explicit UserSettings(const QString& file);

  QString fileName() const { return settings_.fileName(); }

  // Effect sounds on (the game's soundOn 1) or off (0). Default on.
  bool soundOn() const;
  void setSoundOn(bool on);

  // The message bar's speed as the game codes it: 1 normal, 2 slow, 3 fast.
  // Default 1.
  int messageSpeed() const;
  void setMessageSpeed(int speed);

  // The game's window fills the screen (F11, or the settings box). Default off.
  bool fullScreen() const;
  void setFullScreen(bool on);
  // Fast computer turns (the settings box's check box). Default off.
  bool fastComputerTurns() const;
  void setFastComputerTurns(bool on);

  // The effect sounds' volume in percent, 0 silent .. 100 as recorded.
  // Default 100.
  int volume() const;
  void setVolume(int percent);
  // The computer plays as the stronger computer (つよい) rather than with the
  // game's own tactics (ふつう), from the next game on. Default off.
  bool strongComputer() const;
  void setStrongComputer(bool on);

  // The scale of every window, 1..3; 0 (the default) when never chosen.
  int windowScale() const;
  void setWindowScale(int scale);

  // Writes what was set to the file now (it is also written on destruction).
  void sync() { settings_.sync(); }

  static QString DefaultFile();

 private:
  mutable QSettings settings_;
};

}  // namespace perna
