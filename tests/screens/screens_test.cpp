// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/screens.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

#include "engine/fixture.h"
#include "perna_version.h"
#include "view/boxes.h"
#include "view/caption_frame.h"
#include "view/fonts.h"
#include "view/main_window.h"
#include "view/window_scale.h"

namespace perna::test {
namespace {

// ---------------------------------------------------------------- set-up

struct InterlockCase {
  // Printed with each failed check, to tell which case it was.
  const char* what;
  int mode;                                 // 0 "1P", 1 "2P"
  // Clicked in this order, each on top of the selection the one before it left. Going by the cases
  // below, option 0 is "1P", 1 is "2P" and 2 is the computer.
  std::vector<std::pair<int, int>> clicks;  // (character group, option)
  // Indexes into character0Players and character1Players, with the same option numbers as the
  // clicks.
  int sel1, sel2;                           // selected option of each group afterwards
  bool character0IsPlayer0;
  bool player1Computer;
};

// No set-up of its own: each case builds its own screen and game, so the cases do not depend on
// one another.
class Interlock : public ::testing::TestWithParam<InterlockCase> {};

// Clicks through one case, then checks the result three times over: the buttons, the Choice() read
// from them, and the players that ApplySetup makes of that choice. Picking a controller for one
// character has to move the other group too. In 1P mode the groups start at 0 and 2; choosing the
// computer for character 0 leaves 2 and 0, so the person now plays character 1.
TEST_P(Interlock, KeepsOnePersonFirstAndNoSharedController) {
  const InterlockCase c = GetParam();
  SetupScreen screen(c.mode);
  for (auto [group, option] : c.clicks) {
    QRadioButton* b = (group == 0 ? screen.character0Players : screen.character1Players)[option];
    // A click on a disabled button does nothing, and would otherwise show up only as a puzzling
    // selection further down.
    ASSERT_TRUE(b->isEnabled()) << c.what;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
  }
  EXPECT_TRUE(screen.character0Players[c.sel1]->isChecked()) << c.what;
  EXPECT_TRUE(screen.character1Players[c.sel2]->isChecked()) << c.what;
  // Read after all the clicks, as it stands for what the player would confirm.
  const SetupChoice choice = screen.Choice();
  EXPECT_EQ(choice.character0IsPlayer0, c.character0IsPlayer0) << c.what;
  EXPECT_EQ(choice.player1Computer, c.player1Computer) << c.what;

  // The players that "OK" sets up.
  GameState s;
  // The fixed tables are filled before the host and the game are built on the same state.
  InitFixedTables(s);
  HeadlessHost host(s);
  ScriptedRng rng;
  // The numbers are queued before ApplySetup runs, as the game draws from this script and not from
  // a real generator.
  for (int i = 0; i < 120; ++i) rng.PushR(40, 50);
  Game g(s, host, rng);
  ApplySetup(g, choice);
  // Player 0 is the person whichever character was picked; what the choice changes is the
  // character that player gets.
  EXPECT_EQ(s.players[0].character, c.character0IsPlayer0 ? 0 : 1) << c.what;
  EXPECT_EQ(s.players[0].controller, Person) << c.what;
  EXPECT_EQ(s.players[1].controller, c.player1Computer ? Computer : Person) << c.what;
  // The player who holds character 1: player 1 when character 0 went to player 0, otherwise player
  // 0.
  EXPECT_EQ(s.characterBPlayer, c.character0IsPlayer0 ? 1 : 0) << c.what;
}

// Each mode is tried with its defaults first and then with a click in either group. "And back"
// clicks twice: 0 and 2 become 2 and 0, and the second click must restore 0 and 2, so the swap has
// to work from both sides.
INSTANTIATE_TEST_SUITE_P(
    BothModes, Interlock,
    ::testing::Values(InterlockCase{"1P defaults", 0, {}, 0, 2, true, true},
                      InterlockCase{"1P: COM for character 0", 0, {{0, 2}}, 2, 0, false, true},
                      InterlockCase{"1P: 1P for character 1", 0, {{1, 0}}, 2, 0, false, true},
                      InterlockCase{"1P: and back", 0, {{1, 0}, {0, 0}}, 0, 2, true, true},
                      InterlockCase{"2P defaults", 1, {}, 0, 1, true, false},
                      InterlockCase{"2P: 1P for character 1", 1, {{1, 0}}, 1, 0, false, false},
                      InterlockCase{"2P: 2P for character 0", 1, {{0, 1}}, 1, 0, false, false}));

// With one person there is no second controller to hand out, so option 1 is off for both
// characters; with two people it is the computer, option 2, that is off. The map length and guide
// presets are checked on the 1P screen.
TEST(Setup, PresetsDisableTheImpossibleController) {
  SetupScreen one(0);
  EXPECT_FALSE(one.character0Players[1]->isEnabled());
  EXPECT_FALSE(one.character1Players[1]->isEnabled());
  EXPECT_TRUE(one.mapLengthButtons[1]->isChecked());
  EXPECT_TRUE(one.guideCheck->isChecked());
  SetupScreen two(1);
  EXPECT_FALSE(two.character0Players[2]->isEnabled());
  EXPECT_FALSE(two.character1Players[2]->isEnabled());
}

// Fills the state with leftovers of an earlier game and expects ApplySetup to replace them, both
// with the screen's choices and with the fixed starting values.
TEST(Setup, NewGameValuesWhateverCameBefore) {
  SetupScreen screen(0);
  // Moves away from the preset, button 1, so the check on mapScale below cannot pass on a default.
  QTest::mouseClick(screen.mapLengthButtons[0], Qt::LeftButton, {}, QPoint(4, 8));
  screen.guideCheck->setChecked(false);
  GameState s;
  InitFixedTables(s);
  // Every value set from here on differs from the one expected after ApplySetup, so a field that
  // is left alone fails its check.
  s.messageSpeed = 3;
  s.soundOn = 0;
  s.turnNumber = 77;
  s.currentPlayer = 1;
  s.battlePending = {1, 1};
  s.players[0].cardCount = 5;
  s.players[0].position = 60;
  HeadlessHost host(s);
  // A fixed seed keeps the run the same every time.
  Mt19937Rng rng(3);
  Game g(s, host, rng);
  ApplySetup(g, screen.Choice());
  EXPECT_EQ(s.mapScale, 2);
  EXPECT_EQ(s.tutorialOn, 0);
  EXPECT_EQ(s.messageSpeed, 1);
  EXPECT_EQ(s.soundOn, 1);
  EXPECT_EQ(s.turnNumber, 1);
  EXPECT_EQ(s.currentPlayer, 0);
  EXPECT_EQ(s.players[0].cardCount, 0);
  EXPECT_EQ(s.players[0].position, 0);
  // The two players start with different hit points: by default player 0 has character 0 with 150
  // and player 1 has character 1 with 200.
  EXPECT_EQ(s.players[0].hp, 150);
  EXPECT_EQ(s.players[1].hp, 200);
  EXPECT_EQ(s.battlePending, (std::array<int16_t, 2>{0, 0}));
  // The goal's cell for the map length chosen above.
  EXPECT_EQ(s.board[79], CellGoal);
}

// ---------------------------------------------------------------- title

TEST(Title, NewShowsPlayerChoiceAndBackRestores) {
  // The mode buttons take the place of "New" while a choice is open. Button 2 goes back without
  // choosing; the others report their index as the mode. Both ways out must bring "New" back, so
  // the test goes through the choice twice. The screen is shown first because isVisible() is false
  // for controls of a hidden window.
  TitleScreen t;
  t.show();
  // -1 stands for "not called", as 0 is a mode of its own.
  int chosen = -1;
  t.onNewGame = [&](int mode) { chosen = mode; };
  QTest::mouseClick(t.newButton, Qt::LeftButton);
  EXPECT_FALSE(t.newButton->isVisible());
  for (auto* b : t.modeButtons) EXPECT_TRUE(b->isVisible());
  QTest::mouseClick(t.modeButtons[2], Qt::LeftButton);
  EXPECT_TRUE(t.newButton->isVisible());
  // Going back must not start a game.
  EXPECT_EQ(chosen, -1);
  QTest::mouseClick(t.newButton, Qt::LeftButton);
  QTest::mouseClick(t.modeButtons[1], Qt::LeftButton);
  EXPECT_EQ(chosen, 1);
  EXPECT_TRUE(t.newButton->isVisible());
}

// ---------------------------------------------------------------- settings

TEST(Settings, RoundTripAndSpeedIndexes) {
  // Starts from values that are not the new game's (sound 1, speed 1), so a box that ignored the
  // state and showed defaults would fail.
  GameState s;
  s.soundOn = 0;
  s.messageSpeed = 2;
  {
    SettingsScreen box(s);
    EXPECT_FALSE(box.soundCheck->isChecked());
    EXPECT_TRUE(box.speedButtons[2]->isChecked());
    // "OK" without a change must write back just what was read.
    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_EQ(s.soundOn, 0);
    EXPECT_EQ(s.messageSpeed, 2);
  }
  // Ordered so that each pick changes the stored speed: it goes from 2 to 3, to 2, to 1. A click
  // that did nothing would leave the old value and fail.
  const std::pair<int, int> picks[] = {{3, 3}, {2, 2}, {1, 1}};  // option index -> stored speed
  for (auto [option, speed] : picks) {
    // A new box for each pick, opened on the state the previous one wrote.
    SettingsScreen box(s);
    box.show();
    QTest::mouseClick(box.speedButtons[option], Qt::LeftButton, {}, QPoint(4, 8));
    box.soundCheck->setChecked(true);
    QTest::mouseClick(box.okButton, Qt::LeftButton);
    EXPECT_EQ(s.messageSpeed, speed);
    EXPECT_EQ(s.soundOn, 1);
  }
  // Screen order is fast, normal, slow.
  SettingsScreen box(s);
  // The button indexes follow the stored speed and not the place on the screen, so from left to
  // right they read 3, 1, 2.
  EXPECT_LT(box.speedButtons[3]->geometry().x(), box.speedButtons[1]->geometry().x());
  EXPECT_LT(box.speedButtons[1]->geometry().x(), box.speedButtons[2]->geometry().x());
  QString shown;
  // Takes the text in place of a message box, so the test can read it.
  box.showAbout = [&](const QString& text) { shown = text; };
  QTest::mouseClick(box.aboutButton, Qt::LeftButton);
  // The project's version, whole, then the licence.
  const QStringList lines = shown.split('\n');
  // value(0) gives an empty string when the list is empty, where operator[] would assert.
  EXPECT_EQ(lines.value(0), QStringLiteral("ペルナ スゴロク Ver.") + QLatin1String(kVersion));
  EXPECT_TRUE(shown.contains(QStringLiteral("GPL")));
  EXPECT_TRUE(shown.contains(QStringLiteral("バージョン3")));
}

// ---------------------------------------------------------------- slots

class Slots : public GameFixture {
 protected:
  // Must stay declared before `store`: members are built in this order, and the store's path is
  // made from the directory's. The folder goes away with the fixture, so every test starts with
  // empty slots.
  QTemporaryDir dir;
  SaveStore store{dir.path() + "/"};

