// SPDX-License-Identifier: GPL-3.0-or-later
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "screens/screens.h"
#include "state/game.h"
#include "state/text.h"
#include "view/blit.h"
#include "view/box_window.h"
#include "view/caption_frame.h"
#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna {

// Provides the title screen, the new-game set-up screen, and the font, message box and placing
// helpers they share with other screens. The title screen turns its buttons into callbacks, with
// NEW opening a row of mode buttons in its own place. The set-up screen presets its choices from
// the mode it is given, then keeps its two groups of player options from ever holding the same
// one. Pressing OK there reads the buttons into a SetupChoice, which ApplySetup passes on to the
// game.
QFont GameFont(double pointSize, bool bold) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  return f;
}

// A message box that sizes itself to its text. Its margins and button width come from Space, first
// here and later whenever its font changes.
TextBox::TextBox(const QString& title, const QString& text, QWidget* parent) : QDialog(parent) {
  view::MakeFixedBox(this);
  setWindowTitle(title);
  textLabel = new QLabel(text, this);
  // Shows the text as it is, so characters such as "<" are not read as markup.
  textLabel->setTextFormat(Qt::PlainText);
  // A face of its own, which the window scale sets larger: under the style
  // sheet of the box it opens over, an inherited one would stay as polished.
  textLabel->setFont(GameFont(9));
  // A button like the game's others: its face, no icon of the style's.
  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setFont(GameFont(9));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  // As large as the text and the button ask, at every scale.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(textLabel);
  layout->addWidget(okButton, 0, Qt::AlignRight);
  // Space uses both the layout and the button, so it must come after them. For the same reason the
  // box's own font should not be set earlier in the constructor: the font change could reach Space
  // through changeEvent before the layout exists.
  Space(1);
}

void TextBox::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The window scale sets the box's font n times as large; the room around
  // the text grows with it.
  if (e->type() == QEvent::FontChange) Space(view::ScaleOf(this));
}

// At scale 2 the margins and spacing become 24 and the button is at least 160 wide.
void TextBox::Space(int scale) {
  layout()->setContentsMargins(QMargins(12, 12, 12, 12) * scale);
  layout()->setSpacing(12 * scale);
  okButton->setMinimumWidth(80 * scale);
}

// Returns a function that opens a new box with the given text on each call. It holds a plain
// pointer to the parent, so it must not be called once the parent is gone.
std::function<void(const QString&)> MessageBoxOver(QWidget* parent, const QString& title) {
  return [parent, title](const QString& text) {
    // Window-modal without a loop of its own: the screen under it may close
    // (and go) while it is open, and takes the box with it.
    auto* box = new TextBox(title, text, parent);
    // Frees each box as it closes; otherwise they would pile up as children of the parent until it
    // goes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the code after a message runs while the box is still showing.
    box->open();
  };
}

QPushButton* PlacedButton(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* b = new QPushButton(text, parent);
  b->setGeometry(x, y, w, h);
  return b;
}

