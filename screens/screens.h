// The screens around a game: title (Form2), new-game set-up (Form3), save
// slots (Form6) and settings (Form7).
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include <functional>

#include "screens/save_store.h"
#include "state/game_state.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace perna {

class Game;

QFont GameFont(double pointSize, bool bold = false);  // "ＭＳ Ｐゴシック"

// ---- Form2: the title screen ----
class TitleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TitleScreen(QWidget* parent = nullptr);

  QLabel* Image1;
  QPushButton* cmd_new;
  QPushButton* cmd_load;
  QPushButton* cmd_end;
  std::array<QPushButton*, 3> cmd_player{};

  std::function<void(int mode)> onNewGame;  // 0 "1P", 1 "2P"
  std::function<void()> onLoad;
  std::function<void()> onEnd;

  void cmd_new_Click();
  void cmd_player_Click(int index);
  void cmd_load_Click();
  void cmd_end_Click();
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

// ---- Form3: new game set-up ----
class SetupScreen : public QWidget {
  Q_OBJECT
 public:
  // mode 0 "1P" (a person against the computer), 1 "2P" (two persons).
  explicit SetupScreen(int mode, QWidget* parent = nullptr);

  std::array<QRadioButton*, 3> opt_chara1{};
  std::array<QRadioButton*, 3> opt_chara2{};
  std::array<QRadioButton*, 3> opt_map{};
  QCheckBox* chk_Tutorial;
  QPushButton* cmd_ok;
  QPushButton* cmd_back;
  QLabel* chara0Portrait;  // chara(1): character 0
  QLabel* chara1Portrait;  // chara(0): character 1

  SetupChoice Choice() const;
  std::function<void(const SetupChoice&)> onOk;
  std::function<void()> onBack;

  void opt_chara1_Click();
  void opt_chara2_Click();

 private:
  void Select(QRadioButton* b);
};

// ---- Form6: save slots ----
class SlotScreen : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Load, Save };
  SlotScreen(Mode mode, const SaveStore& store, GameState& state, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  int selectedSlot() const { return selectedSlot_; }

  QLabel* lbl_Msg;
  std::array<QGroupBox*, 3> fram_Data{};
  std::array<QFrame*, 3> fram_ND{};
  std::array<QLabel*, 3> lbl_ND{};
  std::array<QLabel*, 3> lbl_Name1{}, lbl_Name2{}, lbl_Pos1{}, lbl_Pos2{};
  std::array<QLabel*, 3> lbl_Hp1{}, lbl_Hp2{}, lbl_Hpm1{}, lbl_Hpm2{}, lbl_Turn{};
  QPushButton* Command1;  // OK
  QPushButton* Command2;  // BACK

  std::array<std::optional<SavedGame>, 3> slotRecords;
  std::array<QString, 3> slotErrors;  // a file that exists but cannot be loaded

  void RefreshSlots();
  void fram_Data_Click(int index);
  void Command1_Click();
  void Command2_Click();

  std::function<void()> onSaved;                 // after a successful save
  std::function<void(const SavedGame&)> onLoad;  // load mode "OK"
  std::function<void()> onBack;                  // load mode "BACK"
  // Shows a message box; replaceable in tests.
  std::function<void(const QString&)> showError;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void reject() override;

 private:
  void Paint(int slot, bool selected);
  Mode mode_;
  const SaveStore& store_;
  GameState& state_;
  int selectedSlot_ = -1;
};

// ---- Form7: settings ----
class SettingsScreen : public QDialog {
  Q_OBJECT
 public:
  explicit SettingsScreen(GameState& state, QWidget* parent = nullptr);

  QCheckBox* Check1;
  std::array<QRadioButton*, 4> Option1{};  // indexes 1..3 are message speeds
  QPushButton* Command1;                   // OK
  QPushButton* Command2;                   // ABOUT

  void Command1_Click();
  void Command2_Click();
  static QString VersionText();
  std::function<void(const QString&)> showAbout;

 protected:
  void reject() override {}  // only "OK" leaves the box

 private:
  GameState& state_;
};

}  // namespace perna