  // Goes round the SaveStore to put down files it would not write itself. The ASSERT ends only
  // this helper, not the test that called it. The file is flushed and closed when `f` goes out of
  // scope.
  void WriteBytes(int slot, const QByteArray& bytes) {
    QFile f(store.PathOf(slot));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// Saves one game in the middle slot and opens the load screen over it, so each rule can be checked
// on a used slot with an empty one on either side. Slots count from 0.
TEST_F(Slots, SummariesCoversAndSelectionRules) {
  s.turnNumber = 23;
  s.players[0].position = 30;  // 森1-1 on a normal map
  s.players[0].hp = 90;
  s.players[1].position = 118;  // a piece on the goal has ended its game: no save holds one
  QString err;
  ASSERT_TRUE(store.Save(1, CaptureSavedGame(s), &err)) << err.toStdString();

  SlotScreen screen(SlotScreen::Mode::Load, store, s);
  screen.show();
  // Building the screen also records in the state which slots are in use.
  EXPECT_EQ(s.saveSlotUsed, (std::array<int16_t, 3>{0, 1, 0}));
  EXPECT_TRUE(screen.noDataCovers[0]->isVisible());
  EXPECT_FALSE(screen.noDataCovers[1]->isVisible());
  EXPECT_EQ(screen.turnLabels[1]->text(), "23");
  EXPECT_EQ(screen.player0NameLabels[1]->text(), QStringLiteral("ヴォルカス"));
  EXPECT_EQ(screen.player1NameLabels[1]->text(), QStringLiteral("ミトリアス"));
  EXPECT_EQ(screen.player0HpLabels[1]->text(), "90");
  EXPECT_EQ(screen.player0MaxHpLabels[1]->text(), "150");
  EXPECT_EQ(screen.player0PositionLabels[1]->text(), QStringLiteral("森1-1"));
  EXPECT_EQ(screen.player1PositionLabels[1]->text(), QStringLiteral("洞窟3-9"));

  // Nothing is chosen when the screen opens, even with a readable save there.
  EXPECT_FALSE(screen.okButton->isEnabled());
  QTest::mouseClick(screen.slotFrames[1], Qt::LeftButton, {}, QPoint(150, 8));
  EXPECT_TRUE(screen.okButton->isEnabled());
  EXPECT_EQ(screen.selectedSlot(), 1);
  // An empty slot after a used one: nothing selected, OK disabled.
  QTest::mouseClick(screen.noDataCovers[2], Qt::LeftButton);
  EXPECT_FALSE(screen.okButton->isEnabled());

  SavedGame loaded;
  screen.onLoad = [&](const SavedGame& rec) { loaded = rec; };
  // Chosen again, because the click on the empty slot has just cleared the selection.
  QTest::mouseClick(screen.slotFrames[1], Qt::LeftButton, {}, QPoint(150, 8));
  QTest::mouseClick(screen.okButton, Qt::LeftButton);
  EXPECT_EQ(loaded.turnNumber, 23);
  // Comparing the encoded records covers everything a save holds, where the turn number alone
  // would show little.
  EXPECT_EQ(EncodeSaveRecord(loaded), EncodeSaveRecord(CaptureSavedGame(s)));
}

// A slot's hit points read as one line, "HP 116/170": on the screen no gap
// wider than a space opens between "HP", the hit points, the slash and the
// maximum, whatever their widths.
TEST_F(Slots, HitPointsLineUp) {
  struct Case {
    int hp, maxHp;
  };
  // One to three digits on both sides of the slash, with 999 as the widest pair.
  const Case cases[] = {{116, 170}, {5, 150}, {99, 100}, {999, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hp << "/" << c.maxHp);
    s.players[0].hp = static_cast<int16_t>(c.hp);
    s.players[0].maxHp = static_cast<int16_t>(c.maxHp);
    QString err;
    ASSERT_TRUE(store.Save(0, CaptureSavedGame(s), &err)) << err.toStdString();
    SlotScreen screen(SlotScreen::Mode::Load, store, s);
    screen.show();
    // The labels must be laid out and the window exposed before their places are read and the line
    // is grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // The parts of the line are separate labels, so the picture is taken from their common parent:
    // its full width, at the height of the hit points label.
    QWidget* line = screen.player0HpLabels[0]->parentWidget();
    const QRect band(0, screen.player0HpLabels[0]->y(), line->width(),
                     screen.player0HpLabels[0]->height());
    const QImage shot = line->grab(band).toImage();
    // The top right corner is taken as background, so nothing may be drawn in that corner of the
    // band.
    const QRgb ground = shot.pixel(shot.width() - 1, 0);
    // One flag for each column of pixels, set when any pixel in it differs from the background.
    std::vector<bool> ink(shot.width());
    for (int x = 0; x < shot.width(); ++x) {
      for (int y = 0; y < shot.height(); ++y) ink[x] = ink[x] || shot.pixel(x, y) != ground;
    }
    // Without any ink, `first` is the width and `last` is -1, which the ASSERT below catches.
    // Otherwise the reverse search turns back into an index: with 10 columns and the last ink in
    // column 7, rend() minus the iterator is 8, less one is 7.
    const int first = static_cast<int>(std::find(ink.begin(), ink.end(), true) - ink.begin());
    const int last = static_cast<int>(ink.rend() - std::find(ink.rbegin(), ink.rend(), true)) - 1;
    ASSERT_LT(first, last);
    int gap = 0;
    int widest = 0;
    // Counts runs of empty columns between the first and the last ink. Ink, empty, empty, ink
    // gives gaps of 0, 1, 2, 0 and a widest of 2. The margins outside are left out, as they may be
    // of any width.
    for (int x = first; x <= last; ++x) {
      gap = ink[x] ? 0 : gap + 1;
      widest = std::max(widest, gap);
    }
    const int space = QFontMetrics(screen.player0HpLabels[0]->font()).horizontalAdvance(' ');
    EXPECT_LE(widest, space + 3) << "a hole in the line";  // a space and a glyph's bearing
    EXPECT_EQ(screen.player0HpLabels[0]->text(), QString::number(c.hp));
  }
}

// The chosen slot's highlight fills its frame and nothing above the frame's
// line (where the caption sits on the screen's ground).
TEST_F(Slots, HighlightStaysInsideTheFrame) {
  QString err;
  ASSERT_TRUE(store.Save(1, CaptureSavedGame(s), &err)) << err.toStdString();
  // The load screen highlights an empty slot as well, although it cannot be loaded, so both kinds
  // are looked at.
  for (int slot : {0, 1}) {  // an empty slot chosen and a saved one
    SCOPED_TRACE(slot);
    SlotScreen screen(SlotScreen::Mode::Load, store, s);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Called directly, since a click would have to land on the cover for the empty slot and on the
    // frame for the saved one.
    screen.SlotClicked(slot);
    // Needed for lineY(), which a plain widget does not have.
    auto* frame = static_cast<view::CaptionFrame*>(screen.slotFrames[slot]);
    // The window as the screen shows it, cut to the frame.
    const QImage shot = screen.grab(frame->geometry()).toImage();
    // Both colours are read from the palettes in use, so the test holds with another colour
    // scheme.
    const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb();
    const QRgb ground = screen.palette().color(QPalette::Window).rgb();
    const int line = frame->lineY();
    const int x = frame->width() - 20;  // right of the caption
    // Every row above the line is checked, since a highlight that spills over may reach only some
    // of them.
    for (int y = 0; y < line; ++y) EXPECT_EQ(shot.pixel(x, y), ground) << "above the line, y " << y;
    // A few rows below the line, clear of its thickness.
    EXPECT_EQ(shot.pixel(x, line + 6), highlight) << "inside";
    // The last column, halfway down, belongs to the frame's own line, which the highlight must not
    // paint over.
    EXPECT_NE(shot.pixel(frame->width() - 1, frame->height() / 2), highlight) << "on the line";
  }
}

// Unlike the load screen, the save screen accepts an empty slot. The file is then read back from
// the disk and compared byte by byte with the record of the same state.
TEST_F(Slots, SaveModeWritesTheGameAndMayPickAnEmptySlot) {
  SlotScreen screen(SlotScreen::Mode::Save, store, s);
  screen.show();
  int saved = 0;
  screen.onSaved = [&] { ++saved; };
  QTest::mouseClick(screen.noDataCovers[2], Qt::LeftButton);
  ASSERT_TRUE(screen.okButton->isEnabled());
  QTest::mouseClick(screen.okButton, Qt::LeftButton);
  EXPECT_EQ(saved, 1);
  // The screen has to read the slot again by itself after saving; nothing here asks it to.
  EXPECT_FALSE(screen.noDataCovers[2]->isVisible());
  QFile f(store.PathOf(2));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // An ASSERT, because the comparison below is only worth making on a full record of 298 bytes.
  ASSERT_EQ(bytes.size(), 298);
  const SaveRecord expected = EncodeSaveRecord(CaptureSavedGame(s));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(expected.data()), 298), bytes);
  EXPECT_TRUE(screen.isVisible()) << "the slot screen stays open after saving";
}

// A disk that fills up while saving: the player is told, and the slot still
// holds the game that was there before.
TEST_F(Slots, FailedSaveShowsMessageAndKeepsOldSlot) {
  QString err;
  // 9 is the game on the disk and 10 the one being saved, so the label at the end tells which of
  // them the screen shows.
  s.turnNumber = 9;
  ASSERT_TRUE(store.Save(0, CaptureSavedGame(s), &err));
  QFile before(store.PathOf(0));
  ASSERT_TRUE(before.open(QIODevice::ReadOnly));
  const QByteArray old = before.readAll();
  // The bytes are kept in `old` for comparison after the failure.
  before.close();

  s.turnNumber = 10;
  SlotScreen screen(SlotScreen::Mode::Save, store, s);
  screen.show();
  QStringList errors;
  int saved = 0;
  // Errors are collected here, so the test can go on without anyone closing a message.
  screen.showError = [&](const QString& e) { errors << e; };
  screen.onSaved = [&] { ++saved; };
  QTest::mouseClick(screen.slotFrames[0], Qt::LeftButton, {}, QPoint(150, 8));
  // No room for more than 100 bytes in any file from here on.
  rlimit saveLimit{};
  getrlimit(RLIMIT_FSIZE, &saveLimit);
  // On POSIX systems, writing past the limit raises SIGXFSZ, which by default ends the process.
  // With the signal ignored the write fails with an error instead, which is the case wanted here.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = saveLimit;
  // Less than the 298 bytes of a record, so the save cannot complete. Only the soft limit is
  // lowered; the hard limit stays, so the old value can be set again without privileges.
  tiny.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  QTest::mouseClick(screen.okButton, Qt::LeftButton);
  // The limit holds for the whole process, so it is put back right after the click, before any
  // check can leave the test or write a report of its own.
  setrlimit(RLIMIT_FSIZE, &saveLimit);
  signal(SIGXFSZ, oldHandler);

  // An ASSERT, since the next line reads the first message.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("セーブできませんでした")));
  EXPECT_EQ(saved, 0) << "a failed save is not reported as a success";
  QFile after(store.PathOf(0));
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), old);
  // The single file is slot 0's; a half-written one beside it would make two.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
  EXPECT_EQ(screen.turnLabels[0]->text(), "9");
}

