// SPDX-License-Identifier: GPL-3.0-or-later
// The choices a person makes that outlast one game, kept in the user's
// configuration folder (~/.config/perna-sugoroku/settings.ini).
//
// This is the one place for remembered options: add a typed getter and setter
// for each, over a stored switch or number (user_settings.cpp) that names its
// key, its default and its valid range. The file is often edited by hand, so
// it is read the way people write it: a switch may be true/false, on/off,
// yes/no or 1/0 in any case, with blanks around it; a whole number outside
// its range is taken as its nearest end. A missing value reads as the
// default, and so does one that means nothing (a switch that is none of those
// words, a number that is not a whole number). What is not taken as written
// is said once, on `say`.
// Games themselves still carry their own sound and message speed in the save
// record; these are what a new game in the window starts with.
#pragma once

#include <QSet>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <functional>

namespace perna {

struct StoredSwitch;
struct StoredNumber;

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

  // The language chosen in the settings box, "ja" or "en"; empty when never
  // chosen (the desktop's locale then decides). Any case is read.
  QString language() const;
  void setLanguage(const QString& code);

  // The scale of every window, 1..3; 0 (the default) when never chosen. A 0
  // in the file also means never chosen.
  int windowScale() const;
  void setWindowScale(int scale);

  // Where a value the file holds but that cannot be used as written is told,
  // one line naming the file, the key and the value, once per key and value
  // for this store (values are read often). Standard error unless replaced.
  std::function<void(const QString& line)> say;

  // Whether what is set can be kept: the file, or the folder it is to be made
  // in, can be written, and no write to it has failed in this run.
  bool writable() const;
  // At start-up: calls onUnwritable when the settings cannot be kept.
  // Returns writable().
  bool CheckWritable();
  // Writes what was set to the file now (it is also written on destruction).
  // False, after calling onUnwritable, when the file could not be written.
  bool sync();
  // Called with UnwritableNotice() the first time CheckWritable() or sync()
  // finds the settings cannot be kept, and never again for this store, so the
  // window says it once a run however often the settings are written.
  std::function<void(const QString& notice)> onUnwritable;
  // What the window says then, naming the file.
  QString UnwritableNotice() const;

  static QString DefaultFile();
  // The file's format for QSettings: ini, read by the game itself with every
  // value as text (user_settings.cpp). Lines that cannot be read are noted
  // under a key holding a line break, which no line of a file can make.
  static QSettings::Format FileFormat();

 private:
  // The value of `key`, after saying (once) if the file has lines that
  // cannot be read at all.
  QVariant Value(const QString& key) const;
  bool Read(const StoredSwitch& s) const;
  int Read(const StoredNumber& n) const;
  // Tells `line` on `say` unless `what` was told already.
  void SayOnce(const QString& what, const QString& line) const;
  void TellUnwritable();

  mutable QSettings settings_;
  mutable QSet<QString> said_;
  bool toldUnwritable_ = false;
};

}  // namespace perna
