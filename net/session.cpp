// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/session.h"

#include "view/tr.h"

#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <algorithm>

#include "perna_version.h"
#include "state/text.h"

namespace perna::net {

// Two players are brought to one PeerLink: NetHost listens and holds arriving links until a HELLO
// passes its JoinGate, while NetJoin connects, sends the HELLO and waits for the WELCOME. On
// success each side strips its own callbacks from the link, sets the keep-alive for play and
// passes ownership on through onJoined. A joiner's failure becomes a Failure, which Describe puts
// into words. A link that ends during its own callback is removed later, from the event loop, as
// PeerLink may still be running.
std::string MakeJoinCode() {
  std::string code;
  for (int i = 0; i < kCodeLength; ++i) {
    // system() draws from the operating system's generator, and bounded(n) gives 0 to n - 1, so k
    // indexes the alphabet.
    const auto k = QRandomGenerator::system()->bounded(static_cast<quint32>(kCodeAlphabet.size()));
    code += kCodeAlphabet[k];
  }
  return code;
}

namespace {

// A text in the language shown.
QString Said(const Text& t) { return Shown(t); }

}  // namespace

// Only a refusal leaves the first switch, because its text depends on the peer's reason; for the
// other kinds f.reason is ignored.
QString Describe(const Failure& f) {
  switch (f.kind) {
    case Failure::Kind::Listen:
      return Said(F("接続を待てませんでした（%s）", Text(f.detail.toStdString())));
    case Failure::Kind::Connect:
      return Said(F("相手につながりませんでした（%s）", Text(f.detail.toStdString())));
    case Failure::Kind::Garbled:
      return Said(T("相手から読めないデータが届いたので、接続を切りました"));
    case Failure::Kind::Silent:
      return Said(T("相手から応答がありません"));
    case Failure::Kind::Closed:
      return Said(T("接続が切れました"));
    case Failure::Kind::Cancelled:
      return Said(T("やめました"));
    case Failure::Kind::Refused:
      break;
  }
  switch (f.reason) {
    case Reason::Version:
      return Said(T("相手のゲームのバージョンが違います"));
    case Reason::Code:
      return Said(T("参加コードが違います"));
    case Reason::Busy:
      return Said(T("相手はもう別の人と遊んでいます"));
    case Reason::TooManyTries:
      return Said(T("参加コードを何度も間違えたので、しばらく待ってください"));
    case Reason::Quit:
      return Said(T("相手が終了しました"));
    case Reason::OutOfStep:
      return Said(T("同期がずれました"));
    case Reason::Broken:
      break;
  }
  return Said(T("接続が切れました"));
}

Failure FailureOf(LinkEnd how, Reason reason, const QString& detail) {
  Failure f{Failure::Kind::Closed, reason, detail};
  if (how == LinkEnd::ByPeer) f.kind = Failure::Kind::Refused;
  if (how == LinkEnd::Garbled) f.kind = Failure::Kind::Garbled;
  if (how == LinkEnd::Silent) f.kind = Failure::Kind::Silent;
  return f;
}

// ---- hosting ----

NetHost::NetHost(const Welcome& welcome, std::string code, QObject* parent)
    : QObject(parent), welcome_(welcome), gate_(std::move(code)) {
  clock_.start();
  connect(&server_, &QTcpServer::newConnection, this, &NetHost::OnConnection);
}

NetHost::~NetHost() {
  for (auto& link : waiting_) link->onEnded = nullptr;
}

bool NetHost::Listen(const QHostAddress& address, quint16 port, QString& error) {
  if (server_.listen(address, port)) {
    // With port 0 Qt picks a free one, so the real number is asked for. It is stored because
    // serverPort() gives 0 once the server closes, which happens as soon as somebody joins.
    port_ = server_.serverPort();
    return true;
  }
  error = server_.errorString();
  return false;
}

quint16 NetHost::port() const { return port_; }

QStringList NetHost::Addresses() const {
  const QHostAddress bound = server_.serverAddress();
  if (bound != QHostAddress::Any && bound != QHostAddress::AnyIPv4 &&
      bound != QHostAddress::AnyIPv6) {
    return {bound.toString()};
  }
  QStringList out;
  for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
    if (a.isLoopback() || a.isLinkLocal()) continue;
    // A server bound to AnyIPv4 does not hear IPv6, so those addresses would lead nowhere.
    if (bound == QHostAddress::AnyIPv4 && a.protocol() != QAbstractSocket::IPv4Protocol) continue;
    out << a.toString();
  }
  if (out.isEmpty()) out << QStringLiteral("127.0.0.1");
  return out;
}

void NetHost::Cancel() {
  server_.close();
  for (auto& link : waiting_) {
    link->onEnded = nullptr;
    link->Close(Reason::Quit);
  }
  waiting_.clear();
}