TEST_F(Slots, MalformedSlotsAreShownAndRefused) {
  // Starts from a good record, so that each damaged file is wrong in one way only: too short at
  // 100 bytes, one byte changed, or one byte too long at 299.
  const SaveRecord good = EncodeSaveRecord(CaptureSavedGame(s));
  QByteArray badScale(reinterpret_cast<const char*>(good.data()), 298);
  badScale[92] = 9;
  WriteBytes(0, QByteArray(100, '\0'));
  WriteBytes(1, badScale);
  WriteBytes(2, QByteArray(reinterpret_cast<const char*>(good.data()), 298) + "x");
  SlotScreen screen(SlotScreen::Mode::Load, store, s);
  screen.show();
  QStringList errors;
  screen.showError = [&](const QString& e) { errors << e; };
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(screen.noDataCovers[i]->isVisible()) << i;
    // An unreadable slot has the same cover as an empty one; the error kept for it is what tells
    // them apart.
    EXPECT_FALSE(screen.slotErrors[i].isEmpty()) << i;
    QTest::mouseClick(screen.noDataCovers[i], Qt::LeftButton);
    EXPECT_FALSE(screen.okButton->isEnabled()) << i;
  }
  // One message for each slot clicked, none while the screen was being built.
  EXPECT_EQ(errors.size(), 3);
}

