// SPDX-License-Identifier: GPL-3.0-or-later
// The screens around a game: the title, the new-game set-up, the save slots
// and the settings box.
#pragma once

#include <QDialog>
#include <QSize>
#include <QWidget>
#include <array>
#include <functional>

#include "screens/save_store.h"
#include "state/game_state.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;

namespace perna {

class Game;

QFont GameFont(double pointSize, bool bold = false);  // "ＭＳ Ｐゴシック"

// A button or a label at its place in the layout's pixels (the window's
// scale lays it out again).
QPushButton* PlacedButton(QWidget* parent, const QString& text, int x, int y, int w, int h);
QLabel* PlacedLabel(QWidget* parent, const QString& text, int x, int y, int w, int h);

// Shows a text in a modal TextBox titled `title` over `parent`.
std::function<void(const QString&)> MessageBoxOver(QWidget* parent, const QString& title);

// A text and "OK" in a fixed box (the version box, the slot screen's
// errors). Its lines are laid out as written at every window scale: a
// message box breaks them once it is 500 pixels wide, which x2 reaches.
class TextBox : public QDialog {
  Q_OBJECT
 public:
  TextBox(const QString& title, const QString& text, QWidget* parent = nullptr);

  QLabel* textLabel;
  QPushButton* okButton;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  // Margins, spacing and the button's width at `scale` times the layout's.
  void Space(int scale);
};

// ---- the title screen ----
class TitleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TitleScreen(QWidget* parent = nullptr);

  QLabel* titlePicture;
  QPushButton* newButton;
  QPushButton* loadButton;
  QPushButton* endButton;
  // "続きから", beside "LOAD" while the last game can be played on.
  QPushButton* continueButton;
  std::array<QPushButton*, 3> modeButtons{};  // "1P", "2P", "BACK" after "NEW"
  QPushButton* netButton;                     // "NET" beside them: a game over the network

  std::function<void(int mode)> onNewGame;  // 0 "1P", 1 "2P"
  std::function<void()> onNet;
  std::function<void()> onLoad;
  std::function<void()> onContinue;
  // Shows "続きから" (and narrows "LOAD" beside it), or hides it.
  void ShowContinue(bool shown);
  std::function<void()> onEnd;

  void NewClicked();
  void ModeClicked(int index);
  void LoadClicked();
  void EndClicked();

 protected:
  // Arrows move the focus between the shown buttons; Enter presses the
  // focused one (Space does too, as on any button).
  void keyPressEvent(QKeyEvent* e) override;
};

// What the set-up screen's "OK" turns into a new game.
struct SetupChoice {
  bool character0IsPlayer0 = true;  // else character 1 is the "1P" person
  bool player1Computer = true;
  int mapScale = 3;
  bool tutorial = true;
};

// The new game of the set-up screen's "OK", in the game's order.
void ApplySetup(Game& g, const SetupChoice& c);

// ---- new game set-up ----
class SetupScreen : public QWidget {
  Q_OBJECT
 public:
  // mode 0 "1P" (a person against the computer), 1 "2P" (two persons).
  explicit SetupScreen(int mode, QWidget* parent = nullptr);
  static constexpr QSize kDesignSize{312, 447};

  // Who plays each character: "1P", "2P", "COM".
  std::array<QRadioButton*, 3> character0Players{};
  std::array<QRadioButton*, 3> character1Players{};
  std::array<QRadioButton*, 3> mapLengthButtons{};  // short, normal, long
  QCheckBox* guideCheck;                            // the two characters guide the players
  QPushButton* okButton;
  QPushButton* backButton;
  QLabel* character0Portrait;
  QLabel* character1Portrait;

  SetupChoice Choice() const;
  std::function<void(const SetupChoice&)> onOk;
  std::function<void()> onBack;

  void Character0PlayerChosen();
  void Character1PlayerChosen();

 protected:
  // Enter presses the focused button, and is "OK" from a choice; Esc is
  // "BACK" (Tab and the arrows move between and within the groups, as Qt
  // does; Tab into a group lands on its checked choice).
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Select(QRadioButton* b);
  // Character c's frame: name, strengths, portrait and who plays it.
  void BuildCharacterFrame(int c);
  void BuildMapAndGuide();
  // The players each mode starts with, and the choices it rules out.
  void ApplyPresets(int mode);
};

// ---- save slots ----

// Why a slot cannot be loaded, in a line the player can read.
QString RefusalReason(Fault fault);

