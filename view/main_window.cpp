// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/main_window.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "state/game.h"
#include "state/geometry.h"
#include "view/blit.h"
#include "view/fonts.h"
#include "view/scale.h"
#include "view/tr.h"
#include "view/window_scale.h"

namespace perna::view {
namespace {

// Takes the palette by value, so the caller's own stays as it was.
QPalette WhiteOnBlack(QPalette pal) {
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  return pal;
}

// Each label paints its own black ground, and its geometry counts from `parent`, not from the
// window.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry,
                  double points, bool bold, Qt::Alignment align) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(geometry);
  l->setFont(LayoutFont(kPGothic, points, bold));
  l->setAlignment(align | Qt::AlignTop);
  l->setAutoFillBackground(true);
  l->setPalette(WhiteOnBlack(l->palette()));
  return l;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* b = new QPushButton(Tr(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(geometry);
  b->setFocusPolicy(Qt::NoFocus);
  b->hide();
  KeepTextId(b, caption);
  FitTranslatedText(b);
  return b;
}

// The widest text each value label must show whole: three digits, a
// negative value (a status-down cell has no lower bound), the longest place.
QStringList WidestNumbers() { return {QStringLiteral("999"), QStringLiteral("-99")}; }

void FitToWidest(QLabel* label, const QStringList& widest) {
  view::FitToWidest(label, widest, label->contentsRect().size());
}

}  // namespace

QStringList WidestPlaceTexts() {
  // The last cell of each area of the longest map, in the language shown.
  QStringList places;
  for (int area = 0; area < 4; ++area) {
    places << QString::fromStdString(Game::PositionLabel(40 * (area + 1) - 1, 4));
  }
  return places;
}

MainWindow::MainWindow(QWidget* parent)
    // Offered to the window manager: moving, minimizing (the game waits) and
    // closing (the game asks first), never maximizing.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("mainWindow"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The game's own face for the buttons, as on every other screen.
  setFont(LayoutFont(kPGothic, 9));
  setWindowTitle(Tr("ペルナ スゴロク"));
  setWindowIcon(QIcon(QStringLiteral(":/sheets/icon.png")));
  setFixedSize(800, 502);

  BuildBoardAndMessageBar();
  BuildStatusPanel();
  BuildCardsAndButtons();
  BuildBoardOverlays();

  background = BlankSurface(800, 300);
  boardWithoutPieces = BlankSurface(800, 300);
  underBubble = BlankSurface(77, 26);

  // The program's window scale, as chosen; full screen picks its own.
  WindowScale::LeaveAlone(this);
  connect(&WindowScale::Instance(), &WindowScale::changed, this, [this] {
    if (fullScreen_) return;  // the chosen scale is restored on leaving it
    ResizeWindow(this, WindowedSize(), true);
    Relayout();
  });
  setFixedSize(WindowedSize());
  Relayout();
}

void MainWindow::BuildBoardAndMessageBar() {
  // Created before its siblings, so the message bar, the status panel and the cards lie over it.
  panelBackdrop = new QLabel(this);
  panelBackdrop->setObjectName(QStringLiteral("panelBackdrop"));
  panelBackdrop->setGeometry(0, 301, 800, 200);
  panelBackdrop->setAutoFillBackground(true);
  panelBackdrop->setPalette(WhiteOnBlack(panelBackdrop->palette()));

  boardView = new ImageBox(this);
  boardView->setObjectName(QStringLiteral("boardView"));
  boardView->setGeometry(0, 0, 800, 300);
  boardView->image = BlankSurface(800, 300);

  // The image has the same size as the box, one surface pixel for each design pixel.
  messageBar = new ImageBox(this);
  messageBar->setObjectName(QStringLiteral("messageBar"));
  messageBar->setGeometry(8, 312, 577, 41);
  messageBar->image = BlankSurface(577, 41);
}