// Records whose every field is in range but whose game the rules never reach
// are unreadable too: the loader holds them to the invariants.
TEST_F(Slots, SavesOfUnreachableGamesAreShownUnreadable) {
  // Full hit points at a known maximum, so each change below is the only thing wrong with its
  // record.
  s.players[0].maxHp = 150;
  s.players[0].hp = 150;
  // One broken rule for each slot: more hit points than the maximum of 150, a value one past the
  // lower limit with hp and maxHp kept equal, and condition turns set with nothing else changed.
  const std::function<void(SavedGame&)> breaks[3] = {
      [](SavedGame& save) { save.players[0].hp = 500; },
      [](SavedGame& save) { save.players[1].hp = save.players[1].maxHp = -kStatLimit - 1; },
      [](SavedGame& save) { save.players[0].conditionTurns = 2; },
  };
  for (int i = 0; i < 3; ++i) {
    // Captured anew each time, so the changes do not pile up from slot to slot.
    SavedGame changed = CaptureSavedGame(s);
    breaks[i](changed);
    const SaveRecord r = EncodeSaveRecord(changed);
    WriteBytes(i, QByteArray(reinterpret_cast<const char*>(r.data()), 298));
  }
  SlotScreen screen(SlotScreen::Mode::Load, store, s);
  screen.show();
  QStringList errors;
  screen.showError = [&](const QString& e) { errors << e; };
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(screen.noDataCovers[i]->isVisible()) << i;
    // The cover's text tells the player that there is data which cannot be read, and not that the
    // slot is empty.
    EXPECT_EQ(screen.noDataLabels[i]->text(), QStringLiteral("読めないデータ")) << i;
    QTest::mouseClick(screen.noDataCovers[i], Qt::LeftButton);
    EXPECT_FALSE(screen.okButton->isEnabled()) << i;
  }
  EXPECT_EQ(errors.size(), 3);
}

