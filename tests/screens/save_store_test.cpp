// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/save_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "screens/paths.h"

namespace perna {
namespace {

// Checks that a saved game reaches the disk and comes back byte for byte, that a save which fails
// or is killed leaves no damaged slot, and that the save folder can fall back to a per-user one.
// The store tests build games with Sample, where just the turn number varies, and save them
// through a SaveStore over a temporary folder. Raw files are read with FileBytes and compared
// whole, so a difference in any stored field shows.
SavedGame Sample(int turn) {
  SavedGame g;
  g.turnNumber = static_cast<int16_t>(turn);
  g.mapScale = 2;
  g.messageSpeed = 1;
  g.soundOn = 1;
  g.players[0].character = 0;
  g.players[1].character = 1;
  g.players[0].hp = g.players[0].maxHp = 150;
  g.players[1].hp = g.players[1].maxHp = 200;
  g.players[1].controller = 1;
  g.characterBPlayer = 1;
  g.board.fill(CellEmpty);
  g.board[0] = CellStart;
  g.board[79] = CellGoal;
  return g;
}

// A file that cannot be opened gives an empty array, so two missing files would compare equal; the
// round trip asserts the size first.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

TEST(SaveStore, RoundTripAndRepeatedSavesAreByteIdentical) {
  QTemporaryDir dir;
  SaveStore store(dir.path() + "/");
  EXPECT_FALSE(store.AnyExists());
  QString err;
  ASSERT_TRUE(store.Save(0, Sample(5), &err)) << err.toStdString();
  const QByteArray first = FileBytes(store.PathOf(0));
  ASSERT_EQ(first.size(), 298);
  ASSERT_TRUE(store.Save(0, Sample(5), &err));
  EXPECT_EQ(FileBytes(store.PathOf(0)), first);
  const SaveStore::Read r = store.Load(0);
  ASSERT_TRUE(r.game.has_value()) << r.error.toStdString();
  ASSERT_TRUE(store.Save(1, *r.game, &err));
  EXPECT_EQ(FileBytes(store.PathOf(1)), first) << "loading then saving gives the same file";
  EXPECT_TRUE(store.AnyExists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary files left";
}

TEST(SaveStore, FailedWriteReportsAndKeepsNothingHalfWritten) {
  QTemporaryDir dir;
  // A slot path whose folder is a plain file cannot be written.
  QFile blocker(dir.path() + "/notadir");
  // Opening for writing creates the plain file that then stands where the store expects a folder.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SaveStore store(dir.path() + "/notadir/");
  QString err;
  EXPECT_FALSE(store.Save(0, Sample(3), &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(store.Exists(0));
}

// A saving process killed at random moments leaves the slot holding either
// the old game or the new one, never a mix or a short file.
TEST(SaveStore, KilledWhileSavingLeavesOldOrNew) {
  QTemporaryDir dir;
  SaveStore store(dir.path() + "/");
  QString err;
  ASSERT_TRUE(store.Save(0, Sample(1), &err));
  const QByteArray oldBytes = FileBytes(store.PathOf(0));
  const SaveRecord newRec = EncodeSaveRecord(Sample(2));
  const QByteArray newBytes(reinterpret_cast<const char*>(newRec.data()), 298);
  std::mt19937 gen(12345);
  int sawNew = 0;
  for (int round = 0; round < 60; ++round) {
    // Puts the old game back, and must succeed over whatever the last killed child left in the
    // folder.
    ASSERT_TRUE(store.Save(0, Sample(1), &err));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child never leaves this loop, so it cannot run on into the test framework's code;
      // SIGKILL ends it.
      for (;;) {
        QString e;
        store.Save(0, Sample(2), &e);
        store.Save(0, Sample(1), &e);
      }
    }
    // Between 0 and 3 milliseconds: the kill may come before the first save or between later ones.
    usleep(std::uniform_int_distribution<int>(0, 3000)(gen));
    kill(pid, SIGKILL);
    int status = 0;
    // The file is read after the child is gone, so nothing can change it during the comparison.
    waitpid(pid, &status, 0);
    const QByteArray now = FileBytes(store.PathOf(0));
    ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size();
    if (now == newBytes) ++sawNew;
    ASSERT_TRUE(store.Load(0).game.has_value());
  }
  // Recorded and not asserted, since how often the new game is seen depends on timing.
  RecordProperty("kills", 60);
  RecordProperty("new_seen", sawNew);
}

TEST(Paths, SavesFallBackToPerUserFolderWhenBesideExeIsNotAFolder) {
  QTemporaryDir dir;
  const QString beside = dir.path() + "/dat";
  const QString user = dir.path() + "/user/perna";
  EXPECT_EQ(ChooseSaveDir(beside, user), user + "/") << "no dat folder beside the program";
  EXPECT_TRUE(QDir(user).exists());
  // The per-user folder exists by now too, so this shows which one wins.
  QDir().mkpath(beside);
  EXPECT_EQ(ChooseSaveDir(beside, user), beside + "/");
}

}  // namespace
}  // namespace perna
