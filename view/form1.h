// Form1, the main screen: the board view, the message bar, the status panel,
// the hand row and the buttons, at the positions of the game's layout, plus
// the hidden surfaces the drawing works in.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>

#include "view/widgets.h"

namespace perna::view {

class Form1 : public QWidget {
  Q_OBJECT
 public:
  explicit Form1(QWidget* parent = nullptr);

  // Visible controls (names as in the layout).
  ImageBox* main;     // the board view, 800 x 300; its image is the surface `main`
  QLabel* Label2;     // backdrop of the lower panel
  ImageBox* pic_msg;  // the message bar, 577 x 41
  StatusFrame* frme_status;
  QLabel* Label1;
  QLabel* lbl_hp;
  QLabel* Label3;
  QLabel* lbl_hpm;
  QLabel* Label5;
  QLabel* Label4;
  QLabel* Label6;
  QLabel* Label7;
  std::array<QLabel*, 3> lbl_st{};
  QLabel* lbl_pos;
  std::array<CardBox*, 11> card{};  // card(10) is the found-item card, a child of `main`
  std::array<QPushButton*, 2> cmd_Select{};
  QPushButton* cmd_CardCancel;
  QPushButton* cmd_end;
  ImageBox* ibent_main;  // event picture, a child of `main`
  ImageBox* sai_main;    // dice box, a child of `main`

  // Hidden surfaces.
  QImage back;                   // the area background
  QImage work;                   // the board screen without pieces
  QImage work3;                  // what lies under the dice box or the event picture
  QImage word_save;              // what lay under the last speech bubble
  std::array<QImage, 4> enemy;   // pictures loaded at run time
  std::array<QImage, 2> effect;  // battle effect pictures

  // The surface `main` (the board view's image).
  QImage& view() { return main->image; }

 protected:
  // The window is left through the game's own buttons only.
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace perna::view