// A refused slot tells the player why, on the cover and when it is chosen.
TEST_F(Slots, RefusedSlotsSayWhy) {
  // Pairs a change to a good game with the fault the loader must name for it. The fixture's state
  // passes every rule before the change, so the fault reported can only come from it.
  const struct {
    std::function<void(SavedGame&)> change;
    Fault fault;
  } cases[3] = {
      {[](SavedGame& save) { save.players[1].position = 119; }, Fault::Position},
      {[](SavedGame& save) { save.turnNumber = 32767; }, Fault::Turn},
      {[](SavedGame& save) { save.board[50] = CellGoal; }, Fault::Board},
  };
  for (int i = 0; i < 3; ++i) {
    SavedGame changed = CaptureSavedGame(s);
    cases[i].change(changed);
    const SaveRecord r = EncodeSaveRecord(changed);
    WriteBytes(i, QByteArray(reinterpret_cast<const char*>(r.data()), 298));
  }
  SlotScreen screen(SlotScreen::Mode::Load, store, s);
  screen.show();
  QStringList errors;
  screen.showError = [&](const QString& e) { errors << e; };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Taken from the same function as the screen's text, so rewording a reason does not break this
    // test; what is checked is that the right fault was found.
    const QString reason = RefusalReason(cases[i].fault);
    EXPECT_EQ(screen.noDataLabels[i]->text(), QStringLiteral("読めないデータ"));
    EXPECT_EQ(screen.noDataCovers[i]->toolTip(), reason);
    QTest::mouseClick(screen.noDataCovers[i], Qt::LeftButton);
    // Exactly one more message after each click, and an ASSERT because the next line reads
    // errors[i].
    ASSERT_EQ(errors.size(), i + 1);
    // The player counts slots from 1: slot 0 is named DATA1. The reason stands on a line of its
    // own between the two fixed ones.
    EXPECT_EQ(errors[i], QStringLiteral("DATA%1 は壊れているみたいだ…\n").arg(i + 1) + reason +
                             QStringLiteral("\nこのデータはロードできません"));
  }
  // The slot is read again once a good game is saved over it.
  ASSERT_TRUE(store.Save(0, CaptureSavedGame(s), nullptr));
  // The game was saved through the store and not through the screen, so the screen has to be told
  // to read its slots again. The old reason must go from the tool tip along with the cover.
  screen.RefreshSlots();
  EXPECT_FALSE(screen.noDataCovers[0]->isVisible());
  EXPECT_TRUE(screen.noDataCovers[0]->toolTip().isEmpty());
}

