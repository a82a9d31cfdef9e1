// SPDX-License-Identifier: GPL-3.0-or-later
// Hosting and joining a game over the network: the host listens and waits
// for one joiner with the right code; the joiner connects and says it. Both
// end with a PeerLink and the game's set-up (Welcome), or with a reason.
#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>

#include "net/join_gate.h"
#include "net/peer_link.h"
#include "net/wire.h"

namespace perna::net {

// A fresh join code from the system's generator.
std::string MakeJoinCode();

// Why hosting or joining did not give a game.
struct Failure {
  enum class Kind { Listen, Connect, Refused, Garbled, Silent, Closed, Cancelled };
  Kind kind = Kind::Closed;
  Reason reason = Reason::Broken;  // with Refused: the other side's reason
  QString detail;
};

// What a person reads for a failure (Japanese, the game's own wording).
QString Describe(const Failure& f);
// The failure a link's end is, as its onEnded reports it.
Failure FailureOf(LinkEnd how, Reason reason, const QString& detail);

class NetHost : public QObject {
  Q_OBJECT
 public:
  // `welcome` is the game the joiner will be told to set up.
  NetHost(const Welcome& welcome, std::string code, QObject* parent = nullptr);
  ~NetHost() override;

  // Listens on `address` (Any: every address, IPv4 and IPv6) and `port`
  // (0: any free port).
  bool Listen(const QHostAddress& address, quint16 port, QString& error);
  // The port listened on (kept once the game has started and listening
  // has stopped: a host listens there again after a dropped link).
  quint16 port() const;
  // The addresses a joiner on another computer may type.
  QStringList Addresses() const;
  const std::string& code() const { return gate_.code(); }
  void Cancel();

  static constexpr int kFreeTries = JoinGate::kFreeTries;
  // How long a link may take to say HELLO.
  int helloTimeoutMs = 10000;

  // The game can start: the link now belongs to the receiver.
  std::function<void(std::unique_ptr<PeerLink>, const Welcome&)> onJoined;
  // A joiner was turned away (a wrong code, another version): for the screen.
  std::function<void(const QString& who, Reason why)> onTurnedAway;

 private:
  void OnConnection();
  void OnHello(PeerLink* link, const Hello& h);
  void Drop(PeerLink* link);

  Welcome welcome_;
  JoinGate gate_;
  QElapsedTimer clock_;
  QTcpServer server_;
  quint16 port_ = 0;
  std::vector<std::unique_ptr<PeerLink>> waiting_;
};

class NetJoin : public QObject {
  Q_OBJECT
 public:
  explicit NetJoin(QObject* parent = nullptr);
  ~NetJoin() override;

  // Connects to `host` (a name, IPv4 or IPv6 address) and `port`, and says
  // `code`.
  void Start(const QString& host, quint16 port, const std::string& code);
  void Cancel();
  int connectTimeoutMs = 10000;

  std::function<void(std::unique_ptr<PeerLink>, const Welcome&)> onJoined;
  std::function<void(const Failure&)> onFailed;

 private:
  void Fail(Failure f);
  std::unique_ptr<PeerLink> link_;
  bool connected_ = false;
  QTimer timeout_;
};

}  // namespace perna::net