QLabel* PlacedLabel(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

namespace {

// The built-in pictures with their colour key made transparent.
QPixmap Sheet(const QString& name) {
  return QPixmap::fromImage(view::KeyToAlpha(QImage(QStringLiteral(":/sheets/") + name)));
}

}  // namespace

// ---------------------------------------------------------------- title

TitleScreen::TitleScreen(QWidget* parent) : QWidget(parent) {
  setFont(GameFont(9));
  setWindowTitle(Tr("ペルナ スゴロク"));
  setFixedSize(312, 192);
  view::MarkFocusClearly(this);
  titlePicture = PlacedLabel(this, {}, 8, 0, 300, 90);
  titlePicture->setPixmap(Sheet(text::Translating() ? QStringLiteral("title_en.png") : QStringLiteral("title.png")));
  newButton = PlacedButton(this, "NEW", 8, 96, 297, 25);
  loadButton = PlacedButton(this, "LOAD", 8, 128, 297, 25);
  endButton = PlacedButton(this, "END", 8, 160, 297, 25);
  // 1P, 2P, NET and BACK share NEW's row.
  const char* captions[3] = {"1P", "2P", "BACK"};
  // BACK is the third mode button but sits in the fourth column, at x 236, leaving x 160 for NET.
  // ModeClicked gets the button's index, not its column.
  const int columns[3] = {0, 1, 3};
  for (int i = 0; i < 3; ++i) {
    modeButtons[i] = PlacedButton(this, captions[i], 8 + 76 * columns[i], 96, 69, 25);
    modeButtons[i]->hide();
    connect(modeButtons[i], &QPushButton::clicked, this, [this, i] { ModeClicked(i); });
  }
  netButton = PlacedButton(this, "NET", 8 + 76 * 2, 96, 69, 25);
  netButton->hide();
  // NET is created after the mode buttons, so without these two calls it would come after BACK.
  // The arrow keys follow this order too.
  setTabOrder(modeButtons[1], netButton);
  setTabOrder(netButton, modeButtons[2]);
  connect(netButton, &QPushButton::clicked, this, [this] {
    // Index 2 is BACK's: it puts the row away without starting a game, and then onNet is told.
    ModeClicked(2);
    if (onNet) onNet();
  });
  continueButton = PlacedButton(this, Tr("続きから"), 8, 128, 145, 25);
  view::FitTranslatedText(continueButton);
  continueButton->hide();
  // Places the button between NEW and LOAD for Tab and the arrow keys, although it was created
  // after both.
  setTabOrder(newButton, continueButton);
  setTabOrder(continueButton, loadButton);
  connect(continueButton, &QPushButton::clicked, this, [this] {
    if (onContinue) onContinue();
  });
  connect(newButton, &QPushButton::clicked, this, &TitleScreen::NewClicked);
  connect(loadButton, &QPushButton::clicked, this, &TitleScreen::LoadClicked);
  connect(endButton, &QPushButton::clicked, this, &TitleScreen::EndClicked);
}

void TitleScreen::NewClicked() {
  newButton->hide();
  for (auto* b : modeButtons) b->show();
  netButton->show();
  // NEW has just been hidden, so the focus moves to the first button that took its place.
  modeButtons[0]->setFocus();
}

// Puts NEW back first, so the title is in its opening state before any callback runs. BACK (2)
// stops there; 1P and 2P pass 0 or 1 to onNewGame.
void TitleScreen::ModeClicked(int index) {
  for (auto* b : modeButtons) b->hide();
  netButton->hide();
  newButton->show();
  newButton->setFocus();
  if (index == 2) return;
  if (onNewGame) onNewGame(index);
}

void TitleScreen::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
      // Steps along the tab order, which passes over hidden buttons, so the same keys work whether
      // NEW or the mode row is showing.
      focusNextPrevChild(false);
      return;
    case Qt::Key_Down:
    case Qt::Key_Right:
      focusNextPrevChild(true);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isVisible()) b->click();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

void TitleScreen::ShowContinue(bool shown) {
  continueButton->setVisible(shown);
  // With the continue button shown, which spans x 8 to 153, LOAD shrinks to 160 to 305; otherwise
  // it takes the whole row. The rectangles are in design pixels and PlaceScaled fits them to the
  // current window scale, as this may be called after the scale has changed.
  view::PlaceScaled(loadButton, shown ? QRect(160, 128, 145, 25) : QRect(8, 128, 297, 25));
}

void TitleScreen::LoadClicked() {
  if (onLoad) onLoad();
}

void TitleScreen::EndClicked() {
  if (onEnd) onEnd();
}

// ---------------------------------------------------------------- set-up

void ApplySetup(Game& g, const SetupChoice& c) {
  // The values are matched by position, so their order must follow the fields of the type
  // SetUpNewGame takes. The second is false for every game started from here.
  g.SetUpNewGame({c.character0IsPlayer0, false, c.player1Computer, c.mapScale, c.tutorial});
}

