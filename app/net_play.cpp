// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/net_play.h"

#include <QTimer>

#include "net/session.h"
#include "state/decision.h"
#include "state/game.h"
#include "view/qt_host.h"

namespace perna {

NetPlay::NetPlay(Game& game, view::QtHost& host, std::unique_ptr<net::PeerLink> link, int localSeat)
    : game_(game), host_(host), link_(std::move(link)), local_(localSeat) {
  link_->onMessage = [this](const net::Message& m) { OnMessage(m); };
  link_->onEnded = [this](net::LinkEnd how, net::Reason reason, const QString& detail) {
    net::Failure f{net::Failure::Kind::Closed, reason, detail};
    if (how == net::LinkEnd::ByPeer) f.kind = net::Failure::Kind::Refused;
    if (how == net::LinkEnd::Silent) f.kind = net::Failure::Kind::Silent;
    if (how == net::LinkEnd::Garbled) f.kind = net::Failure::Kind::Garbled;
    if (how == net::LinkEnd::ByUs) return;
    // Not from inside the link's own read.
    const QString why = net::Describe(f);
    QTimer::singleShot(0, this, [this, why] { Stop(net::Reason::Broken, why); });
  };
}

NetPlay::~NetPlay() {
  if (!link_) return;
  link_->onMessage = nullptr;
  link_->onEnded = nullptr;
  // The window closed or the person left: the other side is told.
  if (link_->open()) link_->Close(net::Reason::Quit);
}

bool NetPlay::PersonMayAnswer() const {
  if (stopped_) return false;
  const std::optional<PendingDecision> d = game_.Pending();
  return !d || d->player == local_;
}

void NetPlay::Accepted(const Input& in) {
  if (giving_ || stopped_) return;
  if (in.kind == Input::Kind::Quit) {
    Leave();
    return;
  }
  link_->Send(net::Move{in});
}

void NetPlay::Leave() {
  if (stopped_) return;
  stopped_ = true;
  if (link_) link_->Close(net::Reason::Quit);
}

void NetPlay::TurnEnded(int turn, uint32_t digest) {
  if (stopped_) return;
  ours_[turn] = digest;
  link_->Send(net::Digest{turn, digest});
  const auto it = theirs_.find(turn);
  if (it != theirs_.end() && it->second != digest) {
    QTimer::singleShot(
        0, this, [this] { Stop(net::Reason::OutOfStep, QStringLiteral("同期がずれました")); });
  }
}

void NetPlay::WaitStarted(Wait) {
  // Inputs that came before the game asked are given now, after the engine
  // has suspended.
  QTimer::singleShot(0, this, [this] { GiveRemoteInputs(); });
  // A wait for the other person that lasts is said in the message bar.
  const int asked = ++waitsStarted_;
  QTimer::singleShot(kWaitingNoteMs, this, [this, asked] {
    if (stopped_ || asked != waitsStarted_ || !remote_.empty()) return;
    const std::optional<PendingDecision> d = game_.Pending();
    if (d && d->player != local_) host_.ShowNotice("相手を待っています…");
  });
}

void NetPlay::OnMessage(const net::Message& m) {
  if (stopped_) return;
  if (const auto* move = std::get_if<net::Move>(&m)) {
    // A peer acts for its own brother only, and never quits by an input.
    if (move->input.player != 1 - local_ || move->input.kind == Input::Kind::Quit) {
      Stop(net::Reason::Broken, QStringLiteral("相手から、このゲームではできない操作が届きました"));
      return;
    }
    remote_.push_back(move->input);
    GiveRemoteInputs();
    return;
  }
  if (const auto* d = std::get_if<net::Digest>(&m)) {
    // One digest a game turn, in order.
    if (!theirs_.empty() && d->turn <= theirs_.rbegin()->first) {
      Stop(net::Reason::Broken, QStringLiteral("相手から、このゲームではできない操作が届きました"));
      return;
    }
    theirs_[d->turn] = d->digest;
    const auto it = ours_.find(d->turn);
    if (it != ours_.end() && it->second != d->digest) {
      Stop(net::Reason::OutOfStep, QStringLiteral("同期がずれました"));
    }
    return;
  }
  // Hello and Welcome belong to the handshake.
  Stop(net::Reason::Broken, QStringLiteral("相手から、このゲームではできない操作が届きました"));
}

void NetPlay::GiveRemoteInputs() {
  if (stopped_ || giving_ || remote_.empty()) return;
  const std::optional<PendingDecision> d = game_.Pending();
  // Only when the game asks the peer's player; until then the input waits.
  if (!d || d->player != 1 - local_) return;
  host_.Run([this] {
    if (stopped_ || remote_.empty()) return;
    const std::optional<PendingDecision> now = game_.Pending();
    if (!now || now->player != 1 - local_) return;
    const Input in = remote_.front();
    giving_ = true;
    const bool applied = game_.Decide(in);
    giving_ = false;
    if (!applied) {
      // Not one of the options: refused, never acted on.
      QTimer::singleShot(0, this, [this] {
        Stop(net::Reason::Broken,
             QStringLiteral("相手から、このゲームではできない操作が届きました"));
      });
      return;
    }
    remote_.pop_front();
    ++waitsStarted_;
    // A save or a settings change leaves the turn menu open for the next.
    if (!remote_.empty()) QTimer::singleShot(0, this, [this] { GiveRemoteInputs(); });
  });
}

void NetPlay::Stop(net::Reason tellPeer, const QString& why) {
  if (stopped_) return;
  stopped_ = true;
  if (link_ && link_->open()) link_->Close(tellPeer);
  if (onStopped) onStopped(why);
}

}  // namespace perna
