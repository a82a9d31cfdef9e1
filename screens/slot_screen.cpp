// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <algorithm>

#include "screens/screens.h"
#include "state/game.h"
#include "view/box_window.h"
#include "view/caption_frame.h"
#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/main_window.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna {
namespace {

// Lets the player pick one of three save slots, either to write the running game to it or to load
// a game from it. RefreshSlots reads the slots through the store and keeps a record, an error text
// and a fault for each, while filling the labels that BuildSlotFrame and BuildPlayerLines made, so
// those must run first. Mouse clicks come in through eventFilter and keys through keyPressEvent,
// and both end in SlotClicked, which checks the kept records and sets selectedSlot_. OkClicked
// then saves or loads that slot, and the outcome goes to the caller through callbacks.
QLabel* SlotLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click goes to the frame
  return l;
}

// Narrows a value label's face so its widest value shows whole in its box.
void FitWidest(QLabel* label, const QStringList& widest) {
  // The box is the label's current size, so the label needs its final geometry and font before
  // this call.
  view::FitToWidest(label, widest, label->size());
}

}  // namespace

// Gives the player a sentence for why a slot was refused. Fault::None yields an empty string, and
// SlotClicked then leaves the reason line out of its message.
QString RefusalReason(Fault fault) {
  switch (fault) {
    case Fault::None:
      break;
    case Fault::File:
      return Tr("ファイルが読めないか、セーブデータの形をしていません");
    case Fault::Settings:
      return Tr("サウンドかメッセージ速度の設定がありえない値です");
    case Fault::Players:
      return Tr("プレイヤーの組み合わせがおかしいようです");
    case Fault::Turn:
      return Tr("ターン数がありえない値です");
    case Fault::Position:
      return Tr("コマがゴールかマップの外にいます");
    case Fault::Board:
      return Tr("マップのマスの並びがおかしいようです");
    case Fault::Stats:
      return Tr("HPかステータスがありえない値です");
    case Fault::Cards:
      return Tr("手持ちのカードがおかしいようです");
    case Fault::Condition:
      return Tr("眠りや回り道などの状態がおかしいようです");
    case Fault::Battle:
      return Tr("戦闘の記録がおかしいようです");
  }
  return {};
}

SlotScreen::SlotScreen(Mode mode, const SaveStore& store, GameState& state, QWidget* parent)
    : QDialog(parent), mode_(mode), store_(store), state_(state) {
  view::MakeFixedBox(this);
  setFixedSize(312, 305);
  view::MarkFocusClearly(this);
  setFont(GameFont(9));
  setWindowTitle(QString());
  promptLabel = new QLabel(mode == Mode::Save ? Tr("データのセーブ先を選択してOKを押してください")
                                              : Tr("ロードするデータを選択してOKを押してください"),
                           this);
  promptLabel->setGeometry(8, 5, 297, 17);
  view::FitTranslatedText(promptLabel);
  for (int i = 0; i < 3; ++i) BuildSlotFrame(i);
  okButton = new QPushButton("OK", this);
  okButton->setGeometry(8, 240, 297, 25);
  // Stays off until SlotClicked accepts a slot.
  okButton->setEnabled(false);
  backButton = new QPushButton("BACK", this);
  backButton->setGeometry(8, 272, 297, 25);
  // Enter presses what has the focus (keyPressEvent).
  okButton->setAutoDefault(false);
  backButton->setAutoDefault(false);
  // The keys start on DATA1: Enter there chooses it, as a click would.
  slotFrames[0]->setFocus();
  connect(okButton, &QPushButton::clicked, this, &SlotScreen::OkClicked);
  connect(backButton, &QPushButton::clicked, this, &SlotScreen::BackClicked);
  showError = MessageBoxOver(this, Tr("ペルナ スゴロク"));
  // Comes last because it writes into the labels and covers built above.
  RefreshSlots();
}

