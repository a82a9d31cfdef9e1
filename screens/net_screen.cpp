// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/net_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "net/wire.h"
#include "screens/screens.h"
#include "view/focus_mark.h"
#include "view/fonts.h"
#include "view/scale.h"
#include "view/tr.h"

namespace perna {

// Puts the controls of three pages, choosing, hosting and joining, on one fixed-size widget and
// switches pages by showing some and hiding the rest. It opens no connection itself: clicks go out
// through the std::function members, each called only if it is set, and progress comes back
// through ShowHosting, SetStatus and SetJoining. On the joining page JoinClicked checks the typed
// address with ParseNetAddress and then the code, and hands both on through onJoin. Keys take the
// same path as the mouse, since keyPressEvent clicks the buttons.
std::optional<NetAddress> ParseNetAddress(const QString& typed, bool anyPort) {
  const std::optional<net::HostPort> a =
      net::SplitHostPort(typed.trimmed().toStdString(), kDefaultNetPort);
  if (!a || (a->port == 0 && !anyPort)) return std::nullopt;
  return NetAddress{QString::fromStdString(a->host), a->port};
}

// Controls of different pages share the same places (the host button, the address list and the
// address field all start at y 48). A control added here must therefore be shown or hidden in all
// three Show methods.
NetScreen::NetScreen(QWidget* parent) : QWidget(parent) {
  setFont(GameFont(9));
  setWindowTitle(Tr("ネットで遊ぶ"));
  setFixedSize(312, 224);
  view::MarkFocusClearly(this);
  heading = PlacedLabel(this, {}, 8, 8, 297, 34);
  heading->setWordWrap(true);
  hostButton = PlacedButton(this, Tr("ホスト"), 8, 48, 297, 25);
  joinButton = PlacedButton(this, Tr("参加"), 8, 80, 297, 25);
  hostSavedButton = PlacedButton(this, Tr("セーブしたゲームをホスト"), 8, 112, 297, 25);

  addressesLabel = PlacedLabel(this, {}, 8, 48, 297, 68);
  addressesLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  addressesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  codeLabel = PlacedLabel(this, {}, 8, 120, 297, 30);
  codeLabel->setFont(GameFont(14, true));
  codeLabel->setAlignment(Qt::AlignCenter);
  codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  QLabel* addressCaption = PlacedLabel(this, Tr("ホストのアドレス"), 8, 48, 100, 21);
  // The captions are not members: the Show methods find them by this object name, so a changed
  // name must be changed there too.
  addressCaption->setObjectName("addressCaption");
  view::FitTranslatedText(addressCaption);
  addressEdit = new QLineEdit(this);
  addressEdit->setGeometry(112, 48, 193, 21);
  addressEdit->setMaxLength(255);
  addressEdit->setPlaceholderText(QStringLiteral("192.168.0.2:%1").arg(kDefaultNetPort));
  QLabel* codeCaption = PlacedLabel(this, Tr("参加コード"), 8, 76, 100, 21);
  codeCaption->setObjectName("codeCaption");
  view::FitTranslatedText(codeCaption);
  codeEdit = new QLineEdit(this);
  codeEdit->setGeometry(112, 76, 193, 21);
  codeEdit->setMaxLength(net::kCodeLength);
  // The code's own letters only, as the host shows them (typed in any case).
  codeEdit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("[A-Za-z2-9]{0,%1}").arg(net::kCodeLength)), codeEdit));
  // textEdited comes from the user's edits and not from setText, so the handler does not call
  // itself. setText moves the cursor to the end, hence the saved position: "b" typed inside "AC"
  // leaves the cursor at 2, and it is still 2 once the text is "ABC".
  connect(codeEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int at = codeEdit->cursorPosition();
    codeEdit->setText(t.toUpper());
    codeEdit->setCursorPosition(at);
  });
  connectButton = PlacedButton(this, Tr("参加"), 8, 104, 297, 25);

  statusLabel = PlacedLabel(this, {}, 8, 156, 297, 30);
  statusLabel->setWordWrap(true);
  backButton = PlacedButton(this, QStringLiteral("BACK"), 8, 192, 297, 25);

  // The callback is looked up at the click, so it may be set after the screen is built.
  connect(hostButton, &QPushButton::clicked, this, [this] {
    if (onHost) onHost();
  });
  connect(joinButton, &QPushButton::clicked, this, [this] { ShowJoining(); });
  connect(hostSavedButton, &QPushButton::clicked, this, [this] {
    if (onHostSaved) onHostSaved();
  });
  connect(connectButton, &QPushButton::clicked, this, &NetScreen::JoinClicked);
  connect(backButton, &QPushButton::clicked, this, [this] {
    if (onBack) onBack();
  });
  // Comes last because it touches controls of every page, which must exist by then.
  ShowChoose();
}

