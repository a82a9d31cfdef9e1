// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/boxes.h"

#include <QCloseEvent>

#include "view/fonts.h"

namespace perna::view {

ButtonBox::ButtonBox(QWidget* parent, const std::vector<ButtonSpec>& specs, int height)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(90, height);
  setFont(LayoutFont(kPGothic, 9));
  for (size_t i = 0; i < specs.size(); ++i) {
    auto* b = new QPushButton(QString::fromUtf8(specs[i].caption), this);
    b->setObjectName(QStringLiteral("button%1").arg(i + 1));
    b->setGeometry(0, static_cast<int>(24 * i), 89, 25);
    b->setAutoDefault(false);
    if (specs[i].toolTip) b->setToolTip(QString::fromUtf8(specs[i].toolTip));
    const int n = static_cast<int>(i) + 1;
    connect(b, &QPushButton::clicked, this, [this, n] { emit clicked(n); });
    buttons.push_back(b);
  }
}

void ButtonBox::closeEvent(QCloseEvent* e) { e->ignore(); }

TurnMenu::TurnMenu(QWidget* parent)
    : ButtonBox(parent,
                {{"サイコロ", nullptr},
                 {"カード", nullptr},
                 {"セーブ", nullptr},
                 {"設定", nullptr},
                 {"終了", nullptr}},
                122) {
  setObjectName(QStringLiteral("turnMenu"));
}

BattleCommandBox::BattleCommandBox(QWidget* parent)
    : ButtonBox(
          parent,
          {{"攻撃", "敵単体に攻撃します"}, {"練成", "敵全体に攻撃します"}, {"カード", nullptr}},
          74) {
  setObjectName(QStringLiteral("battleCommandBox"));
}

}  // namespace perna::view
