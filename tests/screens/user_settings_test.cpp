// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/user_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace perna {
namespace {

// Remembered settings: the defaults without a file, kept across instances
// (the folder is made on demand), and a value set is read back at once.
TEST(UserSettingsStore, DefaultsAndRoundTrip) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/perna-sugoroku/settings.ini";
  {
    UserSettings fresh(file);
    EXPECT_TRUE(fresh.soundOn());
    EXPECT_EQ(fresh.messageSpeed(), 1);
    EXPECT_FALSE(fresh.fullScreen());
    EXPECT_EQ(fresh.volume(), 100);
    EXPECT_EQ(fresh.windowScale(), 0) << "never chosen";
    fresh.setWindowScale(2);
    fresh.setWindowScale(4);  // no such scale: ignored
    fresh.setVolume(0);
    fresh.setVolume(101);  // louder than recorded: ignored
    EXPECT_FALSE(fresh.strongComputer());
    fresh.setStrongComputer(true);
    fresh.setSoundOn(false);
    fresh.setFullScreen(true);
    fresh.setMessageSpeed(3);
    fresh.setMessageSpeed(7);  // not a speed: ignored
    EXPECT_FALSE(fresh.soundOn()) << "read back before it is written";
    EXPECT_EQ(fresh.messageSpeed(), 3);
  }
  {
    UserSettings again(file);
    EXPECT_FALSE(again.soundOn());
    EXPECT_EQ(again.messageSpeed(), 3);
    EXPECT_TRUE(again.fullScreen());
    EXPECT_EQ(again.volume(), 0);
    EXPECT_EQ(again.windowScale(), 2);
    EXPECT_TRUE(again.strongComputer());
  }
}

// Files written by earlier versions (Qt's own ini writer) read as they were
// written.
TEST(UserSettingsStore, EarlierFilesRead) {
  QTemporaryDir dir;
  const QString written = dir.path() + "/earlier.ini";
  {
    QSettings earlier(written, QSettings::IniFormat);
    earlier.setValue("game/sound", false);
    earlier.setValue("game/messageSpeed", 2);
    earlier.setValue("game/strongComputer", true);
    earlier.setValue("sound/volume", 35);
    earlier.setValue("window/fullScreen", true);
    earlier.setValue("window/fastComputerTurns", true);
    earlier.setValue("window/scale", 3);
  }
  // Read under another name: QSettings shares what it has read of a file
  // between its formats.
  const QString file = dir.path() + "/settings.ini";
  ASSERT_TRUE(QFile::copy(written, file));
  UserSettings s(file);
  QStringList said;
  s.say = [&](const QString& line) { said << line; };
  EXPECT_FALSE(s.soundOn());
  EXPECT_EQ(s.messageSpeed(), 2);
  EXPECT_TRUE(s.strongComputer());
  EXPECT_EQ(s.volume(), 35);
  EXPECT_TRUE(s.fullScreen());
  EXPECT_TRUE(s.fastComputerTurns());
  EXPECT_EQ(s.windowScale(), 3);
  EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
}

// A settings file written by hand, and a store over it that keeps what it
// says instead of printing it.
class HandWritten : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString file;
  QStringList said;

  std::unique_ptr<UserSettings> Open(const QByteArray& text) {
    // A new file every time: QSettings keeps a file it has read and trusts it
    // while its size and time are unchanged, so two values of one length
    // written within the same millisecond would read alike.
    file = dir.path() + QStringLiteral("/settings-%1.ini").arg(++files_);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    said.clear();
    auto store = std::make_unique<UserSettings>(file);
    store->say = [this](const QString& line) { said << line; };
    return store;
  }

 private:
  int files_ = 0;
};

struct SwitchCase {
  const char* written;        // as it stands after "key="
  std::optional<bool> reads;  // none: refused, each switch reads its default
  const char* shownAs = "";   // what a refusal shows of it
};

