// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/user_settings.h"

#include <QIODevice>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "view/tr.h"

namespace perna {

// A remembered switch: its key in the file and what it reads as when absent.
struct StoredSwitch {
  QString key;
  bool byDefault;
};

// A remembered whole number: a value outside lo..hi is never written, and
// one outside it in the file reads as the nearest end. `zeroIsUnset`: 0 in
// the file means the same as no value (the default).
struct StoredNumber {
  QString key;
  int byDefault;
  int lo;
  int hi;
  bool zeroIsUnset = false;
};

namespace {

const StoredSwitch kSound{QStringLiteral("game/sound"), true};
const StoredNumber kSpeed{QStringLiteral("game/messageSpeed"), 1, 1, 3};
const StoredSwitch kFullScreen{QStringLiteral("window/fullScreen"), false};
const StoredSwitch kFastTurns{QStringLiteral("window/fastComputerTurns"), false};
const StoredNumber kVolume{QStringLiteral("sound/volume"), 100, 0, 100};
const StoredNumber kWindowScale{QStringLiteral("window/scale"), 0, 1, 3, true};
const StoredSwitch kStrongComputer{QStringLiteral("game/strongComputer"), false};
const QString kLanguage = QStringLiteral("window/language");

// ---------------------------------------------------------------- the file
//
// "[section]" lines, then "key=value" lines under them, as Qt's own ini files
// have them, so files written before read the same. The game reads it itself
// rather than with Qt's ini reader: that one decodes "@Variant(...)" values
// with QDataStream, and one written by hand can make it reserve gigabytes.
// Here every value is text, which the getters judge. Blank lines and lines
// starting with ';' or '#' are skipped, and so is a ';' comment after an
// unquoted value. A value may be quoted ("  like this ") to keep blanks
// around it or a ';'; \\ \" \n \r \t and \xHHHH escapes hold the rest. Any
// other line is left out, and noted under kUnreadable.

// A key no line can make (it holds a line break): the first line that could
// not be read, and how many could not.
const QString kUnreadable = QStringLiteral("\nunreadable");

int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// The text of a value as it stands after '=' (trimmed); none for a quote left
// open or something other than a comment after the closing quote.
std::optional<QString> ValueText(QStringView v) {
  const bool quoted = v.startsWith(u'"');
  QString out;
  qsizetype i = quoted ? 1 : 0;
  for (; i < v.size(); ++i) {
    QChar c = v[i];
    if (quoted && c == u'"') break;
    if (!quoted && c == u';') break;
    if (c != u'\\' || i + 1 == v.size()) {
      out += c;
      continue;
    }
    c = v[++i];
    if (c == u'n') {
      out += u'\n';
    } else if (c == u'r') {
      out += u'\r';
    } else if (c == u't') {
      out += u'\t';
    } else if (c == u'x' && i + 1 < v.size() && HexValue(v[i + 1]) >= 0) {
      char16_t code = 0;
      for (int digits = 0; digits < 4 && i + 1 < v.size() && HexValue(v[i + 1]) >= 0; ++digits) {
        code = static_cast<char16_t>(code * 16 + HexValue(v[++i]));
      }
      out += QChar(code);
    } else {
      out += c;  // \\, \" and any other: the character itself
    }
  }
  if (!quoted) return out.trimmed();
  if (i >= v.size()) return std::nullopt;
  const QStringView after = v.mid(i + 1).trimmed();
  if (!after.isEmpty() && !after.startsWith(u';')) return std::nullopt;
  return out;
}

// A key or section as QSettings looks it up: its parts between slashes
// trimmed, no empty ones.
QString Normalized(QStringView path) {
  QStringList parts;
  for (const QStringView part : path.split(u'/')) {
    if (const QStringView t = part.trimmed(); !t.isEmpty()) parts << t.toString();
  }
  return parts.join(u'/');
}

// What ReadFile() takes as a key or a section: no line break, no '=' in a
// key, no blanks around it, and not read as a comment or a section line (nor
// as the byte order mark, were it written first).
bool FitsAsKey(QStringView key) {
  return !key.isEmpty() && key == key.trimmed() && !key.contains(u'=') && !key.contains(u'\n') &&
         !key.contains(u'\r') && !key.startsWith(u'[') && !key.startsWith(u';') &&
         !key.startsWith(u'#') && !key.startsWith(QChar(0xfeff));
}
bool FitsAsSection(QStringView section) {
  return !section.isEmpty() && section == section.trimmed() && !section.contains(u'\n') &&
         !section.contains(u'\r');
}

bool ReadFile(QIODevice& device, QSettings::SettingsMap& map) {
  QString text = QString::fromUtf8(device.readAll());
  if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
  QString section;
  int line = 0;
  int unreadable = 0;
  int firstUnreadable = 0;
  for (const QStringView raw : QStringView(text).split(u'\n')) {
    ++line;
    // A lone '\r' ends a line too.
    for (const QStringView part : raw.split(u'\r')) {
      const QStringView t = part.trimmed();
      if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) continue;
      if (t.startsWith(u'[') && t.endsWith(u']') && t.size() >= 2) {
        section = Normalized(t.mid(1, t.size() - 2));
        continue;
      }
      const qsizetype equals = t.indexOf(u'=');
      const QString name = equals > 0 ? Normalized(t.left(equals)) : QString();
      const auto value = FitsAsKey(name) ? ValueText(t.mid(equals + 1).trimmed()) : std::nullopt;
      if (!value) {
        if (unreadable++ == 0) firstUnreadable = line;
        continue;
      }
      map.insert(section.isEmpty() ? name : section + u'/' + name, *value);
    }
  }
  if (unreadable > 0) map.insert(kUnreadable, QVariantList{firstUnreadable, unreadable});
  // Whatever could not be read is left out, not the whole file: QSettings
  // would drop every value on false.
  return true;
}

// A value as ValueText() reads it back.
QString Escaped(const QString& text) {
  const bool quote = text.isEmpty() || text != text.trimmed() || text.contains(u';');
  QString out = quote ? QStringLiteral("\"") : QString();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const char16_t u = c.unicode();
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
    } else if (u == u'\\' || u == u'"') {
      out += u'\\';
      out += c;
    } else if (u == u'\n') {
      out += QStringLiteral("\\n");
    } else if (u == u'\r') {
      out += QStringLiteral("\\r");
    } else if (u == u'\t') {
      out += QStringLiteral("\\t");
    } else if (u < 0x20 || u == 0x7f || c.isSurrogate()) {
      out += QStringLiteral("\\x%1").arg(static_cast<int>(u), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  if (quote) out += u'"';
  return out;
}

bool WriteFile(QIODevice& device, const QSettings::SettingsMap& map) {
  // Each key under the first section it can be read back from; keys that
  // stand alone come first, before any section line.
  QMap<QString, QStringList> sections;
  for (auto it = map.begin(); it != map.end(); ++it) {
    const QString& key = it.key();
    if (key.contains(u'\n')) continue;  // kUnreadable
    const QString line = u'=' + Escaped(it.value().toString());
    bool placed = false;
    for (qsizetype slash = key.indexOf(u'/'); slash > 0 && !placed;
         slash = key.indexOf(u'/', slash + 1)) {
      const QStringView name = QStringView(key).mid(slash + 1);
      if (FitsAsSection(QStringView(key).left(slash)) && FitsAsKey(name)) {
        sections[key.left(slash)] << name.toString() + line;
        placed = true;
      }
    }
    if (!placed && FitsAsKey(key)) sections[QString()] << key + line;
  }
  QByteArray out;
  for (auto it = sections.begin(); it != sections.end(); ++it) {
    if (!it.key().isEmpty()) {
      if (!out.isEmpty()) out += '\n';
      out += '[' + it.key().toUtf8() + "]\n";
    }
    for (const QString& line : it.value()) out += line.toUtf8() + '\n';
  }
  return device.write(out) == out.size();
}

// ---------------------------------------------------------------- values

// The words of a value: text for what is in the file, a bool or an int for
// what was set in this run.
std::optional<QString> TextOf(const QVariant& v) {
  switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toString();
    default:
      return std::nullopt;
  }
}

std::optional<bool> ParseSwitch(const QString& text) {
  const QString word = text.trimmed().toLower();
  for (const char* on : {"true", "1", "on", "yes"}) {
    if (word == QLatin1String(on)) return true;
  }
  for (const char* off : {"false", "0", "off", "no"}) {
    if (word == QLatin1String(off)) return false;
  }
  return std::nullopt;
}

// A whole number: blanks around it, an optional sign, digits. Far beyond any
// range it saturates, as it is clamped anyway.
std::optional<long long> ParseWhole(const QString& text) {
  constexpr long long kFar = 1'000'000'000'000;
  QStringView t = QStringView(text).trimmed();
  bool negative = false;
  if (!t.isEmpty() && (t.front() == u'+' || t.front() == u'-')) {
    negative = t.front() == u'-';
    t = t.mid(1);
  }
  if (t.isEmpty()) return std::nullopt;
  long long n = 0;
  for (const QChar c : t) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = std::min(n * 10 + (c.unicode() - u'0'), kFar);
  }
  return negative ? -n : n;
}

