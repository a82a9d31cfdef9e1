// SPDX-License-Identifier: GPL-3.0-or-later
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "perna_version.h"
#include "screens/screens.h"
#include "state/text.h"
#include "view/box_window.h"
#include "view/caption_frame.h"
#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/tr.h"
#include "view/window_scale.h"

namespace perna {
namespace {
// Where the computer's strength block begins, below the other settings;
// OK and ABOUT come under it, at the bottom.
constexpr int kStrengthTop = 152;
constexpr int kLanguageTop = kStrengthTop + 48;
constexpr int kButtonsTop = kLanguageTop + 48;
}  // namespace

SettingsScreen::SettingsScreen(GameState& state, QWidget* parent) : QDialog(parent), state_(state) {
  view::MakeFixedBox(this);
  view::MarkFocusClearly(this);
  setFont(GameFont(9));
  setWindowTitle(QString());
  BuildGameSettings();
  BuildStrengthFrame();
  setFixedSize(kDesignSize);
  setTabOrder(soundCheck, speedButtons[3]);
  setTabOrder(speedButtons[3], speedButtons[2]);
  setTabOrder(speedButtons[2], speedButtons[1]);
  setTabOrder(speedButtons[1], fullScreenCheck);
  BuildFastComputerTurns();
  BuildVolume();
  BuildWindowScale();
  setTabOrder(normalComputerButton, strongComputerButton);
  setTabOrder(strongComputerButton, japaneseButton);
  setTabOrder(japaneseButton, englishButton);
  setTabOrder(englishButton, okButton);
  setTabOrder(okButton, aboutButton);
  connect(okButton, &QPushButton::clicked, this, &SettingsScreen::OkClicked);
  connect(aboutButton, &QPushButton::clicked, this, &SettingsScreen::AboutClicked);
  showAbout = MessageBoxOver(this, Tr("バージョン情報"));
  // English runs longer than the Japanese the boxes were laid out for.
  for (QWidget* w : findChildren<QWidget*>()) view::FitTranslatedText(w);

  soundCheck->setChecked(state_.soundOn == 1);
  volumeSlider->setEnabled(soundCheck->isChecked());
  const int speed = state_.messageSpeed >= 1 && state_.messageSpeed <= 3 ? state_.messageSpeed : 1;
  speedButtons[speed]->setChecked(true);
}

void SettingsScreen::BuildGameSettings() {
  soundCheck = new QCheckBox(Tr("音を鳴らす"), this);
  soundCheck->setGeometry(8, 8, 81, 17);
  auto* frame = new view::CaptionFrame(Tr("メッセージスピード"), this);
  frame->setGeometry(8, 32, 297, 41);
  // The index of each option is the message speed it stands for.
  speedButtons[3] = new QRadioButton(Tr("速い"), frame);
  speedButtons[3]->setGeometry(32, 16, 57, 17);
  speedButtons[1] = new QRadioButton(Tr("普通"), frame);
  speedButtons[1]->setGeometry(120, 16, 65, 17);
  speedButtons[2] = new QRadioButton(Tr("遅い"), frame);
  speedButtons[2]->setGeometry(208, 16, 57, 17);
  fullScreenCheck = new QCheckBox(Tr("全画面表示 (F11)"), this);
  fullScreenCheck->setGeometry(8, 80, 297, 17);
  okButton = new QPushButton("OK", this);
  okButton->setGeometry(8, kButtonsTop, 297, 25);
  aboutButton = new QPushButton("ABOUT", this);
  aboutButton->setGeometry(8, kButtonsTop + 32, 297, 25);
}

void SettingsScreen::BuildStrengthFrame() {
  // The computer's strength, in a block of its own at the bottom.
  auto* strengthFrame = new view::CaptionFrame(Tr("コンピュータの強さ"), this);
  strengthFrame->setGeometry(8, kStrengthTop, 297, 41);
  normalComputerButton = new QRadioButton(Tr("ふつう"), strengthFrame);
  normalComputerButton->setGeometry(32, 16, 81, 17);
  strongComputerButton = new QRadioButton(Tr("つよい"), strengthFrame);
  strongComputerButton->setGeometry(160, 16, 81, 17);
  normalComputerButton->setChecked(true);
  // The language, in both languages and each in its own words, so a person
  // who reads only one of them finds it.
  auto* languageFrame = new view::CaptionFrame(QStringLiteral("言語 / Language"), this);
  languageFrame->setObjectName(QStringLiteral("languageFrame"));
  languageFrame->setGeometry(8, kLanguageTop, 297, 41);
  japaneseButton = new QRadioButton(QStringLiteral("日本語"), languageFrame);
  japaneseButton->setGeometry(32, 16, 81, 17);
  englishButton = new QRadioButton(QStringLiteral("English"), languageFrame);
  englishButton->setGeometry(160, 16, 81, 17);
  japaneseButton->setChecked(!text::Translating());
  englishButton->setChecked(text::Translating());
  for (QWidget* w : {static_cast<QWidget*>(languageFrame), static_cast<QWidget*>(japaneseButton),
                     static_cast<QWidget*>(englishButton)}) {
    w->setProperty("everyLanguage", true);
  }
}

void SettingsScreen::BuildFastComputerTurns() {
  // A comfort of this window, below the game's own settings; the caller
  // reads and stores it (it is not part of a saved game).
  fastComputerTurns = new QCheckBox(Tr("コンピュータのターンを早送りする"), this);
  fastComputerTurns->setGeometry(8, 104, 297, 17);
  fastComputerTurns->setToolTip(
      Tr("コンピュータだけが動いている間、メッセージと待ち時間を短くします"));
  setTabOrder(fullScreenCheck, fastComputerTurns);
}

void SettingsScreen::BuildVolume() {
  // The volume, beside the sound switch it belongs to. The program reads and
  // applies it (it is not part of a game).
  volumeSlider = new QSlider(Qt::Horizontal, this);
  volumeSlider->setGeometry(96, 8, 161, 17);
  volumeSlider->setRange(0, 100);
  volumeSlider->setSingleStep(5);
  volumeSlider->setPageStep(20);
  volumeSlider->setValue(100);
  volumeSlider->setAccessibleName(Tr("音量"));
  volumeLabel = new QLabel(this);
  volumeLabel->setGeometry(264, 8, 41, 17);
  volumeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  const auto showVolume = [this](int percent) {
    volumeLabel->setText(QStringLiteral("%1%").arg(percent));
  };
  showVolume(volumeSlider->value());
  connect(volumeSlider, &QSlider::valueChanged, this, showVolume);
  // Nothing to set the volume of while the sound is off.
  connect(soundCheck, &QCheckBox::toggled, volumeSlider, &QWidget::setEnabled);
  setTabOrder(soundCheck, volumeSlider);
}

void SettingsScreen::BuildWindowScale() {
  // The size of every window of the game; Ctrl+1..3 change it too, even
  // while the box is open.
  auto* scaleLabel = new QLabel(Tr("画面の大きさ (Ctrl+1〜3)"), this);
  scaleLabel->setGeometry(8, 128, 161, 17);
  auto* scaleGroup = new QButtonGroup(this);
  for (int n = 1; n <= view::kLargestWindowScale; ++n) {
    scaleButtons[n] = new QRadioButton(QStringLiteral("×%1").arg(n), this);
    scaleButtons[n]->setGeometry(176 + 44 * (n - 1), 128, 41, 17);
    scaleGroup->addButton(scaleButtons[n], n);
  }
  view::WindowScale& scale = view::WindowScale::Instance();
  // A scale whose windows would not fit the screen cannot be chosen.
  for (int n = 1; n <= view::kLargestWindowScale; ++n) scaleButtons[n]->setEnabled(scale.Fits(n));
  scaleButtons[scale.factor()]->setChecked(true);
  connect(&scale, &view::WindowScale::changed, this,
          [this](int n) { scaleButtons[n]->setChecked(true); });
  setTabOrder(fastComputerTurns, scaleButtons[1]);
  setTabOrder(scaleButtons[1], scaleButtons[2]);
  setTabOrder(scaleButtons[2], scaleButtons[3]);
  setTabOrder(scaleButtons[3], normalComputerButton);
}

void SettingsScreen::OkClicked() {
  const int sound = soundCheck->isChecked() ? 1 : 0;
  const int speed = speedButtons[1]->isChecked() ? 1 : speedButtons[2]->isChecked() ? 2 : 3;
  if (onApply) {
    onApply(sound, speed);
  } else {
    state_.soundOn = static_cast<int16_t>(sound);
    state_.messageSpeed = static_cast<int16_t>(speed);
  }
  for (int n = 1; n <= view::kLargestWindowScale; ++n) {
    if (scaleButtons[n]->isChecked()) view::WindowScale::Instance().Choose(n);
  }
  accept();
}

QString SettingsScreen::VersionText() {
  return Shown(
      F("ペルナ スゴロク Ver.%s\n\n"
        "このゲームはフリーソフトウェアです。\n"
        "GNU 一般公衆利用許諾書(GPL)バージョン3\n"
        "またはそれ以降の条件で再配布・改変できます。\n"
        "無保証です。詳しくは LICENSE をご覧ください。",
        Text(kVersion)));
}

void SettingsScreen::AboutClicked() {
  if (showAbout) showAbout(gameInfo.isEmpty() ? VersionText() : VersionText() + "\n\n" + gameInfo);
}

}  // namespace perna