// Every switch in the file holds the same words; each reads as they mean, and
// words that mean neither on nor off read as that switch's own default (on
// for the sound, off for the others), with one line each naming the file, the
// key and the value, not repeated when read again.
TEST_F(HandWritten, SwitchesReadAsTheirWords) {
  const SwitchCase cases[] = {
      {"true", true},  // as the game writes them
      {"false", false},
      {"on", true},
      {"off", false},
      {"yes", true},
      {"no", false},
      {"1", true},
      {"0", false},
      {"TRUE", true},
      {"Off", false},
      {"  Yes  ", true},
      {"\" No \"", false},  // quoted, blanks kept by the file's reader
      {"maybe", std::nullopt, "maybe"},
      {"2", std::nullopt, "2"},
      {"-1", std::nullopt, "-1"},
      {"of", std::nullopt, "of"},
      {"yes please", std::nullopt, "yes please"},
      {"on, off", std::nullopt, "on, off"},
      {"", std::nullopt, ""},
      {"@Rect(1 2 3 4)", std::nullopt, "@Rect(1 2 3 4)"},  // text, not a rectangle
      {"on ; as I like it", true},
      {"\"on\" ; quoted", true},
      {"\"on;\"", std::nullopt, "on;"},
      {"\"o\\nn\"", std::nullopt, "o\\x0an"},  // a line break, shown escaped
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.written);
    const QByteArray v(c.written);
    const auto s = Open("[game]\nsound=" + v + "\nstrongComputer=" + v +
                        "\n[window]\nfullScreen=" + v + "\nfastComputerTurns=" + v + "\n");
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(s->soundOn(), c.reads.value_or(true));
      EXPECT_EQ(s->strongComputer(), c.reads.value_or(false));
      EXPECT_EQ(s->fullScreen(), c.reads.value_or(false));
      EXPECT_EQ(s->fastComputerTurns(), c.reads.value_or(false));
    }
    if (c.reads) {
      EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(said.size(), 4) << said.join('\n').toStdString();
    const QString shown = QString::fromUtf8(c.shownAs);
    const char* keys[] = {"[game] sound=", "[game] strongComputer=", "[window] fullScreen=",
                          "[window] fastComputerTurns="};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(said[i].contains(file)) << said[i].toStdString();
      EXPECT_TRUE(said[i].contains(keys[i] + shown + " is not on or off")) << said[i].toStdString();
      EXPECT_FALSE(said[i].contains('\n'));
    }
    EXPECT_TRUE(said[0].endsWith("using the default: on")) << said[0].toStdString();
    EXPECT_TRUE(said[1].endsWith("using the default: off")) << said[1].toStdString();
  }
}

struct NumberCase {
  const char* key;
  const char* written;
  int reads;
  const char* said;  // what the one line says of it; none: nothing said
};

int ReadNumber(const UserSettings& s, const QString& key) {
  if (key == "sound/volume") return s.volume();
  if (key == "game/messageSpeed") return s.messageSpeed();
  if (key == "window/scale") return s.windowScale();
  ADD_FAILURE() << key.toStdString();
  return -1;
}

// Numbers are taken as their nearest end when outside their range, and the
// default when not a whole number at all, with one line about either. The
// window scale's 0 is "never chosen", not a scale to clamp.
TEST_F(HandWritten, NumbersAreClampedOrRefused) {
  const NumberCase cases[] = {
      {"sound/volume", "-5", 0, "[sound] volume=-5 is outside 0 to 100; using 0"},
      {"sound/volume", "-1", 0, "[sound] volume=-1 is outside 0 to 100; using 0"},
      {"sound/volume", "1000", 100, "[sound] volume=1000 is outside 0 to 100; using 100"},
      {"sound/volume", "101", 100, "[sound] volume=101 is outside"},
      {"sound/volume", "99999999999999999999", 100, "volume=99999999999999999999 is outside"},
      {"sound/volume", "-99999999999999999999", 0, "is outside 0 to 100; using 0"},
      {"sound/volume", "0", 0, nullptr},
      {"sound/volume", "100", 100, nullptr},
      {"sound/volume", "\" 42 \"", 42, nullptr},
      {"sound/volume", "+7", 7, nullptr},
      {"sound/volume", "007", 7, nullptr},
      {"sound/volume", "loud", 100,
       "[sound] volume=loud is not a whole number from 0 to 100; using the default: 100"},
      {"sound/volume", "4.5", 100, "volume=4.5 is not a whole number"},
      {"sound/volume", "5 %", 100, "volume=5 % is not a whole number"},
      {"sound/volume", "- 5", 100, "volume=- 5 is not a whole number"},
      {"sound/volume", "", 100, "volume= is not a whole number"},
      {"sound/volume", "%1", 100, "[sound] volume=%1 is not a whole number from 0 to 100"},
      {"sound/volume", "5, 6", 100, "volume=5, 6 is not a whole number"},
      {"sound/volume", "50 ; a little quieter", 50, nullptr},
      {"sound/volume", "\\x0035\\x0030", 50, nullptr},  // "50", escaped
      {"game/messageSpeed", "0", 1, "[game] messageSpeed=0 is outside 1 to 3; using 1"},
      {"game/messageSpeed", "9", 3, "[game] messageSpeed=9 is outside 1 to 3; using 3"},
      {"game/messageSpeed", "2", 2, nullptr},
      {"game/messageSpeed", "fast", 1, "messageSpeed=fast is not a whole number from 1 to 3"},
      {"game/messageSpeed", "", 1, "messageSpeed= is not a whole number"},
      {"window/scale", "0", 0, nullptr},
      {"window/scale", "-2", 1, "[window] scale=-2 is outside 1 to 3; using 1"},
      {"window/scale", "7", 3, "[window] scale=7 is outside 1 to 3; using 3"},
      {"window/scale", "3", 3, nullptr},
      // Qt's own ini reader would reserve gigabytes for this list.
      {"window/scale", "@Variant(\\0\\0\\0\\t1\\0\\0\\0\\x2)", 0, "[window] scale=@Variant("},
      {"window/scale", "big", 0,
       "[window] scale=big is not a whole number from 1 to 3; using the default: none chosen"},
  };
  for (const NumberCase& c : cases) {
    const QString key = QString::fromLatin1(c.key);
    SCOPED_TRACE(std::string(c.key) + "=" + c.written);
    const auto s = Open("[" + key.section('/', 0, 0).toLatin1() + "]\n" +
                        key.section('/', 1).toLatin1() + "=" + c.written + "\n");
    EXPECT_EQ(ReadNumber(*s, key), c.reads);
    EXPECT_EQ(ReadNumber(*s, key), c.reads);
    if (!c.said) {
      EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].startsWith("perna-sugoroku: " + file + ": ")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.said))) << said[0].toStdString();
  }
}