// A value as it can be shown on one line: control characters escaped, a long
// one cut short.
QString Shown(const QVariant& v) {
  const QString text = TextOf(v).value_or(QString::fromLatin1(v.metaType().name()));
  constexpr int kLongest = 40;
  QString shown;
  for (const QChar c : text) {
    if (shown.size() >= kLongest) {
      shown += QStringLiteral("...");
      break;
    }
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
      shown += QStringLiteral("\\x%1").arg(static_cast<int>(c.unicode()), 2, 16, QLatin1Char('0'));
    } else {
      shown += c;
    }
  }
  return shown;
}

// "[section] name" as the key stands in the file.
QString KeyInFile(const QString& key) {
  const qsizetype slash = key.indexOf(u'/');
  if (slash < 0) return key;
  return QStringLiteral("[%1] %2").arg(key.left(slash), key.mid(slash + 1));
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

void Write(QSettings& settings, const StoredSwitch& s, bool on) { settings.setValue(s.key, on); }

void Write(QSettings& settings, const StoredNumber& n, int value) {
  if (value >= n.lo && value <= n.hi) settings.setValue(n.key, value);
}

}  // namespace

QString UserSettings::DefaultFile() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/settings.ini");
}

QSettings::Format UserSettings::FileFormat() {
  static const QSettings::Format format =
      QSettings::registerFormat(QStringLiteral("ini"), ReadFile, WriteFile);
  return format;
}

