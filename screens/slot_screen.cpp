#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

#include "screens/screens.h"
#include "state/game.h"

namespace perna {
namespace {

QLabel* SlotLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click goes to the frame
  return l;
}

}  // namespace

SlotScreen::SlotScreen(Mode mode, const SaveStore& store, GameState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      mode_(mode),
      store_(store),
      state_(state) {
  setFixedSize(312, 305);
  setFont(GameFont(9));
  setWindowTitle(QString());
  lbl_Msg = new QLabel(mode == Mode::Save
                           ? QStringLiteral("データのセーブ先を選択してOKを押してください")
                           : QStringLiteral("ロードするデータを選択してOKを押してください"),
                       this);
  lbl_Msg->setGeometry(8, 5, 297, 17);
  for (int i = 0; i < 3; ++i) {
    auto* frame = new QGroupBox(QStringLiteral("DATA%1").arg(i + 1), this);
    frame->setGeometry(4, 24 + 72 * i, 305, 65);
    frame->setAutoFillBackground(true);
    fram_Data[i] = frame;
    frame->installEventFilter(this);
    for (int side = 0; side < 2; ++side) {
      auto* c = new QFrame(frame);
      c->setGeometry(side == 0 ? 8 : 160, 32, 137, 26);
      c->setAttribute(Qt::WA_TransparentForMouseEvents);
      auto& name = side == 0 ? lbl_Name1 : lbl_Name2;
      auto& pos = side == 0 ? lbl_Pos1 : lbl_Pos2;
      auto& hp = side == 0 ? lbl_Hp1 : lbl_Hp2;
      auto& hpm = side == 0 ? lbl_Hpm1 : lbl_Hpm2;
      name[i] = SlotLabel(c, {}, 0, 0, 83, 13);
      name[i]->setFont(GameFont(9.75, true));
      pos[i] = SlotLabel(c, {}, 88, 0, 49, 13);
      pos[i]->setFont(GameFont(8));
      SlotLabel(c, "HP", 32, 14, 24, 12);
      hp[i] = SlotLabel(c, {}, 56, 14, 24, 12);
      SlotLabel(c, "/", 80, 14, 16, 12);
      hpm[i] = SlotLabel(c, {}, 96, 14, 41, 12);
    }
    auto* line = new QFrame(frame);
    line->setGeometry(152, 32, 1, 25);
    line->setFrameShape(QFrame::VLine);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    lbl_Turn[i] = SlotLabel(frame, {}, 224, 13, 24, 16);
    lbl_Turn[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbl_Turn[i]->setFont(GameFont(12));
    SlotLabel(frame, QStringLiteral("ターン目"), 256, 16, 43, 12)->setFont(GameFont(8));
    fram_ND[i] = new QFrame(frame);
    fram_ND[i]->setGeometry(8, 16, 289, 42);
    fram_ND[i]->setAutoFillBackground(true);
    fram_ND[i]->installEventFilter(this);
    lbl_ND[i] = SlotLabel(fram_ND[i], "NO DATA", 0, 10, 289, 22);
    lbl_ND[i]->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    lbl_ND[i]->setFont(GameFont(12, true));
  }
  Command1 = new QPushButton("OK", this);
  Command1->setGeometry(8, 240, 297, 25);
  Command1->setEnabled(false);
  Command2 = new QPushButton("BACK", this);
  Command2->setGeometry(8, 272, 297, 25);
  connect(Command1, &QPushButton::clicked, this, &SlotScreen::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &SlotScreen::Command2_Click);
  showError = [this](const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ペルナ スゴロク"), text, QMessageBox::Ok,
                    this);
    box.exec();
  };
  RefreshSlots();
}

bool SlotScreen::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    for (int i = 0; i < 3; ++i) {
      if (o == fram_Data[i] || o == fram_ND[i]) {
        fram_Data_Click(i);
        return true;
      }
    }
  }
  return QDialog::eventFilter(o, e);
}

void SlotScreen::RefreshSlots() {
  for (int n = 0; n < 3; ++n) {
    state_.saveSlotUsed[n] = store_.Exists(n) ? 1 : 0;
    slotRecords[n].reset();
    slotErrors[n].clear();
    if (!state_.saveSlotUsed[n]) {
      lbl_ND[n]->setText("NO DATA");
      fram_ND[n]->show();
      continue;
    }
    SaveStore::Read r = store_.Load(n);
    if (!r.game) {
      slotErrors[n] = r.error;
      lbl_ND[n]->setText(QStringLiteral("読めないデータ"));
      fram_ND[n]->show();
      continue;
    }
    const SavedGame& g = *r.game;
    slotRecords[n] = g;
    lbl_Turn[n]->setText(QString::number(g.turnNumber));
    for (int p = 0; p < 2; ++p) {
      const PlayerState& ps = g.players[p];
      (p == 0 ? lbl_Name1 : lbl_Name2)[n]->setText(
          QString::fromStdString(state_.characterNames[ps.character]));
      (p == 0 ? lbl_Hp1 : lbl_Hp2)[n]->setText(QString::number(ps.hp));
      (p == 0 ? lbl_Hpm1 : lbl_Hpm2)[n]->setText(QString::number(ps.maxHp));
      (p == 0 ? lbl_Pos1 : lbl_Pos2)[n]->setText(
          QString::fromStdString(Game::PositionLabel(ps.position, g.mapScale)));
    }
    fram_ND[n]->hide();
  }
}

void SlotScreen::Paint(int slot, bool selected) {
  const QPalette base = QApplication::palette();
  QPalette pal = base;
  const QColor bg = base.color(selected ? QPalette::Highlight : QPalette::Button);
  const QColor fg = base.color(selected ? QPalette::HighlightedText : QPalette::ButtonText);
  pal.setColor(QPalette::Window, bg);
  pal.setColor(QPalette::WindowText, fg);
  fram_Data[slot]->setPalette(pal);
  fram_ND[slot]->setPalette(pal);
}

void SlotScreen::fram_Data_Click(int index) {
  for (int i = 0; i < 3; ++i) Paint(i, false);
  const bool loadable = slotRecords[index].has_value();
  if (mode_ == Mode::Load && !loadable) {
    Command1->setEnabled(false);
    if (!slotErrors[index].isEmpty()) {
      showError(QStringLiteral("DATA%1 は壊れているみたいだ…\nこのデータはロードできません")
                    .arg(index + 1));
    }
    return;
  }
  selectedSlot_ = index;
  Paint(index, true);
  Command1->setEnabled(true);
  Command1->setFocus();
}

void SlotScreen::Command1_Click() {
  if (selectedSlot_ < 0) return;
  if (mode_ == Mode::Save) {
    QString error;
    if (!store_.Save(selectedSlot_, CaptureSavedGame(state_), &error)) {
      showError(QStringLiteral("セーブできませんでした…\n%1").arg(error));
      RefreshSlots();
      return;
    }
    state_.saveSlotUsed[selectedSlot_] = 1;
    if (onSaved) onSaved();
    RefreshSlots();
    return;
  }
  if (!slotRecords[selectedSlot_]) return;
  const SavedGame g = *slotRecords[selectedSlot_];
  hide();
  if (onLoad) onLoad(g);
}

void SlotScreen::Command2_Click() {
  hide();
  if (mode_ == Mode::Save) {
    done(0);
  } else if (onBack) {
    onBack();
  }
}

void SlotScreen::reject() {
  // Escape and the window's close box act as "BACK".
  Command2_Click();
}

}  // namespace perna
