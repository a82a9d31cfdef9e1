#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include "screens/screens.h"
#include "state/game.h"
#include "view/blit.h"

namespace perna {

QFont GameFont(double pointSize, bool bold) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  return f;
}

namespace {

QPushButton* MakeButton(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(x, y, w, h);
  return b;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

// The built-in pictures with their colour key made transparent.
QPixmap Sheet(const QString& name) {
  return QPixmap::fromImage(view::KeyToAlpha(QImage(QStringLiteral(":/sheets/") + name)));
}

}  // namespace

// ---------------------------------------------------------------- title

TitleScreen::TitleScreen(QWidget* parent) : QWidget(parent) {
  setFont(GameFont(9));
  setWindowTitle(QStringLiteral("ペルナ スゴロク"));
  setFixedSize(312, 192);
  Image1 = Label(this, {}, 8, 0, 300, 90);
  Image1->setPixmap(Sheet("title.png"));
  cmd_new = MakeButton(this, "NEW", 8, 96, 297, 25);
  cmd_load = MakeButton(this, "LOAD", 8, 128, 297, 25);
  cmd_end = MakeButton(this, "END", 8, 160, 297, 25);
  const char* captions[3] = {"1P", "2P", "BACK"};
  for (int i = 0; i < 3; ++i) {
    cmd_player[i] = MakeButton(this, captions[i], 8 + 104 * i, 96, 89, 25);
    cmd_player[i]->hide();
    connect(cmd_player[i], &QPushButton::clicked, this, [this, i] { cmd_player_Click(i); });
  }
  connect(cmd_new, &QPushButton::clicked, this, &TitleScreen::cmd_new_Click);
  connect(cmd_load, &QPushButton::clicked, this, &TitleScreen::cmd_load_Click);
  connect(cmd_end, &QPushButton::clicked, this, &TitleScreen::cmd_end_Click);
}

void TitleScreen::cmd_new_Click() {
  cmd_new->hide();
  for (auto* b : cmd_player) b->show();
  cmd_player[0]->setFocus();
}

void TitleScreen::cmd_player_Click(int index) {
  for (auto* b : cmd_player) b->hide();
  cmd_new->show();
  cmd_new->setFocus();
  if (index == 2) return;
  if (onNewGame) onNewGame(index);
}

void TitleScreen::cmd_load_Click() {
  if (onLoad) onLoad();
}

void TitleScreen::cmd_end_Click() {
  if (onEnd) onEnd();
}

// ---------------------------------------------------------------- set-up

void ApplySetup(Game& g, const SetupChoice& c) {
  g.SetUpNewGame({c.character0IsPlayer0, false, c.player1Computer, c.mapScale, c.tutorial});
}

SetupScreen::SetupScreen(int mode, QWidget* parent) : QWidget(parent) {
  setFont(GameFont(9));
  setWindowTitle(QStringLiteral("ペルナ スゴロク"));
  setFixedSize(312, 447);
  Label(this, QStringLiteral("操作するキャラクターとマップの長さを選択してください"), 8, 8, 297,
        17);

  const QString names[2] = {QStringLiteral("ヴォルカス"), QStringLiteral("ミトリアス")};
  const QString good[2] = {QStringLiteral("練成力・瞬発力が高い"),
                           QStringLiteral("攻撃力・HPが高い")};
  const QString bad[2] = {QStringLiteral("攻撃力・HPが低い"),
                          QStringLiteral("練成力・瞬発力が低い")};
  for (int c = 0; c < 2; ++c) {
    auto* frame = new QGroupBox(names[c], this);
    frame->setGeometry(8 + 152 * c, 32, 145, 273);
    Label(frame, good[c], 8, 16, 121, 17);
    Label(frame, bad[c], 8, 32, 129, 17);
    QLabel* portrait =
        c == 0 ? Label(frame, {}, 48, 80, 44, 152) : Label(frame, {}, 40, 56, 70, 177);
    portrait->setPixmap(Sheet(c == 0 ? "heroA_00.png" : "heroB_00.png"));
    portrait->setToolTip(c == 0 ? QStringLiteral("素材カードがあれば無敵だぜ")
                                : QStringLiteral("体力には自信があるよ"));
    (c == 0 ? chara0Portrait : chara1Portrait) = portrait;
    auto& opts = c == 0 ? opt_chara1 : opt_chara2;
    auto* group = new QButtonGroup(frame);
    const char* captions[3] = {"1P", "2P", "COM"};
    const int xs[3] = {8, 48, 88};
    const int ws[3] = {41, 41, 49};
    for (int i = 0; i < 3; ++i) {
      opts[i] = new QRadioButton(captions[i], frame);
      opts[i]->setGeometry(xs[i], 248, ws[i], 17);
      group->addButton(opts[i], i);
      connect(opts[i], &QRadioButton::toggled, this, [this, c](bool on) {
        if (!on) return;
        if (c == 0)
          opt_chara1_Click();
        else
          opt_chara2_Click();
      });
    }
  }
  auto* frame2 = new QGroupBox(QStringLiteral("マップの長さ(短いほど難易度高)"), this);
  frame2->setGeometry(8, 312, 297, 41);
  const QString maps[3] = {QStringLiteral("短い"), QStringLiteral("普通"), QStringLiteral("長い")};
  for (int i = 0; i < 3; ++i) {
    opt_map[i] = new QRadioButton(maps[i], frame2);
    opt_map[i]->setGeometry(32 + 88 * i, 16, 81, 17);
  }
  opt_map[1]->setChecked(true);
  chk_Tutorial =
      new QCheckBox(QStringLiteral("ゲーム中に二人に操作方法などをガイドしてもらう"), this);
  chk_Tutorial->setGeometry(8, 360, 297, 17);
  chk_Tutorial->setToolTip(QStringLiteral("ゲーム中に二人が操作方法などをガイドしてくれます"));
  chk_Tutorial->setChecked(true);
  cmd_ok = MakeButton(this, "OK", 8, 384, 297, 25);
  cmd_back = MakeButton(this, "BACK", 8, 416, 297, 25);
  connect(cmd_ok, &QPushButton::clicked, this, [this] {
    if (onOk) onOk(Choice());
  });
  connect(cmd_back, &QPushButton::clicked, this, [this] {
    if (onBack) onBack();
  });

  // The title screen's presets.
  if (mode == 0) {
    Select(opt_chara1[0]);
    opt_chara1[1]->setEnabled(false);
    Select(opt_chara2[2]);
    opt_chara2[1]->setEnabled(false);
  } else {
    Select(opt_chara1[0]);
    opt_chara1[2]->setEnabled(false);
    Select(opt_chara2[1]);
    opt_chara2[2]->setEnabled(false);
  }
}

void SetupScreen::Select(QRadioButton* b) { b->setChecked(true); }

void SetupScreen::opt_chara1_Click() {
  if (opt_chara1[0]->isChecked() && opt_chara2[0]->isChecked()) {
    Select(opt_chara2[1]->isEnabled() ? opt_chara2[1] : opt_chara2[2]);
  } else if (opt_chara1[1]->isChecked() && opt_chara2[1]->isChecked()) {
    Select(opt_chara2[0]);
  } else if (opt_chara1[2]->isChecked() && opt_chara2[2]->isChecked()) {
    Select(opt_chara2[0]);
  }
}

void SetupScreen::opt_chara2_Click() {
  if (opt_chara2[0]->isChecked() && opt_chara1[0]->isChecked()) {
    Select(opt_chara1[1]->isEnabled() ? opt_chara1[1] : opt_chara1[2]);
  } else if (opt_chara2[1]->isChecked() && opt_chara1[1]->isChecked()) {
    Select(opt_chara1[0]);
  } else if (opt_chara2[2]->isChecked() && opt_chara1[2]->isChecked()) {
    Select(opt_chara1[0]);
  }
}

SetupChoice SetupScreen::Choice() const {
  SetupChoice c;
  if (opt_chara1[0]->isChecked()) {
    c.character0IsPlayer0 = true;
    c.player1Computer = opt_chara2[2]->isChecked();
  } else {
    c.character0IsPlayer0 = false;
    c.player1Computer = opt_chara1[2]->isChecked();
  }
  c.mapScale = opt_map[0]->isChecked() ? 2 : opt_map[1]->isChecked() ? 3 : 4;
  c.tutorial = chk_Tutorial->isChecked();
  return c;
}

}  // namespace perna
