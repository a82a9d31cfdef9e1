// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/peer_link.h"

#include <sys/socket.h>

#include <QCoreApplication>

namespace perna::net {
namespace {

// How long a link that said BYE waits for the peer to close in turn.
constexpr int kDrainMs = 1000;

// Closing with the peer's bytes still unread answers them with a reset, and
// a reset can throw away the BYE before the peer reads it: the peer would
// take a deliberate end for a dropped link and wait for one that never
// comes. So the socket says no more and reads what is left, on its own,
// until the peer closes too or a moment has passed.
void CloseAfterBye(QTcpSocket* socket) {
  // Outliving the link (and its owner), but not the program.
  socket->setParent(QCoreApplication::instance());
  socket->flush();
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kDrainMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState) {
    // The BYE still queued: Qt closes once it is written.
    socket->disconnectFromHost();
    return;
  }
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
  ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
  socket->readAll();
}

}  // namespace

PeerLink::PeerLink(QTcpSocket* socket, QObject* parent) : QObject(parent), socket_(socket) {
  socket->setParent(this);
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket, &QTcpSocket::readyRead, this, &PeerLink::ReadFrames);
  // What arrived before the end is read first: it may say why (BYE).
  connect(socket, &QTcpSocket::disconnected, this, [this] {
    QPointer<PeerLink> self(this);
    ReadFrames();
    if (self) End(LinkEnd::Closed, Reason::Broken, QStringLiteral("connection closed"));
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
    QPointer<PeerLink> self(this);
    const QString error = socket_ ? socket_->errorString() : QString();
    ReadFrames();
    if (self) End(LinkEnd::Closed, Reason::Broken, error);
  });
  ping_.setSingleShot(true);
  silence_.setSingleShot(true);
  connect(&ping_, &QTimer::timeout, this, [this] { Write(Ping{}); });
  connect(&silence_, &QTimer::timeout, this,
          [this] { End(LinkEnd::Silent, Reason::Broken, QStringLiteral("the peer went silent")); });
  SetKeepAlive(2000, 10000);
}

PeerLink::~PeerLink() {
  // Ending with the object: no report from a half-destroyed link.
  onEnded = nullptr;
  onMessage = nullptr;
  // The socket is a child, deleted in ~QObject after the members here are gone; a signal from it
  // then must not reach them.
  if (socket_) socket_->disconnect(this);
}

void PeerLink::SetKeepAlive(int pingMs, int silenceMs) {
  ping_.setInterval(pingMs);
  silence_.setInterval(silenceMs);
  if (ended_) return;
  ping_.start();
  silence_.start();
}

QString PeerLink::peerAddress() const {
  return socket_ ? socket_->peerAddress().toString() : QString();
}

void PeerLink::Send(const Message& m) {
  if (!ended_) Write(m);
}

void PeerLink::Write(const Message& m) {
  if (!socket_) return;
  const std::string frame = Frame(m);
  socket_->write(frame.data(), static_cast<qint64>(frame.size()));
  ping_.start();
}

void PeerLink::Close(Reason why) {
  if (ended_) return;
  // Written before End, which shuts the socket, and flushed at once because NetHost::Cancel
  // destroys the link right after Close.
  Write(Refuse{why});
  if (socket_) socket_->flush();
  End(LinkEnd::ByUs, why, {});
}

void PeerLink::SetHandler(std::function<void(const Message&)> handler) {
  onMessage = std::move(handler);
  // Bytes already in in_ bring no new readyRead, so a new handler needs this extra pass.
  QTimer::singleShot(0, this, [this] { ReadFrames(); });
}

void PeerLink::ReadFrames() {
  if (!socket_ || ended_) return;
  const QByteArray bytes = socket_->readAll();
  in_.Feed(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  silence_.start();
  // Nobody to take a message (one owner handing the link to the next):
  // they wait, in order.
  while (!ended_ && onMessage) {
    Message msg;
    std::string why;
    const FrameReader::Status got = in_.Next(msg, why);
    if (got == FrameReader::Status::NeedMore) return;
    if (got == FrameReader::Status::Garbled) {
      End(LinkEnd::Garbled, Reason::Broken, QString::fromStdString(why));
      return;
    }
    if (std::holds_alternative<Ping>(msg)) continue;
    if (const auto* bye = std::get_if<Refuse>(&msg)) {
      End(LinkEnd::ByPeer, bye->reason, QString::fromLatin1(ReasonName(bye->reason)));
      return;
    }
    // A message may end the link, or the game that owns it.
    QPointer<PeerLink> self(this);
    if (onMessage) onMessage(msg);
    if (!self) return;
  }
}

void PeerLink::End(LinkEnd how, Reason reason, const QString& detail) {
  if (ended_) return;
  ended_ = true;
  ping_.stop();
  silence_.stop();
  if (socket_) {
    socket_->disconnect(this);
    if (how == LinkEnd::Garbled) {
      // Said, so the other side stops rather than waits for a new link.
      const std::string bye = Frame(Refuse{Reason::Broken});
      socket_->write(bye.data(), static_cast<qint64>(bye.size()));
    }
    if (how == LinkEnd::Garbled || how == LinkEnd::ByUs)
      CloseAfterBye(socket_);
    else
      socket_->disconnectFromHost();
  }
  // The report may delete this link: nothing touches it afterwards.
  if (auto report = onEnded) report(how, reason, detail);
}

}  // namespace perna::net
