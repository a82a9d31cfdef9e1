// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/boxes.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <algorithm>

#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna::view {

ButtonBox::ButtonBox(QWidget* window, const std::vector<ButtonText>& specs, int height)
    : QFrame(window) {
  setFixedSize(90, height);
  setFont(LayoutFont(kPGothic, 9));
  MarkFocusClearly(this);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  hide();
  for (size_t i = 0; i < specs.size(); ++i) {
    auto* b = new QPushButton(Tr(specs[i].caption), this);
    b->setObjectName(QStringLiteral("button%1").arg(i + 1));
    b->setGeometry(0, static_cast<int>(24 * i), 89, 25);
    b->setAutoDefault(false);
    if (specs[i].toolTip) b->setToolTip(Tr(specs[i].toolTip));
    KeepTextId(b, specs[i].caption, specs[i].toolTip);
    FitTranslatedText(b);
    const int n = static_cast<int>(i) + 1;
    connect(b, &QPushButton::clicked, this, [this, n] { emit clicked(n); });
    b->installEventFilter(this);
    buttons.push_back(b);
  }
}

ButtonBox::~ButtonBox() { delete shield_; }

QWidget* ButtonBox::shield() const { return shield_; }

void ButtonBox::Open() {
  QWidget* window = parentWidget();
  if (!shield_) {
    // A see-through cover over the rest of the window: clicks and hovering
    // do not reach the board, the hand or the buttons while the box asks.
    shield_ = new QWidget(window);
    shield_->setObjectName(QStringLiteral("boxShield"));
    MarkCoversWindow(shield_);
  }
  shield_->show();
  shield_->raise();
  show();
  raise();
  TakeFocus();
  open_ = true;
}

void ButtonBox::Close() {
  open_ = false;
  hide();
  if (shield_) shield_->hide();
}

void ButtonBox::TakeFocus() {
  for (QPushButton* b : buttons) {
    if (b->isEnabled()) {
      b->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  // The computer's box: nothing to press, but the keys stay here.
  setFocus(Qt::OtherFocusReason);
}

void ButtonBox::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  // Escape does not close the box; it goes on to the window, which leaves
  // full screen with it (nothing else there takes Escape while a box asks).
  if (key == Qt::Key_Escape) {
    e->ignore();
    return;
  }
  const int n = key - Qt::Key_0;
  if (n >= 1 && n <= static_cast<int>(buttons.size())) {
    // A disabled button ignores its key as it ignores a click.
    if (buttons[n - 1]->isEnabled()) buttons[n - 1]->click();
    return;
  }
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    // The arrows stop at the ends: Up on the first button stays there.
    MoveFocus(key == Qt::Key_Down, false);
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    for (QPushButton* b : buttons) {
      if (b->hasFocus() && b->isEnabled()) b->click();
    }
    return;
  }
  // Other keys stop here: a digit the box does not use must not pick a card
  // in the window under it. Full screen stays the window's.
  if (key == Qt::Key_F11) QFrame::keyPressEvent(e);
}

void ButtonBox::closeEvent(QCloseEvent* e) { e->ignore(); }

bool ButtonBox::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      MoveFocus(key == Qt::Key_Down, false);
      return true;
    }
  }
  return QFrame::eventFilter(o, e);
}

bool ButtonBox::focusNextPrevChild(bool next) {
  // Tab goes round the box's own buttons and never leaves it.
  MoveFocus(next, true);
  return true;
}

void ButtonBox::MoveFocus(bool next, bool wrap) {
  std::vector<QPushButton*> enabled;
  for (QPushButton* b : buttons) {
    if (b->isEnabled()) enabled.push_back(b);
  }
  if (enabled.empty()) return;
  const auto n = static_cast<int>(enabled.size());
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (window()->focusWidget() == enabled[i]) at = i;
  }
  int to = 0;
  if (at >= 0)
    to = wrap ? (at + (next ? 1 : n - 1)) % n : std::clamp(at + (next ? 1 : -1), 0, n - 1);
  enabled[to]->setFocus(Qt::TabFocusReason);
}

TurnMenu::TurnMenu(QWidget* window)
    : ButtonBox(window,
                {{N_("サイコロ"), nullptr},
                 {N_("カード"), nullptr},
                 {N_("セーブ"), nullptr},
                 {N_("設定"), nullptr},
                 {N_("終了"), nullptr}},
                122) {
  setObjectName(QStringLiteral("turnMenu"));
}

BattleCommandBox::BattleCommandBox(QWidget* window)
    : ButtonBox(window,
                {{N_("攻撃"), N_("敵単体に攻撃します")},
                 {N_("練成"), N_("敵全体に攻撃します")},
                 {N_("カード"), nullptr}},
                74) {
  setObjectName(QStringLiteral("battleCommandBox"));
}

}  // namespace perna::view