UserSettings::UserSettings() : UserSettings(DefaultFile()) {}

UserSettings::UserSettings(const QString& file)
    : say([](const QString& line) { std::fprintf(stderr, "%s\n", line.toUtf8().constData()); }),
      settings_(file, FileFormat()) {}

void UserSettings::SayOnce(const QString& what, const QString& line) const {
  if (said_.contains(what)) return;
  said_.insert(what);
  if (say) say(QStringLiteral("perna-sugoroku: %1: %2").arg(settings_.fileName(), line));
}

QVariant UserSettings::Value(const QString& key) const {
  if (const QVariantList unreadable = settings_.value(kUnreadable).toList();
      unreadable.size() == 2) {
    const int first = unreadable[0].toInt();
    const int more = unreadable[1].toInt() - 1;
    SayOnce(kUnreadable,
            more == 0 ? QStringLiteral("line %1 cannot be read; it is left out").arg(first)
                      : QStringLiteral("line %1 and %2 more cannot be read; they are left out")
                            .arg(first)
                            .arg(more));
  }
  return settings_.value(key);
}

bool UserSettings::Read(const StoredSwitch& s) const {
  const QVariant v = Value(s.key);
  if (!v.isValid()) return s.byDefault;
  const auto text = TextOf(v);
  const auto on = text ? ParseSwitch(*text) : std::nullopt;
  if (on) return *on;
  const QString shown = Shown(v);
  SayOnce(s.key + u'=' + shown,
          QStringLiteral(
              "%1=%2 is not on or off (true/false, on/off, yes/no, 1/0); using the default: %3")
              .arg(KeyInFile(s.key), shown, QLatin1String(OnOff(s.byDefault))));
  return s.byDefault;
}