void NetScreen::ShowChoose() {
  page_ = Page::Choose;
  heading->setText(
      Tr("別のコンピュータの人と遊びます。\n"
         "どちらか一人がホストになり、もう一人が参加します。"));
  for (QWidget* w : std::initializer_list<QWidget*>{hostButton, joinButton, hostSavedButton}) {
    w->show();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{addressesLabel, codeLabel, addressEdit,
                                                    codeEdit, connectButton}) {
    w->hide();
  }
  for (auto* l : findChildren<QLabel*>(QStringLiteral("addressCaption"))) l->hide();
  for (auto* l : findChildren<QLabel*>(QStringLiteral("codeCaption"))) l->hide();
  backButton->setText(QStringLiteral("BACK"));
  SetStatus({});
  // Hiding the focused control makes Qt move the focus on by itself, so the page chooses its own
  // once the showing and hiding is done.
  hostButton->setFocus();
}

void NetScreen::ShowHosting(const QStringList& addresses, quint16 port, const QString& code) {
  page_ = Page::Hosting;
  heading->setText(
      Tr("相手に、このコンピュータのアドレスとポート、"
         "参加コードを伝えてください。"));
  for (QWidget* w : std::initializer_list<QWidget*>{hostButton, joinButton, hostSavedButton,
                                                    addressEdit, codeEdit, connectButton}) {
    w->hide();
  }
  for (auto* l : findChildren<QLabel*>(QStringLiteral("addressCaption"))) l->hide();
  for (auto* l : findChildren<QLabel*>(QStringLiteral("codeCaption"))) l->hide();
  QStringList lines;
  for (const QString& a : addresses) {
    lines << QString::fromStdString(net::FormatHostPort(a.toStdString(), port));
  }
  // At most four lines are shown: of six addresses the last two are left out, and an empty list
  // gives an empty label.
  addressesLabel->setText(lines.mid(0, 4).join(QLatin1Char('\n')));
  addressesLabel->show();
  codeLabel->setText(Shown(F("参加コード  %s", Text(code.toStdString()))));
  codeLabel->show();
  SetStatus(Tr("相手を待っています…"));
  backButton->setText(Tr("キャンセル"));
  backButton->setFocus();
}

void NetScreen::ShowJoining(const QString& address, const QString& code) {
  page_ = Page::Joining;
  heading->setText(Tr("ホストの人から聞いたアドレスと参加コードを入れてください。"));
  for (QWidget* w : std::initializer_list<QWidget*>{hostButton, joinButton, hostSavedButton,
                                                    addressesLabel, codeLabel}) {
    w->hide();
  }
  for (auto* l : findChildren<QLabel*>(QStringLiteral("addressCaption"))) l->show();
  for (auto* l : findChildren<QLabel*>(QStringLiteral("codeCaption"))) l->show();
  for (QWidget* w : std::initializer_list<QWidget*>{addressEdit, codeEdit, connectButton}) {
    w->show();
  }
  // An empty argument leaves the field alone, so what was typed before is still there when the
  // page is opened again.
  if (!address.isEmpty()) addressEdit->setText(address);
  // setText does not set off the textEdited handler, so the capitals are made here.
  if (!code.isEmpty()) codeEdit->setText(code.toUpper());
  SetStatus({});
  // Leaving the page during a join does not enable the fields again; opening it does.
  SetJoining(false);
  backButton->setText(Tr("キャンセル"));
  addressEdit->setFocus();
}

void NetScreen::SetStatus(const QString& text) { statusLabel->setText(text); }

// Disabling the button also stops Enter in the fields, which keyPressEvent allows only while it is
// enabled. The back button stays usable, so a join under way can be left.
void NetScreen::SetJoining(bool underWay) {
  connectButton->setEnabled(!underWay);
  addressEdit->setEnabled(!underWay);
  codeEdit->setEnabled(!underWay);
}

// The address is checked before the code, and the first fault found sets the status line, moves
// the focus to its field and ends the attempt with the typed text kept.
void NetScreen::JoinClicked() {
  const std::optional<NetAddress> a = ParseNetAddress(addressEdit->text());
  if (!a) {
    SetStatus(Shown(F("アドレスが読めません（例: 192.168.0.2:%d）", int{kDefaultNetPort})));
    addressEdit->setFocus();
    return;
  }
  const QString code = codeEdit->text().toUpper();
  // The field's validator also accepts an unfinished code, such as three letters, so whether it is
  // complete is settled here.
  if (!net::IsJoinCode(code.toStdString())) {
    SetStatus(Shown(F("参加コードは%d文字です", int{net::kCodeLength})));
    codeEdit->setFocus();
    return;
  }
  // The controls stay enabled after this call until SetJoining(true) is called.
  if (onJoin) onJoin(*a, code);
}

void NetScreen::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape:
      backButton->click();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A line edit lets Enter through to its parent, which is how it arrives here. While a join
      // is under way this test fails, and the cast below finds no button in a focused field, so
      // Enter does nothing.
      if (page_ == Page::Joining && connectButton->isEnabled() &&
          (focusWidget() == addressEdit || focusWidget() == codeEdit)) {
        connectButton->click();
        return;
      }
      // focusWidget can be null or a control hidden since it had the focus; the cast covers the
      // first and isVisible the second.
      if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isVisible()) b->click();
      return;
    default:
      QWidget::keyPressEvent(e);
  }
}

}  // namespace perna
