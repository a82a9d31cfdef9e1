// SPDX-License-Identifier: GPL-3.0-or-later
// The two small modal boxes of a game: the turn menu and the battle command
// box. Each is built afresh for every showing and is closed only by the game
// (its buttons or its computer timer), never by the user.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <vector>

namespace perna::view {

// A column of buttons that reports which one was clicked.
class ButtonBox : public QDialog {
  Q_OBJECT
 public:
  // Buttons with their captions and tool tips, 89 x 25, one under the other
  // every 24 pixels, in a client area of 90 x `height`.
  struct ButtonSpec {
    const char* caption;
    const char* toolTip;
  };
  ButtonBox(QWidget* parent, const std::vector<ButtonSpec>& specs, int height);

  std::vector<QPushButton*> buttons;  // button 1 at index 0

 signals:
  // button is 1-based, as the game numbers them.
  void clicked(int button);

 public slots:
  // Escape does not close the box.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// The turn menu: "サイコロ", "カード", "セーブ", "設定", "終了".
class TurnMenu : public ButtonBox {
  Q_OBJECT
 public:
  explicit TurnMenu(QWidget* parent);
};

// The battle command box: "攻撃", "練成", "カード".
class BattleCommandBox : public ButtonBox {
  Q_OBJECT
 public:
  explicit BattleCommandBox(QWidget* parent);
};

}  // namespace perna::view