// The language as people write it: ja or en in any case; anything else is
// said once and leaves the choice to the desktop's locale (empty).
TEST_F(HandWritten, LanguageIsJaOrEn) {
  const struct {
    const char* written;
    const char* reads;
    const char* said;
  } cases[] = {
      {"ja", "ja", nullptr},         {"en", "en", nullptr},
      {"EN", "en", nullptr},         {" Ja ", "ja", nullptr},
      {"", "", "language= is not ja or en"},
      {"fr", "", "[window] language=fr is not ja or en; using the desktop's language"},
      {"english", "", "language=english is not ja or en"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const auto s = Open(QByteArray("[window]\nlanguage=") + c.written + "\n");
    EXPECT_EQ(s->language(), QString::fromLatin1(c.reads));
    EXPECT_EQ(s->language(), QString::fromLatin1(c.reads));
    if (!c.said) {
      EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
      continue;
    }
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromUtf8(c.said))) << said[0].toStdString();
  }
  const auto fresh = Open("");
  EXPECT_EQ(fresh->language(), QString()) << "never chosen";
  fresh->setLanguage(QStringLiteral("de"));  // not a language of the game: ignored
  EXPECT_EQ(fresh->language(), QString());
  fresh->setLanguage(QStringLiteral("en"));
  EXPECT_EQ(fresh->language(), QStringLiteral("en"));
}

// Lines that cannot be read are said once, by number; the values around
// them still count.
TEST_F(HandWritten, UnreadableLinesAreSaidAndTheRestRead) {
  const auto s = Open(
      "[game]\n"
      "sound=off\n"
      "this line has no value\n"
      "[sound]\n"
      "volume=\"30\n"  // a quote left open
      "volume=30 ; the second try\n"
      "=5\n");
  EXPECT_FALSE(s->soundOn());
  EXPECT_EQ(s->volume(), 30);
  EXPECT_EQ(s->messageSpeed(), 1);
  ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
  EXPECT_TRUE(said[0].contains(file));
  EXPECT_TRUE(said[0].endsWith("line 3 and 2 more cannot be read; they are left out"))
      << said[0].toStdString();
}

// The game writes the whole file again when a setting changes: what it does
// not know, odd sections and values with blanks, quotes, ';' or control
// characters in them, reads back as it was.
TEST_F(HandWritten, WritingKeepsWhatTheGameDoesNotKnow) {
  const auto s = Open(
      "; a note\n"
      "loose=1\n"
      "[game]\n"
      "sound = Off \n"
      "note=\"  two; words \\\"quoted\\\"\\n\"\n"
      "[window]\n"
      "scale=big\n"
      "[odd/section]\n"
      "a\\b=\\x0001x\n"
      "[#hash]\n"
      "k=\\\\\n");
  s->setVolume(30);
  ASSERT_TRUE(s->sync());
  const QString written = dir.path() + "/written.ini";
  ASSERT_TRUE(QFile::copy(file, written));
  QSettings back(written, UserSettings::FileFormat());
  EXPECT_EQ(back.value("loose").toString(), "1");
  EXPECT_EQ(back.value("game/sound").toString(), "Off");
  EXPECT_EQ(back.value("game/note").toString(), "  two; words \"quoted\"\n");
  EXPECT_EQ(back.value("window/scale").toString(), "big");
  EXPECT_EQ(back.value("odd/section/a\\b").toString(), QString(QChar(1)) + "x");
  EXPECT_EQ(back.value("#hash/k").toString(), "\\");
  EXPECT_EQ(back.value("sound/volume").toString(), "30");
  UserSettings reread(written);
  EXPECT_FALSE(reread.soundOn());
  EXPECT_EQ(reread.volume(), 30);
}