// Every reason is a line of its own: a player can tell them apart.
TEST(Screens, EveryRefusalHasItsOwnReason) {
  // Listed by hand: a new Fault has to be added here, or its reason goes unchecked.
  const Fault faults[] = {Fault::File,      Fault::Settings, Fault::Players, Fault::Turn,
                          Fault::Position,  Fault::Board,    Fault::Stats,   Fault::Cards,
                          Fault::Condition, Fault::Battle};
  QSet<QString> seen;
  for (Fault f : faults) {
    const QString reason = RefusalReason(f);
    EXPECT_FALSE(reason.isEmpty()) << static_cast<int>(f);
    // The reason is set into the slot screen's message as one line, so a break inside it would
    // spoil the layout.
    EXPECT_FALSE(reason.contains('\n')) << static_cast<int>(f);
    seen.insert(reason);
  }
  // The set keeps equal texts once, so two faults with the same reason make it smaller than the
  // list.
  EXPECT_EQ(seen.size(), static_cast<qsizetype>(std::size(faults)));
  EXPECT_TRUE(RefusalReason(Fault::None).isEmpty());
}

// ---------------------------------------------------------------- every screen

// The four screens around a game, the slot screen over an empty save folder.
struct ScreensAroundAGame {
  // Static, so that the initializer of `s` below can call it while the object is still being
  // built.
  static GameState WithFixedTables() {
    GameState s;
    InitFixedTables(s);
    return s;
  }
  // The order of the members matters: the folder comes before the store that is rooted in it, and
  // the store and the state before the screens that are built from them. They are destroyed the
  // other way round.
  QTemporaryDir dir;
  SaveStore store{dir.path() + "/"};
  GameState s = WithFixedTables();
  TitleScreen title;
  SetupScreen setup{0};
  SlotScreen slotScreen{SlotScreen::Mode::Load, store, s};
  SettingsScreen settings{s};
};

