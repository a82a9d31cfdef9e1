// The two small modal boxes of a game: the turn menu (Form4) and the battle
// command box (Form5). Each is built afresh for every showing and is closed
// only by the game (its buttons or its computer timer), never by the user.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <vector>

namespace perna::view {

class CommandBox : public QDialog {
  Q_OBJECT
 public:
  // Buttons with their captions and tool tips, 89 x 25, one under the other
  // every 24 pixels, in a client area of 90 x `height`.
  struct ButtonSpec {
    const char* caption;
    const char* toolTip;
  };
  CommandBox(QWidget* parent, const std::vector<ButtonSpec>& buttons, int height);

  std::vector<QPushButton*> Command;  // Command1.. at index 0..

 signals:
  // button is 1-based, as the game numbers them.
  void clicked(int button);

 public slots:
  // Escape does not close the box.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* e) override;
};

// Form4: "サイコロ", "カード", "セーブ", "設定", "終了".
class Form4 : public CommandBox {
  Q_OBJECT
 public:
  explicit Form4(QWidget* parent);
};

// Form5: "攻撃", "練成", "カード".
class Form5 : public CommandBox {
  Q_OBJECT
 public:
  explicit Form5(QWidget* parent);
};

}  // namespace perna::view
