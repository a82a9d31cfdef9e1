#include "view/boxes.h"

#include <QCloseEvent>

namespace perna::view {

CommandBox::CommandBox(QWidget* parent, const std::vector<ButtonSpec>& buttons, int height)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(90, height);
  for (size_t i = 0; i < buttons.size(); ++i) {
    auto* b = new QPushButton(QString::fromUtf8(buttons[i].caption), this);
    b->setObjectName(QStringLiteral("Command%1").arg(i + 1));
    b->setGeometry(0, static_cast<int>(24 * i), 89, 25);
    b->setAutoDefault(false);
    if (buttons[i].toolTip) b->setToolTip(QString::fromUtf8(buttons[i].toolTip));
    const int n = static_cast<int>(i) + 1;
    connect(b, &QPushButton::clicked, this, [this, n] { emit clicked(n); });
    Command.push_back(b);
  }
}

void CommandBox::closeEvent(QCloseEvent* e) { e->ignore(); }

Form4::Form4(QWidget* parent)
    : CommandBox(parent,
                 {{"サイコロ", nullptr},
                  {"カード", nullptr},
                  {"セーブ", nullptr},
                  {"設定", nullptr},
                  {"終了", nullptr}},
                 122) {
  setObjectName(QStringLiteral("Form4"));
}

Form5::Form5(QWidget* parent)
    : CommandBox(
          parent,
          {{"攻撃", "敵単体に攻撃します"}, {"練成", "敵全体に攻撃します"}, {"カード", nullptr}},
          74) {
  setObjectName(QStringLiteral("Form5"));
}

}  // namespace perna::view