// Inside every frame, the controls clear the frame's top line and caption,
// and every widget of every screen is drawn in the game's one face.
TEST(Screens, FramesClearTheirCaptionsAndOneFaceEverywhere) {
  ScreensAroundAGame around;
  TitleScreen& title = around.title;
  SetupScreen& setup = around.setup;
  SlotScreen& slotScreen = around.slotScreen;
  SettingsScreen& settings = around.settings;
  // Declared before the menu and the command box, which are its children: those two are destroyed
  // first and take themselves off its list, so nothing is deleted twice.
  view::MainWindow main;
  view::TurnMenu menu(&main);
  view::BattleCommandBox command(&main);
  const std::vector<QWidget*> screens = {&title, &setup, &slotScreen, &settings,
                                         &main,  &menu,  &command};
  int frames = 0;
  for (QWidget* screen : screens) {
    const std::string name = screen->metaObject()->className();
    // Finds frames at any depth, while the check inside looks only at a frame's direct children.
    // Their geometry is in the frame's coordinates, the same as captionRect() and lineY(), so the
    // two can be compared as they are.
    for (auto* frame : screen->findChildren<view::CaptionFrame*>()) {
      ++frames;
      const QRect caption = frame->captionRect();
      EXPECT_FALSE(caption.isEmpty()) << name;
      // The caption has to reach below the line, so that the line meets it at the side and does
      // not pass underneath.
      EXPECT_GT(caption.bottom(), frame->lineY()) << "the line runs through the caption";
      for (auto* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = child->geometry();
        const std::string what = name + " " + frame->title().toStdString() + ": " +
                                 child->metaObject()->className() + " at y " +
                                 std::to_string(r.y());
        // With the line at y 6 a control may start at 8 at the earliest, which leaves one free row
        // between them.
        EXPECT_GT(r.top(), frame->lineY() + 1) << what;
        EXPECT_FALSE(r.intersects(caption)) << what;
      }
    }
    for (QWidget* w : screen->findChildren<QWidget*>()) {
      // QFontInfo names the font that was really found, where QFont would only repeat the family
      // asked for. A missing font or substitution therefore shows up here.
      EXPECT_EQ(QFontInfo(w->font()).family(), QStringLiteral("IPAPGothic"))
          << name << " " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  }
  // Makes sure the loops above had frames to look at; without any, their checks would pass unseen.
  // A frame added to a screen changes this number.
  EXPECT_EQ(frames, 9) << "settings 3, set-up 3, slots 3";
}

// The slot screen's values show whole at their widest.
TEST(Screens, SlotValuesShowTheirWidestValueWhole) {
  QTemporaryDir dir;
  SaveStore store(dir.path() + "/");
  GameState s;
  InitFixedTables(s);
  SlotScreen slotScreen(SlotScreen::Mode::Load, store, s);
  // Hit points may be negative, so the widest negative value is tried next to the widest positive
  // one.
  const QStringList numbers = {"999", "-99"};
  const QStringList places = {"海岸4-10", "洞窟4-10"};
  for (int i = 0; i < 3; ++i) {
    // Each label with the widest texts it may have to show. The texts are only measured and never
    // set, so the screen need not be filled or shown.
    const std::pair<QLabel*, QStringList> cases[] = {
        {slotScreen.turnLabels[i], {"999"}},          {slotScreen.player0HpLabels[i], numbers},
        {slotScreen.player1HpLabels[i], numbers},     {slotScreen.player0MaxHpLabels[i], numbers},
        {slotScreen.player1MaxHpLabels[i], numbers},  {slotScreen.player0PositionLabels[i], places},
        {slotScreen.player1PositionLabels[i], places}};
    for (const auto& [label, widest] : cases) {
      const QFontMetrics fm(label->font());
      for (const QString& text : widest) {
        // Measured with the label's own font against the room inside its margins. A text exactly
        // as wide as that room still fits.
        EXPECT_LE(fm.horizontalAdvance(text), label->contentsRect().width())
            << "slot " << i << " " << text.toStdString();
      }
    }
  }
}

// ---------------------------------------------------------------- window scale

// Puts the program's window scale back for the next test.
struct ScaleBackToOne {
  // Runs when the test ends, also when an ASSERT leaves it early. The scale belongs to the whole
  // program, so without this the next test would open its windows at the wrong size. Declared
  // first in a test, it is destroyed last, after the windows.
  ~ScaleBackToOne() { view::WindowScale::Instance().SetFactor(1); }
};

// Every window grows with the scale as a whole: its size, its controls'
// places and fonts (text set at the larger size), the title picture pixel
// by pixel; a window shown later opens at the scale.
TEST(WindowScale, EveryWindowGrowsAsAWhole) {
  ScaleBackToOne reset;
  // Built at x1, before any change of scale, as the sizes listed below are those of x1.
  ScreensAroundAGame around;
  TitleScreen& title = around.title;
  SetupScreen& setup = around.setup;
  SlotScreen& slotScreen = around.slotScreen;
  SettingsScreen& settings = around.settings;
  struct Window {
    QWidget* window;
    QSize size;
    QWidget* control;  // one control inside a frame or on the window
  };
  const Window windows[] = {
      {&title, {312, 192}, title.newButton},
      {&setup, {312, 447}, setup.mapLengthButtons[2]},
      {&slotScreen, {312, 305}, slotScreen.turnLabels[1]},
      {&settings, {312, 313}, settings.speedButtons[2]},
  };
  // The place and font size of each control at x1. Every later scale is compared with these and
  // not with the scale before it, so small errors cannot add up unnoticed.
  std::vector<std::pair<QRect, double>> design;
  for (const Window& w : windows) {
    // Shown before it is measured, so the layout is the one the player would see.
    w.window->show();
    EXPECT_EQ(w.window->size(), w.size) << "x1 is the layout";
    design.emplace_back(w.control->geometry(), w.control->font().pointSizeF());
  }
  const QImage picture = title.titlePicture->pixmap().toImage();
  ASSERT_FALSE(picture.isNull());
  // Up, up again and back to 1: the windows must shrink as well, and come back to exactly what
  // they were.
  for (int n : {2, 3, 1}) {
    view::WindowScale::Instance().SetFactor(n);
    for (size_t i = 0; i < std::size(windows); ++i) {
      const Window& w = windows[i];
      const std::string what =
          std::string(w.window->metaObject()->className()) + " x" + std::to_string(n);
      EXPECT_EQ(w.window->size(), w.size * n) << what;
      const QRect at = design[i].first;
      // Place and size are multiplied separately, as QRect's right and bottom edges are inclusive
      // and do not scale by a plain product.
      EXPECT_EQ(w.control->geometry(), QRect(at.topLeft() * n, at.size() * n)) << what;
      EXPECT_DOUBLE_EQ(w.control->font().pointSizeF(), design[i].second * n) << what;
    }
    const QImage shown = title.titlePicture->pixmap().toImage();
    // An ASSERT, because the loop below divides its coordinates by n and would otherwise read
    // outside the original picture.
    ASSERT_EQ(shown.size(), picture.size() * n);
    // Counted and checked once, so a wrong picture gives one failure and not thousands.
    int wrong = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        // Every source pixel must become a block of n x n equal ones: at x3 the columns 3, 4 and 5
        // all come from column 1. Smooth scaling would blend the edges and fail.
        if (shown.pixel(x, y) != picture.pixel(x / n, y / n)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << "title picture at x" << n;
  }

  // The version box is laid out by its text: its text grows, and the box
  // with it.
  TextBox open(QStringLiteral("バージョン情報"), SettingsScreen::VersionText());
  open.show();
  // Taken at x1, to which the last round of the loop above has returned.
  const double points = open.textLabel->font().pointSizeF();
  view::WindowScale::Instance().SetFactor(2);
  EXPECT_DOUBLE_EQ(open.textLabel->font().pointSizeF(), points * 2) << "an open box grows";
  SetupScreen later(1);
  later.show();
  // 312 x 447 at x2. This window never existed at x1, so it has to take the scale when it opens
  // and not from a change.
  EXPECT_EQ(later.size(), QSize(624, 894)) << "shown after the change";
  TextBox opened(QStringLiteral("バージョン情報"), SettingsScreen::VersionText());
  opened.show();
  EXPECT_DOUBLE_EQ(opened.textLabel->font().pointSizeF(), points * 2);
}

// The version box keeps its lines at every scale, with the game's seed and
// its record's name, the longest it says: laid out as at x1, n times as large
// (a message box breaks its text where it reaches 500 pixels, which x2 did).
TEST(WindowScale, TheVersionBoxKeepsItsLinesAtEveryScale) {
  ScaleBackToOne reset;
  const QString text = SettingsScreen::VersionText() +
                       QStringLiteral(
                           "\n\nこのゲームのシード: 16517590590527767176（記録では 20261214）\n"
                           "記録: 20261214-235959-16517590590527767176.txt");
  // The text's own lines; the box may not break any of them further.
  const QStringList lines = text.split('\n');
  QSize design;
  // x1 must come first, as it sets the size the others are compared with.
  for (int n : {1, 2, 3}) {
    view::WindowScale::Instance().SetFactor(n);
    TextBox box(QStringLiteral("バージョン情報"), text);
    box.show();
    QCoreApplication::processEvents();  // the layout settles at the scale
    const std::string what = "x" + std::to_string(n);
    const QFontMetrics fm(box.textLabel->font());
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    // The label must be at least as wide as the longest line and as high as all the lines
    // together; a box that wrapped or cut one would be too small in one of the two.
    EXPECT_GE(box.textLabel->contentsRect().width(), widest) << what << ": a line is cut";
    EXPECT_GE(box.textLabel->contentsRect().height(), fm.height() * int(lines.size()))
        << what << ": a line is cut";
    // At x1 there is nothing to compare with yet: the box's size is kept as the design, and only
    // the checks above apply.
    if (n == 1) {
      design = box.size();
      continue;
    }
    // Text set at n times its size is as wide as n times the text at 1x to a
    // pixel or so; its lines a little less tall.
    EXPECT_NEAR(box.width(), design.width() * n, 2 * n) << what;
    // Between nine tenths of the height and all of it: a box 200 high at x1 may be 360 to 400 at
    // x2. One more line from a broken text would push it over the top.
    EXPECT_LE(box.height(), design.height() * n) << what;
    EXPECT_GE(box.height(), design.height() * n * 9 / 10) << what;
  }
}

// The volume slider's track grows with the scale, as its handle does.
TEST(WindowScale, SliderTrackGrowsLikeItsHandle) {
  ScaleBackToOne reset;
  GameState s;
  SettingsScreen box(s);
  box.show();
  QSlider* slider = box.volumeSlider;
  // Asks the style where it draws one part of the slider. The option is filled anew on each call,
  // so it follows the slider's present size and font after a change of scale.
  const auto part = [slider](QStyle::SubControl which) {
    QStyleOptionSlider o;
    o.initFrom(slider);
    o.orientation = slider->orientation();
    o.minimum = slider->minimum();
    o.maximum = slider->maximum();
    o.sliderPosition = o.sliderValue = slider->value();
    o.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider->style()->subControlRect(QStyle::CC_Slider, &o, which, slider);
  };
  // Both heights are taken at x1, before the loop changes the scale.
  const int track = part(QStyle::SC_SliderGroove).height();
  const int handle = part(QStyle::SC_SliderHandle).height();
  // With a height of 0 the checks below would hold at every scale without showing anything.
  ASSERT_GT(track, 0);
  for (int n : {2, 3, 1}) {
    view::WindowScale::Instance().SetFactor(n);
    // The handle is checked next to the track, so a failure shows which of the two has stayed
    // behind.
    EXPECT_EQ(part(QStyle::SC_SliderHandle).height(), handle * n) << "x" << n;
    EXPECT_EQ(part(QStyle::SC_SliderGroove).height(), track * n) << "x" << n;
    // Across the middle of the slider, as at 1x.
    EXPECT_LE(std::abs(part(QStyle::SC_SliderGroove).center().y() - slider->rect().center().y()), 1)
        << "x" << n;
  }
}

// The settings box offers the scale; Ctrl+1..3 while it is open show in it,
// and "OK" applies a choice.
TEST(WindowScale, ChosenInTheSettingsBox) {
  ScaleBackToOne reset;
  GameState s;
  SettingsScreen box(s);
  box.show();
  // The buttons are indexed by the scale itself, so button 1 stands for x1.
  EXPECT_TRUE(box.scaleButtons[1]->isChecked());
  // The key is sent to the box and acts at once, unlike a click on one of the buttons, which waits
  // for "OK".
  QTest::keyClick(&box, Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(view::WindowScale::Instance().factor(), 3);
  EXPECT_TRUE(box.scaleButtons[3]->isChecked());
  // 312 x 313 at x3: the open box itself has grown too.
  EXPECT_EQ(box.size(), QSize(936, 939));
  // Clicked where it is drawn at x3.
  QTest::mouseClick(box.scaleButtons[2], Qt::LeftButton, {}, QPoint(12, 24));
  EXPECT_TRUE(box.scaleButtons[2]->isChecked());
  EXPECT_EQ(view::WindowScale::Instance().factor(), 3) << "only OK applies it";
  QTest::mouseClick(box.okButton, Qt::LeftButton);
  // The button chosen last wins over the scale set with the key.
  EXPECT_EQ(view::WindowScale::Instance().factor(), 2);
}

}  // namespace
}  // namespace perna::test

// Sets everything up in the order Qt needs: the platform before the application, and the
// application before the fonts and any widget a test makes.
int main(int argc, char** argv) {
  // QApplication reads this when it is built. It is set whatever the environment says, so these
  // tests run without a display and open no windows on one.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Before the tests run, so that every screen they build finds the game's font; the font check
  // above relies on it.
  perna::view::InstallFontSubstitutions();
  ::testing::InitGoogleTest(&argc, argv);
  // The result is the program's exit code, not zero when a test failed.
  return RUN_ALL_TESTS();
}
