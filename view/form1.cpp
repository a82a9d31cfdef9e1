/*
 * Builds the main screen once, in the constructor, at fixed pixel positions in a window of 800 x
 * 502. Small helpers make the labels and buttons, and the picture boxes get blank surfaces for
 * later drawing. Status labels are children of the status frame and the overlay pictures are
 * children of the board view, so their coordinates count from those parents. Siblings created
 * later lie over earlier ones, which makes the order of construction matter. Cards, buttons and
 * overlays start hidden, and requests to close the window are refused.
 */
#include "view/form1.h"

#include <QCloseEvent>
#include <QIcon>

#include "view/blit.h"
#include "view/fonts.h"

namespace perna::view {
namespace {

// Works on a copy of the given palette, so the roles not set here keep their colours.
QPalette WhiteOnBlack(QPalette pal) {
  pal.setColor(QPalette::Window, Qt::black);
  pal.setColor(QPalette::WindowText, Qt::white);
  return pal;
}

// `align` needs only the horizontal part, as the top alignment is added here. The parent owns the
// label.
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

// Without a focus policy a click on the button leaves the keyboard focus where it was.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(geometry);
  b->setFocusPolicy(Qt::NoFocus);
  b->hide();
  return b;
}

}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("ペルナ スゴロク"));
  setWindowIcon(QIcon(QStringLiteral(":/sheets/icon.png")));
  setFixedSize(800, 502);

  // Made first so that it lies beneath the message bar, the status frame and the hand.
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(0, 301, 800, 200);
  Label2->setAutoFillBackground(true);
  Label2->setPalette(WhiteOnBlack(Label2->palette()));

  main = new ImageBox(this);
  main->setObjectName(QStringLiteral("main"));
  main->setGeometry(0, 0, 800, 300);
  main->image = BlankSurface(800, 300);

  pic_msg = new ImageBox(this);
  pic_msg->setObjectName(QStringLiteral("pic_msg"));
  pic_msg->setGeometry(8, 312, 577, 41);
  pic_msg->image = BlankSurface(577, 41);

  frme_status = new StatusFrame(this);
  frme_status->setObjectName(QStringLiteral("frme_status"));
  frme_status->setGeometry(592, 312, 201, 169);
  frme_status->setFont(LayoutFont(kPGothic, 12, true));
  frme_status->setPalette(WhiteOnBlack(frme_status->palette()));

  const auto right = Qt::AlignRight;
  const auto left = Qt::AlignLeft;
  // Three digits stand in the value labels until real values are set.
  const QString nines = QStringLiteral("999");
  Label1 = MakeLabel(frme_status, "Label1", QStringLiteral("HP"), {32, 29, 22, 16}, 12, true, left);
  lbl_hp = MakeLabel(frme_status, "lbl_hp", nines, {72, 24, 39, 24}, 18, true, right);
  Label3 = MakeLabel(frme_status, "Label3", QStringLiteral("/"), {120, 29, 9, 16}, 12, true, left);
  lbl_hpm = MakeLabel(frme_status, "lbl_hpm", nines, {136, 24, 39, 24}, 18, true, right);
  Label5 = MakeLabel(frme_status, "Label5", QStringLiteral("攻撃力"), {40, 64, 51, 16}, 11.25,
                     false, right);
  lbl_st[0] = MakeLabel(frme_status, "lbl_st0", nines, {120, 64, 30, 19}, 14.25, false, right);
  Label4 = MakeLabel(frme_status, "Label4", QStringLiteral("練成力"), {40, 88, 51, 16}, 11.25,
                     false, right);
  lbl_st[1] = MakeLabel(frme_status, "lbl_st1", nines, {120, 88, 30, 19}, 14.25, false, right);
  Label6 = MakeLabel(frme_status, "Label6", QStringLiteral("瞬発力"), {40, 112, 51, 16}, 11.25,
                     false, right);
  lbl_st[2] = MakeLabel(frme_status, "lbl_st2", nines, {120, 112, 30, 19}, 14.25, false, right);
  Label7 = MakeLabel(frme_status, "Label7", QStringLiteral("現在地"), {8, 144, 51, 16}, 11.25,
                     false, right);
  lbl_pos = MakeLabel(frme_status, "lbl_pos", QString(), {72, 144, 113, 17}, 12, false, left);

  // Cards 0 to 9 are 70 wide but only 56 apart, so each covers the last 14 pixels of the one
  // before. Card 9 starts at 512 and ends before the status frame at 592. Card 10 sits in the
  // board view instead.
  for (int i = 0; i < 11; ++i) {
    card[i] = new CardBox(i, i == 10 ? static_cast<QWidget*>(main) : this);
    card[i]->setObjectName(QStringLiteral("card%1").arg(i));
    card[i]->setGeometry(i == 10 ? QRect(8, 192, 70, 100) : QRect(8 + 56 * i, 384, 70, 100));
    card[i]->setFont(LayoutFont(kPGothic, 11.25, true));
    card[i]->hide();
  }
  // Disabled, so this card takes no mouse or key input.
  card[10]->setEnabled(false);

  // The two answers span 152 to 296 and 312 to 456. The two single buttons share 232 to 376 and
  // overlap both answers, so these sets must not be shown together.
  cmd_Select[0] = MakeButton(this, "cmd_Select0", "使う", {152, 352, 145, 25});
  cmd_CardCancel = MakeButton(this, "cmd_CardCancel", "やめる", {232, 352, 145, 25});
  cmd_end = MakeButton(this, "cmd_end", "タイトルに戻る", {232, 352, 145, 25});
  cmd_Select[1] = MakeButton(this, "cmd_Select1", "使わない", {312, 352, 145, 25});

  ibent_main = new ImageBox(main);
  ibent_main->setObjectName(QStringLiteral("ibent_main"));
  ibent_main->setGeometry(120, 56, 24, 20);
  ibent_main->hide();

  sai_main = new ImageBox(main);
  sai_main->setObjectName(QStringLiteral("sai_main"));
  sai_main->setGeometry(300, 60, 200, 180);
  sai_main->image = BlankSurface(200, 180);
  sai_main->hide();

  // These match the size of the board view. The other hidden surfaces stay null images here.
  back = BlankSurface(800, 300);
  work = BlankSurface(800, 300);
  word_save = BlankSurface(77, 26);
}

// An ignored close event leaves the window open, so a call to close() does not close it either.
void Form1::closeEvent(QCloseEvent* e) { e->ignore(); }

}  // namespace perna::view