class SlotScreen : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Load, Save };
  SlotScreen(Mode mode, const SaveStore& store, GameState& state, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  int selectedSlot() const { return selectedSlot_; }

  QLabel* promptLabel;
  std::array<QGroupBox*, 3> slotFrames{};
  std::array<QFrame*, 3> noDataCovers{};  // over a slot without a game
  std::array<QLabel*, 3> noDataLabels{};  // "NO DATA" or "読めないデータ"
  std::array<QLabel*, 3> player0NameLabels{}, player1NameLabels{}, player0PositionLabels{},
      player1PositionLabels{};
  std::array<QLabel*, 3> player0HpLabels{}, player1HpLabels{}, player0MaxHpLabels{},
      player1MaxHpLabels{}, turnLabels{};
  QPushButton* okButton;    // OK
  QPushButton* backButton;  // BACK

  std::array<std::optional<SavedGame>, 3> slotRecords;
  std::array<QString, 3> slotErrors;  // a file that exists but cannot be loaded
  std::array<Fault, 3> slotFaults{};  // what its error is about

  void RefreshSlots();
  void SlotClicked(int index);
  void OkClicked();
  void BackClicked();

  std::function<void()> onSaved;                 // after a successful save
  std::function<void(const SavedGame&)> onLoad;  // load mode "OK"
  std::function<void()> onBack;                  // load mode "BACK"
  // Shows a message box; replaceable in tests.
  std::function<void(const QString&)> showError;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  // 1..3 select DATA1..DATA3; Enter presses the focused button or chooses
  // the focused slot (an empty one chosen again is said to be empty); ↑/↓
  // move between the slots; Esc is "BACK" (reject).
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  // Opened with nothing chosen, the keys start on DATA1.
  void showEvent(QShowEvent* e) override;

 private:
  void Paint(int slot, bool selected);
  // DATA(i + 1)'s frame with what it shows of a saved game.
  void BuildSlotFrame(int i);
  // One player's name, place and hit points in slot i's frame (side 0 left).
  void BuildPlayerLines(QWidget* frame, int i, int side);
  Mode mode_;
  const SaveStore& store_;
  GameState& state_;
  int selectedSlot_ = -1;
  int emptyChosen_ = -1;  // an empty slot chosen in load mode, or -1
  // Each slot's two "HP 116/170" lines: caption, hit points, slash, maximum.
  std::array<std::array<QLabel*, 4>, 6> hpLines_{};
  void LayOutHpLine(const std::array<QLabel*, 4>& line);
};

// ---- settings ----
class SettingsScreen : public QDialog {
  Q_OBJECT
 public:
  explicit SettingsScreen(GameState& state, QWidget* parent = nullptr);
  static constexpr QSize kDesignSize{312, 313};

  QCheckBox* soundCheck;
  std::array<QRadioButton*, 4> speedButtons{};  // indexes 1..3 are message speeds
  QPushButton* okButton;                        // OK
  QPushButton* aboutButton;                     // ABOUT
  // Checked when the game's window fills the screen; the program applies it
  // after "OK".
  QCheckBox* fullScreenCheck;
  QCheckBox* fastComputerTurns;  // a window comfort, kept apart from saves
  // The effect sounds' volume in percent (0..100), and its figure. The
  // program sets it before the box opens and applies it after "OK".
  QSlider* volumeSlider;
  QLabel* volumeLabel;
  // The window scale: indexes 1..3 are x1..x3. "OK" applies the one chosen.
  std::array<QRadioButton*, 4> scaleButtons{};
  // The computer's strength, "ふつう" or "つよい"; the program keeps it
  // after "OK" for the games that follow.
  QRadioButton* normalComputerButton;
  QRadioButton* strongComputerButton;
  // 言語 / Language: from the title on (Program applies it there).
  QRadioButton* japaneseButton;
  QRadioButton* englishButton;

  void OkClicked();
  void AboutClicked();
  static QString VersionText();
  std::function<void(const QString&)> showAbout;
  // "OK" with the sound (0/1) and message speed chosen; without it the box
  // writes them into the state itself.
  std::function<void(int soundOn, int messageSpeed)> onApply;
  // The game's seed and record, shown under the version.
  QString gameInfo;

 protected:
  // Escape leaves the box as "OK" does.
  void reject() override { OkClicked(); }

 private:
  // The controls, each group in its place; the constructor keeps the order
  // they are built in, which is the order Tab would take without its own.
  void BuildGameSettings();   // sound, message speed, OK, ABOUT, full screen
  void BuildStrengthFrame();  // the computer's strength
  void BuildFastComputerTurns();
  void BuildVolume();
  void BuildWindowScale();
  GameState& state_;
};

}  // namespace perna
