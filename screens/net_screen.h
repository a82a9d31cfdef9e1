// SPDX-License-Identifier: GPL-3.0-or-later
// The network screen: host a game or join one. Hosting shows where this
// computer listens and the join code; joining asks for the host's address
// and the code. The program does the networking and says how it goes.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "net/wire.h"

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace perna {

// The port a host listens on unless told otherwise.
inline constexpr quint16 kDefaultNetPort = net::kDefaultPort;

// "host", "host:port", "[v6]:port" or a bare IPv6 address, as a person types
// it; nothing for anything else. Port 0 (any free port) only where
// `anyPort` allows it: to listen on, never to join.
struct NetAddress {
  QString host;
  quint16 port = kDefaultNetPort;
};
std::optional<NetAddress> ParseNetAddress(const QString& text, bool anyPort = false);

class NetScreen : public QWidget {
  Q_OBJECT
 public:
  explicit NetScreen(QWidget* parent = nullptr);

  enum class Page { Choose, Hosting, Joining };
  Page page() const { return page_; }
  void ShowChoose();
  // Listening: where, on which port, and the code to tell the other person.
  void ShowHosting(const QStringList& addresses, quint16 port, const QString& code);
  void ShowJoining(const QString& address = {}, const QString& code = {});
  // A line under the page: how it goes, or what went wrong.
  void SetStatus(const QString& text);
  // While a join is under way its button waits.
  void SetJoining(bool underWay);

  QPushButton* hostButton;       // ホスト
  QPushButton* joinButton;       // 参加 (on the first page)
  QPushButton* hostSavedButton;  // a saved game, hosted to play on
  QPushButton* backButton;       // BACK / キャンセル
  QLabel* heading;
  QLabel* addressesLabel;      // hosting: every address, one a line
  QLabel* codeLabel;           // hosting: the join code, large
  QLineEdit* addressEdit;      // joining
  QLineEdit* codeEdit;         // joining
  QPushButton* connectButton;  // joining: 参加
  QLabel* statusLabel;

  std::function<void()> onHost;
  std::function<void()> onHostSaved;
  std::function<void(const NetAddress&, const QString& code)> onJoin;
  // BACK on the first page, キャンセル on the others.
  std::function<void()> onBack;

 protected:
  // Enter presses the focused button (on the join page: 参加); Esc is BACK.
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void JoinClicked();
  Page page_ = Page::Choose;
};

}  // namespace perna