SetupScreen::SetupScreen(int mode, QWidget* parent) : QWidget(parent) {
  setFont(GameFont(9));
  setWindowTitle(Tr("ペルナ スゴロク"));
  setFixedSize(kDesignSize);
  view::MarkFocusClearly(this);
  view::FitTranslatedText(
      PlacedLabel(this, Tr("操作するキャラクターとマップの長さを選択してください"), 8, 8, 297, 17));
  for (int c = 0; c < 2; ++c) BuildCharacterFrame(c);
  BuildMapAndGuide();
  okButton = PlacedButton(this, "OK", 8, 384, 297, 25);
  backButton = PlacedButton(this, "BACK", 8, 416, 297, 25);
  connect(okButton, &QPushButton::clicked, this, [this] {
    // The buttons are read at the moment of the click, so the caller gets the final choice.
    if (onOk) onOk(Choice());
  });
  connect(backButton, &QPushButton::clicked, this, [this] {
    if (onBack) onBack();
  });
  // Must come after both character frames are built: checking an option runs the clash handlers,
  // which read the buttons of both.
  ApplyPresets(mode);
  view::FocusCheckedRadio(this);
  // The screen opens with the keys on "OK": Enter starts the game.
  okButton->setFocus();
}

// Builds the frame for character 0 or 1, with c picking the texts, the portrait and the column, at
// x 8 or 160.
void SetupScreen::BuildCharacterFrame(int c) {
  const QString names[2] = {Tr("ヴォルカス"), Tr("ミトリアス")};
  const QString good[2] = {Tr("練成力・瞬発力が高い"), Tr("攻撃力・HPが高い")};
  const QString bad[2] = {Tr("攻撃力・HPが低い"), Tr("練成力・瞬発力が低い")};
  auto* frame = new view::CaptionFrame(names[c], this);
  frame->setGeometry(8 + 152 * c, 32, 145, 273);
  view::FitTranslatedText(PlacedLabel(frame, good[c], 8, 16, 121, 17));
  view::FitTranslatedText(PlacedLabel(frame, bad[c], 8, 32, 129, 17));
  QLabel* portrait =
      c == 0 ? PlacedLabel(frame, {}, 48, 80, 44, 152) : PlacedLabel(frame, {}, 40, 56, 70, 177);
  portrait->setPixmap(Sheet(c == 0 ? "heroA_00.png" : "heroB_00.png"));
  portrait->setToolTip(c == 0 ? Tr("素材カードがあれば無敵だぜ") : Tr("体力には自信があるよ"));
  (c == 0 ? character0Portrait : character1Portrait) = portrait;
  auto& opts = c == 0 ? character0Players : character1Players;
  // The group makes the three options exclusive within this frame only. Clashes between the two
  // frames are settled by the handlers connected below.
  auto* group = new QButtonGroup(frame);
  const char* captions[3] = {"1P", "2P", "COM"};
  const int xs[3] = {8, 48, 88};
  const int ws[3] = {41, 41, 49};
  for (int i = 0; i < 3; ++i) {
    opts[i] = new QRadioButton(captions[i], frame);
    opts[i]->setGeometry(xs[i], 248, ws[i], 17);
    group->addButton(opts[i], i);
    connect(opts[i], &QRadioButton::toggled, this, [this, c](bool on) {
      // A change of option also signals the button that goes off; only the one that comes on
      // should settle a clash.
      if (!on) return;
      if (c == 0)
        Character0PlayerChosen();
      else
        Character1PlayerChosen();
    });
  }
}

void SetupScreen::BuildMapAndGuide() {
  auto* frame2 = new view::CaptionFrame(Tr("マップの長さ(短いほど難易度高)"), this);
  frame2->setGeometry(8, 312, 297, 41);
  const QString maps[3] = {Tr("短い"), Tr("普通"), Tr("長い")};
  for (int i = 0; i < 3; ++i) {
    mapLengthButtons[i] = new QRadioButton(maps[i], frame2);
    mapLengthButtons[i]->setGeometry(32 + 88 * i, 16, 81, 17);
    view::FitTranslatedText(mapLengthButtons[i]);
  }
  // The map buttons need no group: radio buttons with the same parent exclude each other.
  mapLengthButtons[1]->setChecked(true);
  guideCheck = new QCheckBox(Tr("ゲーム中に二人に操作方法などをガイドしてもらう"), this);
  guideCheck->setGeometry(8, 360, 297, 17);
  view::FitTranslatedText(guideCheck);
  guideCheck->setToolTip(Tr("ゲーム中に二人が操作方法などをガイドしてくれます"));
  guideCheck->setChecked(true);
}