void MainWindow::BuildStatusPanel() {
  statusPanel = new StatusFrame(this);
  statusPanel->setObjectName(QStringLiteral("statusPanel"));
  statusPanel->setGeometry(592, 312, 201, 169);
  statusPanel->setFont(LayoutFont(kPGothic, 12, true));
  statusPanel->setPalette(WhiteOnBlack(statusPanel->palette()));

  const auto right = Qt::AlignRight;
  const auto left = Qt::AlignLeft;
  const QString nines = QStringLiteral("999");
  hpCaption =
      MakeLabel(statusPanel, "hpCaption", QStringLiteral("HP"), {32, 29, 22, 16}, 12, true, left);
  hpLabel = MakeLabel(statusPanel, "hpLabel", nines, {72, 24, 39, 24}, 18, true, right);
  hpSlash =
      MakeLabel(statusPanel, "hpSlash", QStringLiteral("/"), {120, 29, 9, 16}, 12, true, left);
  maxHpLabel = MakeLabel(statusPanel, "maxHpLabel", nines, {136, 24, 39, 24}, 18, true, right);
  attackCaption =
      MakeLabel(statusPanel, "attackCaption", Tr("攻撃力"), {40, 64, 51, 16}, 11.25, false, right);
  KeepTextId(attackCaption, "攻撃力");
  statLabels[0] =
      MakeLabel(statusPanel, "statLabel0", nines, {120, 64, 30, 19}, 14.25, false, right);
  alchemyCaption =
      MakeLabel(statusPanel, "alchemyCaption", Tr("練成力"), {40, 88, 51, 16}, 11.25, false, right);
  KeepTextId(alchemyCaption, "練成力");
  statLabels[1] =
      MakeLabel(statusPanel, "statLabel1", nines, {120, 88, 30, 19}, 14.25, false, right);
  agilityCaption = MakeLabel(statusPanel, "agilityCaption", Tr("瞬発力"), {40, 112, 51, 16}, 11.25,
                             false, right);
  KeepTextId(agilityCaption, "瞬発力");
  statLabels[2] =
      MakeLabel(statusPanel, "statLabel2", nines, {120, 112, 30, 19}, 14.25, false, right);
  positionCaption = MakeLabel(statusPanel, "positionCaption", Tr("現在地"), {8, 144, 51, 16}, 11.25,
                              false, right);
  KeepTextId(positionCaption, "現在地");
  positionLabel =
      MakeLabel(statusPanel, "positionLabel", QString(), {72, 144, 113, 17}, 12, false, left);
  for (QLabel* value : {hpLabel, maxHpLabel, statLabels[0], statLabels[1], statLabels[2]}) {
    FitToWidest(value, WidestNumbers());
  }
  positionFont_ = positionLabel->font();
  FitToWidest(positionLabel, WidestPlaceTexts());
  FitStatCaptions();
  FitTranslatedText(positionCaption);
}

void MainWindow::FitStatCaptions() {
  // English runs longer than the Japanese the captions were laid out for;
  // the three stats keep one face between them.
  if (!text::Translating()) return;
  const std::array<QLabel*, 3> stats{attackCaption, alchemyCaption, agilityCaption};
  QStringList names;
  for (const QLabel* c : stats) names << c->text();
  const QFont face = FitFontAtEveryScale(LayoutFont(kPGothic, 11.25), names,
                                         attackCaption->contentsRect().size(), Qt::AlignTop);
  for (QLabel* c : stats) SetDesignFont(c, face);
}

void MainWindow::Retranslate() {
  // Fitted at 1x, as the window was built, then laid out at its scale again.
  const int scale = ScaleOf(this);
  const QPoint origin = lastOrigin_;
  ScaleContents(this, 1, QPoint());
  setWindowTitle(Tr("ペルナ スゴロク"));
  TranslateAgain(this);
  FitStatCaptions();
  SetDesignFont(positionLabel, positionFont_);
  FitToWidest(positionLabel, WidestPlaceTexts());
  SetDesignFont(positionLabel, positionLabel->font());
  ScaleContents(this, scale, origin);
}

void MainWindow::BuildCardsAndButtons() {
  for (int i = 0; i < kHandSize; ++i) {
    handRow[i] = new CardBox(i, this);
    handRow[i]->setObjectName(QStringLiteral("handCard%1").arg(i));
    handRow[i]->setGeometry(geometry::kHandLeft + geometry::kHandSpacing * i, geometry::kHandTop,
                            kCardFrame.w, kCardFrame.h);
    handRow[i]->setFont(LayoutFont(kPGothic, 11.25, true));
    handRow[i]->hide();
  }
  foundCard = new CardBox(10, boardView);
  foundCard->setObjectName(QStringLiteral("foundCard"));
  foundCard->setGeometry(8, 192, 70, 100);
  foundCard->setFont(LayoutFont(kPGothic, 11.25, true));
  foundCard->hide();
  foundCard->setEnabled(false);

  answerButtons[0] = MakeButton(this, "answerButton0", N_("使う"), {152, 352, 145, 25});
  cancelCardButton = MakeButton(this, "cancelCardButton", N_("やめる"), {232, 352, 145, 25});
  backToTitleButton =
      MakeButton(this, "backToTitleButton", N_("タイトルに戻る"), {232, 352, 145, 25});
  answerButtons[1] = MakeButton(this, "answerButton1", N_("使わない"), {312, 352, 145, 25});
}

// Called after the found card is made, so these pictures lie above it on the board.
void MainWindow::BuildBoardOverlays() {
  eventPicture = new ImageBox(boardView);
  eventPicture->setObjectName(QStringLiteral("eventPicture"));
  eventPicture->setGeometry(120, 56, 24, 20);
  eventPicture->hide();

  diceBox = new ImageBox(boardView);
  diceBox->setObjectName(QStringLiteral("diceBox"));
  diceBox->setGeometry(300, 60, 200, 180);
  diceBox->image = BlankSurface(200, 180);
  diceBox->hide();
}

