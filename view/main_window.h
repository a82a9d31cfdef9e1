// SPDX-License-Identifier: GPL-3.0-or-later
// The main window of a game: the board view, the message bar, the status
// panel, the hand row and the buttons, plus the hidden surfaces the drawing
// works in.
#pragma once

#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "state/codes.h"
#include "view/widgets.h"

namespace perna::view {

// The widest places a place label must show whole, in the language shown:
// the last cell of each area on the longest map.
QStringList WidestPlaceTexts();

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  // Visible widgets.
  ImageBox* boardView;       // 800 x 300; its image is the surface the board is drawn on
  QLabel* panelBackdrop;     // black behind the lower panel
  ImageBox* messageBar;      // 577 x 41
  StatusFrame* statusPanel;  // the shown player's numbers; its caption is the name line
  QLabel* hpCaption;
  QLabel* hpLabel;
  QLabel* hpSlash;
  QLabel* maxHpLabel;
  QLabel* attackCaption;
  QLabel* alchemyCaption;
  QLabel* agilityCaption;
  QLabel* positionCaption;
  std::array<QLabel*, 3> statLabels{};  // attack, alchemy, agility
  QLabel* positionLabel;
  std::array<CardBox*, kHandSize> handRow{};    // the shown player's cards, left to right
  CardBox* foundCard;                           // the item just found, a child of boardView
  std::array<QPushButton*, 2> answerButtons{};  // the two answers of a question
  QPushButton* cancelCardButton;
  QPushButton* backToTitleButton;
  ImageBox* eventPicture;  // a child of boardView
  ImageBox* diceBox;       // a child of boardView

  // Hidden surfaces.
  QImage background;                     // the area background
  QImage boardWithoutPieces;             // the board screen without pieces
  QImage underOverlay;                   // what lies under the dice box or the event picture
  QImage underBubble;                    // what lay under the last speech bubble
  std::array<QImage, 4> pictureSlots;    // pictures loaded at run time (enemies, event, ending)
  std::array<QImage, 2> effectPictures;  // battle effect: burst and flight

  // The surface the board is drawn on (boardView's image).
  QImage& view() { return boardView->image; }

  // Full screen: the whole window drawn at the largest whole scale that fits
  // the screen, centred on black. F11 switches, Escape returns when no box
  // is asking, to the window scale chosen. The window manager may switch it
  // too.
  void SetFullScreen(bool on);
  // Its own texts (title, captions, buttons, an open turn menu's) again in
  // the language now chosen.
  void Retranslate();
  bool fullScreen() const { return fullScreen_; }
  // After every switch, whoever asked for it.
  std::function<void(bool)> onFullScreenChanged;
  // The title bar's close button, Alt+F4 or the desktop asked the window to
  // close: the window stays, and this decides (without it, nothing happens).
  std::function<void()> onCloseAsked;

  static constexpr QSize kDesignSize{800, 502};
  // The window's size out of full screen: the layout at the program's window
  // scale (view/window_scale.h).
  static QSize WindowedSize();

 protected:
  // The window closes only through the game: onCloseAsked says how.
  void closeEvent(QCloseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The widgets, built in this order (their stacking order).
  void BuildBoardAndMessageBar();  // the panel's backdrop, the board, the message bar
  void BuildStatusPanel();         // the status panel and its labels
  void BuildCardsAndButtons();     // the hand row, the found card, the answer buttons
  void BuildBoardOverlays();       // the event picture and the dice box
  void Relayout();
  void FitStatCaptions();
  QFont positionFont_;  // the place's face as built, before it is fitted
  bool fullScreen_ = false;
  QPoint lastOrigin_;
  // Where the window was before full screen, and its frame's margins.
  std::optional<QRect> normalGeometry_;
  QMargins normalFrame_;
  // Full screen asked of the window manager; without one (or with one that
  // will not), the window fills the screen itself, or gives up.
  void CheckFullScreen(bool lastTry);
  int fullScreenAsk_ = 0;  // which switch to full screen a check belongs to
};

}  // namespace perna::view