void SlotScreen::BuildSlotFrame(int i) {
  auto* frame = new view::CaptionFrame(QStringLiteral("DATA%1").arg(i + 1), this);
  // The slots start at y 24, 96 and 168; the last ends at 233, just above OK at 240.
  frame->setGeometry(4, 24 + 72 * i, 305, 65);
  frame->SetFillInside(true);
  slotFrames[i] = frame;
  // keyPressEvent finds the current slot by looking for the focused widget among these frames, so
  // they must be able to take the focus.
  frame->setFocusPolicy(Qt::StrongFocus);
  frame->installEventFilter(this);
  for (int side = 0; side < 2; ++side) BuildPlayerLines(frame, i, side);
  auto* line = new QFrame(frame);
  line->setGeometry(152, 32, 1, 25);
  line->setFrameShape(QFrame::VLine);
  line->setAttribute(Qt::WA_TransparentForMouseEvents);
  // "42ターン目"; a language that says "Turn 42" puts the word where the
  // number stood and the number after it.
  const bool wordFirst = text::Translating();
  turnLabels[i] =
      wordFirst ? SlotLabel(frame, {}, 256, 13, 43, 16) : SlotLabel(frame, {}, 224, 13, 24, 16);
  turnLabels[i]->setAlignment((wordFirst ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
  turnLabels[i]->setFont(GameFont(12));
  FitWidest(turnLabels[i], {QStringLiteral("999")});
  QLabel* turnCaption = wordFirst ? SlotLabel(frame, Tr("ターン目"), 192, 16, 56, 12)
                                  : SlotLabel(frame, Tr("ターン目"), 256, 16, 43, 12);
  turnCaption->setFont(GameFont(8));
  if (wordFirst) {
    turnCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    view::FitTranslatedText(turnCaption);
  }
  // Created after the value labels so that it stacks above them: showing it hides the values of an
  // empty or unreadable slot, and hiding it brings them back.
  noDataCovers[i] = new QFrame(frame);
  noDataCovers[i]->setGeometry(8, 16, 289, 42);
  // Without a filled background the labels underneath would show through.
  noDataCovers[i]->setAutoFillBackground(true);
  // The cover lies over the frame and receives the clicks there, so it is watched too; eventFilter
  // maps both to the same slot.
  noDataCovers[i]->installEventFilter(this);
  noDataLabels[i] = SlotLabel(noDataCovers[i], "NO DATA", 0, 10, 289, 22);
  noDataLabels[i]->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  noDataLabels[i]->setFont(GameFont(12, true));
}

// Builds one player's half of a slot: side 0 left of the dividing line at x 152, side 1 right of
// it. The references below pick that player's label arrays, so one body serves both.
void SlotScreen::BuildPlayerLines(QWidget* frame, int i, int side) {
  auto* c = new QFrame(frame);
  c->setGeometry(side == 0 ? 8 : 160, 32, 137, 26);
  c->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto& name = side == 0 ? player0NameLabels : player1NameLabels;
  auto& pos = side == 0 ? player0PositionLabels : player1PositionLabels;
  auto& hp = side == 0 ? player0HpLabels : player1HpLabels;
  auto& hpm = side == 0 ? player0MaxHpLabels : player1MaxHpLabels;
  name[i] = SlotLabel(c, {}, 0, 0, 83, 13);
  name[i]->setFont(GameFont(9.75, true));
  pos[i] = SlotLabel(c, {}, 88, 0, 49, 13);
  pos[i]->setFont(GameFont(8));
  if (text::Translating()) {
    // English places run longer ("Mountain 4-10"): the name keeps the room
    // the longer name takes, the place the rest of the line.
    const QFontMetrics fm(name[i]->font());
    // Measured over all the character names, not just this slot's, so the columns line up from
    // slot to slot.
    int widest = 0;
    for (const std::string& n : state_.characterNames) {
      widest = std::max(widest, fm.horizontalAdvance(Tr(n.c_str())));
    }
    // The line is 137 wide with a gap of 4. If the widest name takes 60, the name gets 64 and the
    // place starts at 68 with 69 left; the cap of 83 keeps at least 50 for the place.
    const int nameWidth = std::min(83, widest + 4);
    name[i]->setGeometry(0, 0, nameWidth, 13);
    pos[i]->setGeometry(nameWidth + 4, 0, 137 - nameWidth - 4, 13);
    pos[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // "HP 116/170": laid out as one line once the numbers are known.
  QLabel* caption = SlotLabel(c, "HP", 32, 14, 24, 12);
  hp[i] = SlotLabel(c, {}, 56, 14, 24, 12);
  QLabel* slash = SlotLabel(c, "/", 80, 14, 16, 12);
  hpm[i] = SlotLabel(c, {}, 96, 14, 41, 12);
  // Two entries per slot: the right-hand player of DATA2 (i = 1, side = 1) is entry 3.
  // RefreshSlots uses the same index.
  hpLines_[2 * i + side] = {caption, hp[i], slash, hpm[i]};
  // Waits until here because the branch above may have changed the label's width.
  FitWidest(pos[i], view::WidestPlaceTexts());
}

bool SlotScreen::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    for (int i = 0; i < 3; ++i) {
      if (o == slotFrames[i] || o == noDataCovers[i]) {
        SlotClicked(i);
        // The release is used up here and goes no further.
        return true;
      }
    }
  }
  return QDialog::eventFilter(o, e);
}

void SlotScreen::keyPressEvent(QKeyEvent* e) {
  const int n = e->key() - Qt::Key_1;
  // Keys 1 to 3 give n = 0 to 2. The keypad modifier is masked out so that the number pad works as
  // well, while combinations such as Ctrl+1 are not taken as a slot choice.
  if (n >= 0 && n < 3 && (e->modifiers() & ~Qt::KeypadModifier) == 0) {
    SlotClicked(n);
    return;
  }
  // When the focus is not on a slot, the search runs to the end and the result is not below 3,
  // which the tests below rely on.
  const int focusedSlot = static_cast<int>(
      std::find(slotFrames.begin(), slotFrames.end(), focusWidget()) - slotFrames.begin());
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (backButton->hasFocus()) {
      backButton->click();
    } else if (okButton->hasFocus()) {
      okButton->click();
    } else if (focusedSlot < 3) {
      SlotClicked(focusedSlot);
    }
    // Enter stops here in every case, so QDialog's own handling of it does not run.
    return;
  }
  if (focusedSlot < 3 && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
    // Between the slots, stopping at the ends.
    const int to = std::clamp(focusedSlot + (e->key() == Qt::Key_Down ? 1 : -1), 0, 2);
    slotFrames[to]->setFocus(Qt::TabFocusReason);
    return;
  }
  QDialog::keyPressEvent(e);
}

// Reads all three slots afresh. The old record, error and fault are cleared before anything else,
// so a slot that has since become empty or unreadable cannot keep a loadable record. The selection
// is left as it was.
void SlotScreen::RefreshSlots() {
  for (int n = 0; n < 3; ++n) {
    state_.saveSlotUsed[n] = store_.Exists(n) ? 1 : 0;
    slotRecords[n].reset();
    slotErrors[n].clear();
    slotFaults[n] = Fault::None;
    noDataCovers[n]->setToolTip({});
    if (!state_.saveSlotUsed[n]) {
      noDataLabels[n]->setText("NO DATA");
      noDataCovers[n]->show();
      continue;
    }
    SaveStore::Read r = store_.Load(n);
    if (!r.game) {
      // The record stays empty here, which is what makes SlotClicked refuse the slot for loading;
      // the error and fault are kept for its message.
      slotErrors[n] = r.error;
      slotFaults[n] = r.fault;
      noDataLabels[n]->setText(Tr("読めないデータ"));
      noDataCovers[n]->setToolTip(RefusalReason(r.fault));
      noDataCovers[n]->show();
      continue;
    }
    const SavedGame& g = *r.game;
    slotRecords[n] = g;
    turnLabels[n]->setText(QString::number(g.turnNumber));
    for (int p = 0; p < 2; ++p) {
      const PlayerState& ps = g.players[p];
      (p == 0 ? player0NameLabels : player1NameLabels)[n]->setText(
          Tr(state_.characterNames[ps.character].c_str()));
      (p == 0 ? player0HpLabels : player1HpLabels)[n]->setText(QString::number(ps.hp));
      (p == 0 ? player0MaxHpLabels : player1MaxHpLabels)[n]->setText(QString::number(ps.maxHp));
      (p == 0 ? player0PositionLabels : player1PositionLabels)[n]->setText(
          QString::fromStdString(Game::PositionLabel(ps.position, g.mapScale)));
      // Must follow the texts above, since the layout is measured from them.
      LayOutHpLine(hpLines_[2 * n + p]);
    }
    noDataCovers[n]->hide();
  }
}

void SlotScreen::LayOutHpLine(const std::array<QLabel*, 4>& line) {
  // Each part as wide as its text, a space after "HP", from where the line
  // starts; in design (1x) pixels, so any scale keeps it.
  const int scale = view::ScaleOf(line[0]);
  int x = 32;
  for (QLabel* l : line) {
    const QFontMetrics fm(l->font());
    QString text = l->text();
    if (l == line[0]) text += QLatin1Char(' ');
    // The font is measured in scaled pixels, so the width is divided back, rounded up, with one
    // pixel to spare: at scale 2 an advance of 25 gives (25 + 1) / 2 + 1 = 14.
    const int w = (fm.horizontalAdvance(text) + scale - 1) / scale + 1;
    view::PlaceScaled(l, QRect(x, 14, w, 12));
    x += w;
  }
}

// Colours the frame and its cover alike, so the highlight shows whether or not the slot holds a
// game. Starting from the application palette each time means that painting with false fully
// undoes an earlier highlight.
void SlotScreen::Paint(int slot, bool selected) {
  const QPalette base = QApplication::palette();
  QPalette pal = base;
  const QColor bg = base.color(selected ? QPalette::Highlight : QPalette::Button);
  const QColor fg = base.color(selected ? QPalette::HighlightedText : QPalette::ButtonText);
  pal.setColor(QPalette::Window, bg);
  pal.setColor(QPalette::WindowText, fg);
  slotFrames[slot]->setPalette(pal);
  noDataCovers[slot]->setPalette(pal);
}

// When saving, any slot may be chosen, even an empty or unreadable one. When loading, only a slot
// with a record is accepted.
void SlotScreen::SlotClicked(int index) {
  for (int i = 0; i < 3; ++i) Paint(i, false);
  const bool loadable = slotRecords[index].has_value();
  if (mode_ == Mode::Load && !loadable) {
    // A refused slot also drops an earlier choice, so OK cannot load a slot that is no longer
    // highlighted.
    selectedSlot_ = -1;
    okButton->setEnabled(false);
    // The keys stay on the slot: Enter there again says why it cannot load.
    slotFrames[index]->setFocus();
    if (slotErrors[index].isEmpty()) {
      Paint(index, true);
      // The first choice of an empty slot only highlights it; choosing the same one again brings
      // up the message.
      if (emptyChosen_ == index) showError(Shown(F("DATA%d にはデータがありません", index + 1)));
      emptyChosen_ = index;
    } else {
      const QString reason = RefusalReason(slotFaults[index]);
      showError(Shown(F("DATA%d は壊れているみたいだ…", index + 1)) + "\n" +
                (reason.isEmpty() ? QString() : reason + "\n") +
                Tr("このデータはロードできません"));
    }
    return;
  }
  emptyChosen_ = -1;
  selectedSlot_ = index;
  Paint(index, true);
  okButton->setEnabled(true);
  // A second Enter then confirms the slot.
  okButton->setFocus();
}

void SlotScreen::OkClicked() {
  if (selectedSlot_ < 0) return;
  if (mode_ == Mode::Save) {
    QString error;
    if (!store_.Save(selectedSlot_, CaptureSavedGame(state_), &error)) {
      // The box stays open after a failed save, and the slots are read again to show what the
      // store now holds.
      showError(Tr("セーブできませんでした…") + "\n" + error);
      RefreshSlots();
      return;
    }
    state_.saveSlotUsed[selectedSlot_] = 1;
    if (onSaved) onSaved();
    RefreshSlots();
    return;
  }
  if (!slotRecords[selectedSlot_]) return;
  // A copy, so the game handed to onLoad does not depend on slotRecords, which RefreshSlots
  // resets.
  const SavedGame g = *slotRecords[selectedSlot_];
  hide();
  if (onLoad) onLoad(g);
}

// Saving ends the dialog with result 0; loading only hides it and leaves the next step to onBack.
void SlotScreen::BackClicked() {
  hide();
  if (mode_ == Mode::Save) {
    done(0);
  } else if (onBack) {
    onBack();
  }
}

void SlotScreen::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A slot already chosen, even an empty one, keeps the focus where it was.
  if (selectedSlot_ < 0 && emptyChosen_ < 0) slotFrames[0]->setFocus();
}

void SlotScreen::reject() {
  // Escape and the window's close box act as "BACK".
  BackClicked();
}

}  // namespace perna
