#include <QCheckBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

#include "perna_version.h"
#include "screens/screens.h"

namespace perna {

SettingsScreen::SettingsScreen(GameState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), state_(state) {
  setFixedSize(312, 143);
  setFont(GameFont(9));
  setWindowTitle(QString());
  Check1 = new QCheckBox(QStringLiteral("音を鳴らす"), this);
  Check1->setGeometry(8, 8, 81, 17);
  auto* frame = new QGroupBox(QStringLiteral("メッセージスピード"), this);
  frame->setGeometry(8, 32, 297, 41);
  // The index of each option is the message speed it stands for.
  Option1[3] = new QRadioButton(QStringLiteral("速い"), frame);
  Option1[3]->setGeometry(32, 16, 57, 17);
  Option1[1] = new QRadioButton(QStringLiteral("普通"), frame);
  Option1[1]->setGeometry(120, 16, 65, 17);
  Option1[2] = new QRadioButton(QStringLiteral("遅い"), frame);
  Option1[2]->setGeometry(208, 16, 57, 17);
  Command1 = new QPushButton("OK", this);
  Command1->setGeometry(8, 80, 297, 25);
  Command2 = new QPushButton("ABOUT", this);
  Command2->setGeometry(8, 112, 297, 25);
  setTabOrder(Command1, Command2);
  setTabOrder(Command2, Check1);
  setTabOrder(Check1, Option1[3]);
  setTabOrder(Option1[3], Option1[2]);
  setTabOrder(Option1[2], Option1[1]);
  connect(Command1, &QPushButton::clicked, this, &SettingsScreen::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &SettingsScreen::Command2_Click);
  showAbout = [this](const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), text, QMessageBox::Ok,
                    this);
    box.exec();
  };

  Check1->setChecked(state_.soundOn == 1);
  const int speed = state_.messageSpeed >= 1 && state_.messageSpeed <= 3 ? state_.messageSpeed : 1;
  Option1[speed]->setChecked(true);
}

void SettingsScreen::Command1_Click() {
  state_.soundOn = Check1->isChecked() ? 1 : 0;
  state_.messageSpeed = Option1[1]->isChecked() ? 1 : Option1[2]->isChecked() ? 2 : 3;
  accept();
}

QString SettingsScreen::VersionText() {
  return QStringLiteral(
             "ペルナ スゴロク Ver.%1\n\n"
             "このゲームはフリーソフトウェアです。\n"
             "GNU 一般公衆利用許諾書(GPL)バージョン3\n"
             "またはそれ以降の条件で再配布・改変できます。\n"
             "無保証です。詳しくは LICENSE をご覧ください。")
      .arg(QString::fromLatin1(kVersion));
}

void SettingsScreen::Command2_Click() {
  if (showAbout) showAbout(VersionText());
}

}  // namespace perna