// The factor multiplies both sides: a design of 800 x 502 at 2 gives 1600 x 1004.
QSize MainWindow::WindowedSize() { return kDesignSize * WindowScale::Instance().factor(); }

void MainWindow::closeEvent(QCloseEvent* e) {
  // Refused before the callback runs, so the window stays open even when no callback is set.
  e->ignore();
  if (onCloseAsked) onCloseAsked();
}

void MainWindow::SetFullScreen(bool on) {
  // Repeated requests for the same state end here, without saving the geometry again or calling
  // the callback.
  if (on == fullScreen_) return;
  // Set before setWindowState, because the state change comes back through changeEvent. There the
  // flag already agrees and no second switch starts.
  fullScreen_ = on;
  if (on) {
    // Saved while the window still has its normal place, for the way back.
    normalGeometry_ = geometry();
    normalFrame_ = FrameMargins(this);
    // The fixed size would hold the window at 800 x 502.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowState(windowState() | Qt::WindowFullScreen);
    // The number ties the timer to this request. Going on, off and on again within 1.5 seconds
    // gives 1, 2 and 3, so the first timer finds 3 instead of 1 and does nothing.
    const int ask = ++fullScreenAsk_;
    QTimer::singleShot(1500, this, [this, ask] {
      if (ask == fullScreenAsk_) CheckFullScreen(false);
    });
  } else {
    // Leaving full screen makes any check still waiting out of date.
    ++fullScreenAsk_;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    // Puts back the fixed size that was lifted on entering, using the scale chosen by now.
    setFixedSize(WindowedSize());
    // Back where it was, placed by the client area: the window manager's own
    // restore and the new size request otherwise race, and the frame is not
    // back yet to place the window by its frame. A scale chosen meanwhile
    // grows it in place.
    if (normalGeometry_ && screen()) {
      setGeometry(GrownInPlace(*normalGeometry_, WindowedSize(), normalFrame_,
                               screen()->availableGeometry()));
    }
  }
  // On entering, the window may still have its old size. The resize that follows lays it out
  // again.
  Relayout();
  // Called last, when the flag and the layout are already changed. A failed attempt reports true
  // first and false once CheckFullScreen gives up.
  if (onFullScreenChanged) onFullScreenChanged(on);
}

void MainWindow::CheckFullScreen(bool lastTry) {
  if (!fullScreen_ || !screen() || !isVisible()) return;
  const QRect whole = screen()->geometry();
  if (geometry() == whole) return;
  if (!lastTry) {
    // No window manager took it: fill the screen as one would.
    setGeometry(whole);
    const int ask = fullScreenAsk_;
    QTimer::singleShot(500, this, [this, ask] {
      if (ask == fullScreenAsk_) CheckFullScreen(true);
    });
    return;
  }
  // Refused: the window as it was, and full screen not remembered as on.
  SetFullScreen(false);
  QToolTip::showText(mapToGlobal(rect().center()), Tr("全画面にできません"), this);
}

void MainWindow::paintEvent(QPaintEvent*) {
  // Black between the window's parts, and around them at full screen.
  QPainter(this).fillRect(rect(), Qt::black);
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  // A box that is asking eats Escape itself, so Escape here means no box asks.
  if (e->key() == Qt::Key_F11 && e->modifiers() == Qt::NoModifier) {
    SetFullScreen(!fullScreen_);
  } else if (e->key() == Qt::Key_Escape && fullScreen_) {
    SetFullScreen(false);
  } else {
    // Keys not used here, including Escape in a normal window and F11 with a modifier, get the
    // default handling.
    QWidget::keyPressEvent(e);
  }
}

void MainWindow::changeEvent(QEvent* e) {
  // The window manager's own full-screen switch.
  if (e->type() == QEvent::WindowStateChange) {
    const bool full = windowState().testFlag(Qt::WindowFullScreen);
    // The two differ only when the change came from outside SetFullScreen. The call then brings
    // the flag, the layout and the callback into line.
    if (full != fullScreen_) SetFullScreen(full);
  }
  QWidget::changeEvent(e);
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Covers sizes set from outside, such as the one given at full screen.
  Relayout();
}

void MainWindow::Relayout() {
  int scale = WindowScale::Instance().factor();
  QPoint origin;
  if (fullScreen_) {
    // The largest whole factor that fits both ways, but at least 1. For a design of 800 x 502 on
    // 1920 x 1080 both divisions give 2, and the origin becomes 160, 38, which centres the
    // picture.
    scale = std::max(1, std::min(width() / kDesignSize.width(), height() / kDesignSize.height()));
    origin = QPoint((width() - kDesignSize.width() * scale) / 2,
                    (height() - kDesignSize.height() * scale) / 2);
  }
  // Several paths lead here for one change, so a layout that already has this scale and origin is
  // not done again. In a normal window the origin is 0, 0.
  if (scale == ScaleOf(this) && origin == lastOrigin_) return;
  lastOrigin_ = origin;
  ScaleContents(this, scale, origin);
}

}  // namespace perna::view