void NetHost::OnConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    auto link = std::make_unique<PeerLink>(socket);
    PeerLink* raw = link.get();
    // Nothing but a HELLO, and that soon.
    raw->SetKeepAlive(helloTimeoutMs, helloTimeoutMs);
    raw->onMessage = [this, raw](const Message& m) {
      if (const auto* h = std::get_if<Hello>(&m)) {
        OnHello(raw, *h);
      } else {
        raw->Close(Reason::Broken);
      }
    };
    raw->onEnded = [this, raw](LinkEnd, Reason, const QString&) {
      // Not from inside the link's own call.
      QTimer::singleShot(0, this, [this, raw] { Drop(raw); });
    };
    waiting_.push_back(std::move(link));
  }
}

// Runs from the event loop after the link ended, when waiting_ may no longer hold it, so the
// pointer is only compared and not followed.
void NetHost::Drop(PeerLink* link) {
  const auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [link](const auto& l) { return l.get() == link; });
  if (it != waiting_.end()) waiting_.erase(it);
}

void NetHost::OnHello(PeerLink* link, const Hello& h) {
  const QString who = link->peerAddress();
  const auto turnAway = [&](Reason r) {
    if (onTurnedAway) onTurnedAway(who, r);
    link->Close(r);
  };
  if (const std::optional<Reason> refused = gate_.Check(who.toStdString(), h, clock_.elapsed())) {
    turnAway(*refused);
    return;
  }
  if (!server_.isListening()) {
    turnAway(Reason::Busy);
    return;
  }
  // One joiner: the others waiting are told the game is taken.
  server_.close();
  std::unique_ptr<PeerLink> joined;
  for (auto& l : waiting_) {
    if (l.get() == link) joined = std::move(l);
  }
  // The move left a null entry, which must go before the loop below follows each pointer.
  waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), nullptr), waiting_.end());
  for (auto& other : waiting_) {
    other->onEnded = nullptr;
    other->Close(Reason::Busy);
  }
  waiting_.clear();
  // Without a handler PeerLink keeps later messages in order until the new owner calls SetHandler.
  joined->onMessage = nullptr;
  joined->onEnded = nullptr;
  joined->SetKeepAlive(2000, 10000);
  // Sent before onJoined, since NetJoin takes any other first message as garbled.
  joined->Send(welcome_);
  if (onJoined) onJoined(std::move(joined), welcome_);
}

// ---- joining ----

NetJoin::NetJoin(QObject* parent) : QObject(parent) {
  // One limit covers both connecting and the wait for an answer: Start sets it going and the first
  // message stops it.
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, [this] {
    Fail({Failure::Kind::Connect, Reason::Broken, Said(T("時間切れ"))});
  });
}

NetJoin::~NetJoin() {
  if (link_) link_->onEnded = nullptr;
}

void NetJoin::Start(const QString& host, quint16 port, const std::string& code) {
  auto* socket = new QTcpSocket;
  link_ = std::make_unique<PeerLink>(socket);
  link_->SetKeepAlive(connectTimeoutMs, connectTimeoutMs);
  link_->onMessage = [this](const Message& m) {
    timeout_.stop();
    const auto* w = std::get_if<Welcome>(&m);
    if (!w) {
      // Cut so that Close does not queue a second failure besides the one reported here.
      link_->onEnded = nullptr;
      link_->Close(Reason::Broken);
      Fail({Failure::Kind::Garbled, Reason::Broken, QStringLiteral("a message before WELCOME")});
      return;
    }
    // Taken out of link_ first, so a Cancel or Fail during onJoined finds no link to end.
    std::unique_ptr<PeerLink> link = std::move(link_);
    link->onMessage = nullptr;
    link->onEnded = nullptr;
    link->SetKeepAlive(2000, 10000);
    if (onJoined) onJoined(std::move(link), *w);
  };
  // Splits Closed in two: a refused port ends the link before connected fires and becomes Connect,
  // while a drop afterwards stays Closed.
  connected_ = false;
  link_->onEnded = [this](LinkEnd how, Reason reason, const QString& detail) {
    Failure f = FailureOf(how, reason, detail);
    // Never connected: nobody listens there, or the address leads nowhere.
    if (!connected_ && how == LinkEnd::Closed) f.kind = Failure::Kind::Connect;
    QTimer::singleShot(0, this, [this, f] { Fail(f); });
  };
  connect(socket, &QTcpSocket::connected, this, [this, code] {
    connected_ = true;
    link_->Send(Hello{kProtocolVersion, kVersion, code});
  });
  timeout_.start(connectTimeoutMs);
  // Comes last, so the handlers are in place for a connection that fails at once.
  socket->connectToHost(host, port);
}

void NetJoin::Cancel() {
  timeout_.stop();
  if (link_) {
    link_->onEnded = nullptr;
    link_->Close(Reason::Quit);
    link_.release()->deleteLater();
  }
}

void NetJoin::Fail(Failure f) {
  timeout_.stop();
  if (link_) {
    // Possibly from inside the link's own read.
    link_->onEnded = nullptr;
    link_->onMessage = nullptr;
    link_.release()->deleteLater();
  }
  // Called with link_ already empty, so a Start made from here keeps its new link.
  if (onFailed) onFailed(f);
}

}  // namespace perna::net
