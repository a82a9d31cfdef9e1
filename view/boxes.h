// SPDX-License-Identifier: GPL-3.0-or-later
// The two small boxes a game asks its questions in: the turn menu and the
// battle command box. They are widgets inside the main window, drawn over the
// board, so the window manager never sees them: no frame, nothing to minimize,
// close or move, and they go wherever the main window goes. Each is built
// afresh for every showing and is closed only by the game (its buttons or its
// computer timer), never by the user.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <vector>

namespace perna::view {

// A column of buttons that reports which one was clicked.
class ButtonBox : public QFrame {
  Q_OBJECT
 public:
  // Buttons with their captions and tool tips (Japanese, marked N_ and
  // shown in the current language), 89 x 25, one under the other every 24
  // pixels, in an area of 90 x `height`. `window` is the main window the box
  // is shown in.
  struct ButtonText {
    const char* caption;
    const char* toolTip;
  };
  ButtonBox(QWidget* window, const std::vector<ButtonText>& specs, int height);
  ~ButtonBox() override;

  std::vector<QPushButton*> buttons;  // button 1 at index 0

  // Shows the box: until Close() the rest of the window takes no clicks
  // and the box keeps the keyboard focus.
  void Open();
  void Close();
  bool isOpen() const { return open_; }
  // The cover over the rest of the window while the box is open, or null.
  QWidget* shield() const;

 signals:
  // button is 1-based, as the game numbers them.
  void clicked(int button);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  // A button's own arrow keys go round; the box's stop at the ends.
  bool eventFilter(QObject* o, QEvent* e) override;
  // The focus to the next (or previous) enabled button; past the ends it
  // goes round with `wrap`, else it stays.
  void MoveFocus(bool next, bool wrap);

 private:
  void TakeFocus();
  bool open_ = false;
  QPointer<QWidget> shield_;  // covers the window under the box
};

// The turn menu: "サイコロ", "カード", "セーブ", "設定", "終了".
class TurnMenu : public ButtonBox {
  Q_OBJECT
 public:
  explicit TurnMenu(QWidget* window);
};

// The battle command box: "攻撃", "練成", "カード".
class BattleCommandBox : public ButtonBox {
  Q_OBJECT
 public:
  explicit BattleCommandBox(QWidget* window);
};

}  // namespace perna::view