// Settings that cannot be kept are found at start-up and told once, with the
// file named, however often the game writes them afterwards.
TEST(UserSettingsStore, UnwritableFileIsToldOnce) {
  struct Case {
    const char* what;
    const char* path;  // under the test's folder
    const char* make;  // made first: a regular file, or a folder with "/" at the end
  };
  const Case cases[] = {
      {"its folder is a regular file", "/plain/settings.ini", "/plain"},
      {"a folder stands where the file goes", "/settings.ini", "/settings.ini/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString made = dir.path() + c.make;
    if (made.endsWith('/')) {
      ASSERT_TRUE(QDir().mkpath(made));
    } else {
      QFile f(made);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString file = dir.path() + c.path;
    UserSettings s(file);
    QStringList notices;
    s.onUnwritable = [&](const QString& notice) { notices << notice; };
    EXPECT_FALSE(s.writable());
    EXPECT_TRUE(notices.isEmpty()) << "nothing is told before it is asked";
    EXPECT_FALSE(s.CheckWritable());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("設定を保存できません")));
    EXPECT_TRUE(notices[0].contains(file));
    EXPECT_TRUE(notices[0].contains(QStringLiteral("次回は覚えていません")));
    // The game plays on with what was chosen in this run.
    s.setVolume(30);
    EXPECT_EQ(s.volume(), 30);
    EXPECT_FALSE(s.sync());
    s.setSoundOn(false);
    EXPECT_FALSE(s.sync());
    EXPECT_FALSE(s.CheckWritable());
    EXPECT_EQ(notices.size(), 1);
  }
}

// A file that could be written at start-up but then cannot: the first failed
// write is told, once, and the store stays unwritable for the run even when
// the cause goes away (what that write held was not kept).
TEST(UserSettingsStore, WriteThatFailsLaterIsToldOnce) {
  struct Case {
    const char* what;
    std::function<void(const QString& folder)> fail;
    std::function<void()> mend;
    bool oldFileStays;  // the file as last written is still there
  };
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  sighandler_t oldHandler = SIG_DFL;
  const Case cases[] = {
      {"a file takes the folder's place",
       [](const QString& folder) {
         ASSERT_TRUE(QDir(folder).removeRecursively());
         QFile inTheWay(folder);
         ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
       },
       [] {}, false},
      {"the disk is full (no file may grow past 10 bytes)",
       [&](const QString&) {
         oldHandler = signal(SIGXFSZ, SIG_IGN);
         rlimit tiny = saved;
         tiny.rlim_cur = 10;
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &saved);
         signal(SIGXFSZ, oldHandler);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/perna-sugoroku";
    const QString file = folder + "/settings.ini";
    UserSettings s(file);
    QStringList notices;
    s.onUnwritable = [&](const QString& notice) { notices << notice; };
    EXPECT_TRUE(s.CheckWritable());
    s.setVolume(30);
    EXPECT_TRUE(s.sync());
    {
      QFile written(file);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      EXPECT_TRUE(written.readAll().contains("volume=30"));
    }
    EXPECT_TRUE(notices.isEmpty());

    c.fail(folder);
    s.setVolume(40);
    s.setStrongComputer(true);
    const bool kept = s.sync();
    c.mend();
    EXPECT_FALSE(kept);
    if (c.oldFileStays) {
      QFile old(file);
      ASSERT_TRUE(old.open(QIODevice::ReadOnly));
      const QByteArray text = old.readAll();
      EXPECT_TRUE(text.contains("volume=30")) << text.toStdString();
      EXPECT_FALSE(text.contains("strongComputer")) << text.toStdString();
    }
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(file));
    EXPECT_FALSE(s.writable());
    s.setVolume(50);
    s.sync();
    EXPECT_FALSE(s.CheckWritable());
    EXPECT_EQ(notices.size(), 1);
  }
}

}  // namespace
}  // namespace perna