// Mode 0 sets 1P against COM and disables 2P for both characters; any other mode sets 1P against
// 2P and disables COM. Either way two options are left for two characters, so one of them is
// always 1P.
void SetupScreen::ApplyPresets(int mode) {
  // The title screen's presets.
  if (mode == 0) {
    Select(character0Players[0]);
    character0Players[1]->setEnabled(false);
    Select(character1Players[2]);
    character1Players[1]->setEnabled(false);
  } else {
    Select(character0Players[0]);
    character0Players[2]->setEnabled(false);
    Select(character1Players[1]);
    character1Players[2]->setEnabled(false);
  }
}

void SetupScreen::Select(QRadioButton* b) { b->setChecked(true); }

// Called when character 0 gets a new option; if character 1 holds the same one, character 1 gives
// way. With 1P against COM, choosing COM for character 0 moves character 1 to 1P. That change
// calls Character1PlayerChosen in turn, which finds no clash and ends the exchange.
void SetupScreen::Character0PlayerChosen() {
  if (character0Players[0]->isChecked() && character1Players[0]->isChecked()) {
    // Character 1 loses 1P and takes whichever other option this mode leaves enabled: 2P in a
    // two-player game, otherwise COM.
    Select(character1Players[1]->isEnabled() ? character1Players[1] : character1Players[2]);
  } else if (character0Players[1]->isChecked() && character1Players[1]->isChecked()) {
    Select(character1Players[0]);
  } else if (character0Players[2]->isChecked() && character1Players[2]->isChecked()) {
    Select(character1Players[0]);
  }
}

// The mirror of Character0PlayerChosen: here character 0 gives way. In a two-player game, choosing
// 1P for character 1 moves character 0 to 2P.
void SetupScreen::Character1PlayerChosen() {
  if (character1Players[0]->isChecked() && character0Players[0]->isChecked()) {
    Select(character0Players[1]->isEnabled() ? character0Players[1] : character0Players[2]);
  } else if (character1Players[1]->isChecked() && character0Players[1]->isChecked()) {
    Select(character0Players[0]);
  } else if (character1Players[2]->isChecked() && character0Players[2]->isChecked()) {
    Select(character0Players[0]);
  }
}

void SetupScreen::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // The focused button, or "OK" from a choice.
    auto* b = qobject_cast<QPushButton*>(focusWidget());
    (b ? b : okButton)->click();
  } else if (e->key() == Qt::Key_Escape) {
    // Escape goes through the button, so it does just what a click on BACK does.
    backButton->click();
  } else {
    QWidget::keyPressEvent(e);
  }
}

// Player 0 is whichever character holds 1P, and the other character's COM button tells whether
// player 1 is the computer. With character 0 on COM and character 1 on 1P, character0IsPlayer0 is
// false and player1Computer is true.
SetupChoice SetupScreen::Choice() const {
  SetupChoice c;
  if (character0Players[0]->isChecked()) {
    c.character0IsPlayer0 = true;
    c.player1Computer = character1Players[2]->isChecked();
  } else {
    // If character 0 is not 1P then character 1 is, because the presets and clash handlers leave
    // no other pairing.
    c.character0IsPlayer0 = false;
    c.player1Computer = character0Players[2]->isChecked();
  }
  // Short, normal and long give a map scale of 2, 3 and 4.
  c.mapScale = mapLengthButtons[0]->isChecked() ? 2 : mapLengthButtons[1]->isChecked() ? 3 : 4;
  c.tutorial = guideCheck->isChecked();
  return c;
}

}  // namespace perna
