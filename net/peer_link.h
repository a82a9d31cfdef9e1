// SPDX-License-Identifier: GPL-3.0-or-later
// One TCP connection to the other computer: frames in and out, a keep-alive,
// and one report when it ends, for whatever reason.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "net/wire.h"

namespace perna::net {

class PeerLink : public QObject {
  Q_OBJECT
 public:
  // Takes the socket (connected, or connecting).
  explicit PeerLink(QTcpSocket* socket, QObject* parent = nullptr);
  ~PeerLink() override;

  void Send(const Message& m);
  // Says why (BYE) and closes; `ended` follows with ByUs.
  void Close(Reason why);
  bool open() const { return !ended_; }
  QString peerAddress() const;

  // A PING goes out after this long without sending; a link that hears
  // nothing for silenceMs ends as Silent.
  void SetKeepAlive(int pingMs, int silenceMs);

  // Every message but PING, in order. While it is unset, messages wait in
  // order; SetHandler takes them up.
  std::function<void(const Message&)> onMessage;
  // Sets onMessage and gives it what waited meanwhile (from the event loop).
  void SetHandler(std::function<void(const Message&)> handler);
  // Once, when the link ends. `detail` says what was wrong (Garbled) or the
  // peer's reason (ByPeer).
  std::function<void(LinkEnd, Reason peerReason, const QString& detail)> onEnded;

 private:
  void ReadFrames();
  void End(LinkEnd how, Reason reason, const QString& detail);
  void Write(const Message& m);

  QPointer<QTcpSocket> socket_;
  FrameReader in_;
  QTimer ping_;
  QTimer silence_;
  bool ended_ = false;
};

}  // namespace perna::net