int UserSettings::Read(const StoredNumber& n) const {
  const QVariant v = Value(n.key);
  if (!v.isValid()) return n.byDefault;
  const auto text = TextOf(v);
  const auto whole = text ? ParseWhole(*text) : std::nullopt;
  const QString shown = Shown(v);
  const QString usingDefault =
      n.zeroIsUnset ? QStringLiteral("none chosen") : QString::number(n.byDefault);
  if (!whole) {
    // One arg() call: a value may itself hold "%1".
    SayOnce(n.key + u'=' + shown,
            QStringLiteral("%1=%2 is not a whole number from %3 to %4; using the default: %5")
                .arg(KeyInFile(n.key), shown, QString::number(n.lo), QString::number(n.hi),
                     usingDefault));
    return n.byDefault;
  }
  if (n.zeroIsUnset && *whole == 0) return n.byDefault;
  const int value = static_cast<int>(std::clamp<long long>(*whole, n.lo, n.hi));
  if (value != *whole) {
    SayOnce(n.key + u'=' + shown, QStringLiteral("%1=%2 is outside %3 to %4; using %5")
                                      .arg(KeyInFile(n.key), shown, QString::number(n.lo),
                                           QString::number(n.hi), QString::number(value)));
  }
  return value;
}

bool UserSettings::writable() const {
  // QSettings keeps the first error it met, so a failed write stays failed.
  return settings_.status() != QSettings::AccessError && settings_.isWritable();
}

bool UserSettings::CheckWritable() {
  if (writable()) return true;
  TellUnwritable();
  return false;
}

bool UserSettings::sync() {
  settings_.sync();
  if (settings_.status() != QSettings::AccessError) return true;
  TellUnwritable();
  return false;
}

void UserSettings::TellUnwritable() {
  if (toldUnwritable_ || !onUnwritable) return;
  toldUnwritable_ = true;
  onUnwritable(UnwritableNotice());
}

QString UserSettings::UnwritableNotice() const {
  return Shown(
      F("設定を保存できません…\n%s\nに書き込めないため、"
        "音・音量・メッセージスピード・画面の大きさなどの設定は、次回は覚えていません。",
        Text(settings_.fileName().toStdString())));
}

bool UserSettings::soundOn() const { return Read(kSound); }
void UserSettings::setSoundOn(bool on) { Write(settings_, kSound, on); }

int UserSettings::messageSpeed() const { return Read(kSpeed); }
void UserSettings::setMessageSpeed(int speed) { Write(settings_, kSpeed, speed); }

bool UserSettings::fullScreen() const { return Read(kFullScreen); }
void UserSettings::setFullScreen(bool on) { Write(settings_, kFullScreen, on); }

bool UserSettings::fastComputerTurns() const { return Read(kFastTurns); }
void UserSettings::setFastComputerTurns(bool on) { Write(settings_, kFastTurns, on); }

int UserSettings::volume() const { return Read(kVolume); }
void UserSettings::setVolume(int percent) { Write(settings_, kVolume, percent); }

bool UserSettings::strongComputer() const { return Read(kStrongComputer); }
void UserSettings::setStrongComputer(bool on) { Write(settings_, kStrongComputer, on); }

QString UserSettings::language() const {
  const QVariant v = Value(kLanguage);
  if (!v.isValid()) return {};
  const auto text = TextOf(v);
  const QString code = text ? text->trimmed().toLower() : QString();
  if (code == QLatin1String("ja") || code == QLatin1String("en")) return code;
  const QString shown = Shown(v);
  SayOnce(kLanguage + u'=' + shown,
          QStringLiteral("%1=%2 is not ja or en; using the desktop's language")
              .arg(KeyInFile(kLanguage), shown));
  return {};
}

void UserSettings::setLanguage(const QString& code) {
  if (code == QLatin1String("ja") || code == QLatin1String("en")) settings_.setValue(kLanguage, code);
}

int UserSettings::windowScale() const { return Read(kWindowScale); }
void UserSettings::setWindowScale(int scale) { Write(settings_, kWindowScale, scale); }

}  // namespace perna
