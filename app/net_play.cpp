// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/net_play.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "state/decision.h"
#include "state/game.h"
#include "view/box_window.h"
#include "view/main_window.h"
#include "view/qt_host.h"

namespace perna {
namespace {

const QString kNotAllowed = QStringLiteral("相手から、このゲームではできない操作が届きました");

}  // namespace

NetPlay::NetPlay(Game& game, view::QtHost& host, std::unique_ptr<net::PeerLink> link, int localSeat,
                 NetRejoin rejoin)
    : game_(game), host_(host), local_(localSeat), rejoin_(std::move(rejoin)) {
  Attach(std::move(link));
}

NetPlay::~NetPlay() {
  if (droppedBox_) droppedBox_->deleteLater();
  if (!link_) return;
  link_->onMessage = nullptr;
  link_->onEnded = nullptr;
  // The window closed or the person left: the other side is told.
  if (link_->open()) link_->Close(net::Reason::Quit);
}

void NetPlay::Attach(std::unique_ptr<net::PeerLink> link) {
  link_ = std::move(link);
  // What goes out from here on travels on this link; what went before may
  // have been lost with an earlier one.
  sentInputsBefore_ = sentInputs_.size();
  sentDigestsBefore_ = sentDigests_.size();
  // Each side says how far it heard the other, and how much it has of its
  // own; each then sends what the other lacks.
  link_->Send(net::Resume{
      static_cast<int>(receivedInputs_.size()), static_cast<int>(receivedDigests_.size()),
      static_cast<int>(sentInputs_.size()), static_cast<int>(sentDigests_.size())});
  link_->SetHandler([this](const net::Message& m) { OnMessage(m); });
  link_->onEnded = [this](net::LinkEnd how, net::Reason reason, const QString& detail) {
    if (how == net::LinkEnd::ByUs) return;
    // Not from inside the link's own read.
    if (how == net::LinkEnd::Closed || how == net::LinkEnd::Silent) {
      QTimer::singleShot(0, this, [this] { OnDropped(); });
      return;
    }
    const QString why = net::Describe(net::FailureOf(how, reason, detail));
    QTimer::singleShot(0, this, [this, why] { Stop(net::Reason::Broken, why); });
  };
}

bool NetPlay::PersonMayAnswer() const {
  // Not while the person's own earlier answers are played back, or still to
  // come back.
  if (stopped_ || !own_.empty() || sentInputs_.size() < expectedOwn_) return false;
  const std::optional<PendingDecision> d = game_.Pending();
  return !d || d->player == local_;
}

void NetPlay::Accepted(const Input& in) {
  if (giving_ || stopped_) return;
  if (in.kind == Input::Kind::Quit) {
    Leave();
    return;
  }
  // Kept for a reconnection; sent now if the link is up.
  sentInputs_.push_back(net::Move{in});
  if (linked()) link_->Send(sentInputs_.back());
}

void NetPlay::Leave() {
  if (stopped_) return;
  stopped_ = true;
  if (linked()) link_->Close(net::Reason::Quit);
}

void NetPlay::TurnEnded(int turn, uint32_t digest) {
  if (stopped_) return;
  ours_[turn] = digest;
  sentDigests_.push_back(net::Digest{turn, digest});
  if (linked()) link_->Send(sentDigests_.back());
  for (const net::Digest& d : receivedDigests_) {
    if (d.turn != turn || d.digest == digest) continue;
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
    if (stopped_ || reconnecting_ || asked != waitsStarted_ || !remote_.empty()) return;
    const std::optional<PendingDecision> d = game_.Pending();
    if (d && d->player != local_) host_.ShowNotice("相手を待っています…");
  });
}

void NetPlay::OnMessage(const net::Message& m) {
  if (stopped_) return;
  if (const auto* move = std::get_if<net::Move>(&m)) {
    // A peer acts for its own brother only, and never quits by an input.
    if (move->input.player != 1 - local_ || move->input.kind == Input::Kind::Quit) {
      Stop(net::Reason::Broken, kNotAllowed);
      return;
    }
    receivedInputs_.push_back(move->input);
    remote_.push_back(move->input);
    GiveRemoteInputs();
    return;
  }
  if (const auto* echo = std::get_if<net::Echo>(&m)) {
    // Given back: this side's own, which it lost, up to what the peer heard.
    if (echo->input.player != local_ || echo->input.kind == Input::Kind::Quit ||
        sentInputs_.size() + own_.size() >= expectedOwn_) {
      Stop(net::Reason::Broken, kNotAllowed);
      return;
    }
    own_.push_back(echo->input);
    CatchUp(true);
    GiveRemoteInputs();
    return;
  }
  if (const auto* d = std::get_if<net::Digest>(&m)) {
    // One digest a game turn, in order.
    if (!receivedDigests_.empty() && d->turn <= receivedDigests_.back().turn) {
      Stop(net::Reason::Broken, kNotAllowed);
      return;
    }
    receivedDigests_.push_back(*d);
    const auto it = ours_.find(d->turn);
    if (it != ours_.end() && it->second != d->digest) {
      Stop(net::Reason::OutOfStep, QStringLiteral("同期がずれました"));
    }
    return;
  }
  if (const auto* r = std::get_if<net::Resume>(&m)) {
    OnResume(*r);
    return;
  }
  // Hello and Welcome belong to the handshake.
  Stop(net::Reason::Broken, kNotAllowed);
}

void NetPlay::OnResume(const net::Resume& r) {
  const auto heard = static_cast<size_t>(r.heardInputs);
  const auto heardDigests = static_cast<size_t>(r.heardDigests);
  // What the peer has not heard of ours, again in order. It may have heard
  // more than this side still has: then this window was started again, and
  // the peer gives those back.
  // The peer says this first on a link, so it had heard nothing of this
  // link yet: what was sent on it since is on its way.
  for (size_t i = heard; i < sentInputsBefore_; ++i, ++resent_) link_->Send(sentInputs_[i]);
  for (size_t i = heardDigests; i < sentDigestsBefore_; ++i, ++resent_) {
    link_->Send(sentDigests_[i]);
  }
  expectedOwn_ = std::max(sentInputs_.size(), heard);
  // The peer lost some of its own inputs (its window was started again):
  // they go back to it, and its digests will come again as it catches up.
  const auto own = static_cast<size_t>(r.ownInputs);
  for (size_t i = own; i < receivedInputs_.size(); ++i, ++resent_) {
    link_->Send(net::Echo{receivedInputs_[i]});
  }
  const auto ownDigests = static_cast<size_t>(r.ownDigests);
  if (ownDigests < receivedDigests_.size()) receivedDigests_.resize(ownDigests);
  if (heard > sentInputs_.size()) CatchUp(true);
}

void NetPlay::CatchUp(bool on) {
  if (catchingUp_ == on) return;
  catchingUp_ = on;
  if (onCatchingUp) onCatchingUp(on);
}

void NetPlay::OnDropped() {
  if (stopped_ || reconnecting_) return;
  reconnecting_ = true;
  if (link_) link_.release()->deleteLater();
  // The game stands (a person may still answer their own decision: it goes
  // over once the link is back).
  host_.HoldTimers(true);
  host_.ShowNotice("接続が切れました。再接続を待っています…");
  auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                              QStringLiteral("接続が切れました。再接続を待っています…"),
                              QMessageBox::NoButton, &host_.mainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  view::MakeFixedBox(box);
  QPushButton* giveUp = box->addButton(QStringLiteral("あきらめる"), QMessageBox::RejectRole);
  box->setEscapeButton(giveUp);
  connect(box, &QMessageBox::finished, this, [this, box, giveUp] {
    if (!reconnecting_ || box->clickedButton() != giveUp) return;
    reconnecting_ = false;
    listener_.reset();
    caller_.reset();
    host_.HoldTimers(false);
    Stop(net::Reason::Quit, QStringLiteral("接続が切れました"));
  });
  droppedBox_ = box;
  box->open();
  if (rejoin_.hosting) {
    listener_ = std::make_unique<net::NetHost>(rejoin_.welcome, rejoin_.code);
    QString error;
    if (!listener_->Listen(rejoin_.listenAddress, rejoin_.port, error)) {
      // The port is taken now: nothing to wait for.
      listener_.reset();
      box->setText(QStringLiteral("接続が切れました。（%1）").arg(error));
      return;
    }
    listener_->onJoined = [this](std::unique_ptr<net::PeerLink> link, const net::Welcome&) {
      if (listener_) listener_.release()->deleteLater();
      Reconnected(std::move(link));
    };
  } else {
    CallAgain();
  }
}

void NetPlay::CallAgain() {
  if (!reconnecting_) return;
  caller_ = std::make_unique<net::NetJoin>();
  caller_->onJoined = [this](std::unique_ptr<net::PeerLink> link, const net::Welcome& w) {
    if (caller_) caller_.release()->deleteLater();
    if (!(w == rejoin_.welcome)) {
      Stop(net::Reason::Broken, QStringLiteral("相手のゲームが違います"));
      return;
    }
    Reconnected(std::move(link));
  };
  caller_->onFailed = [this](const net::Failure& f) {
    if (caller_) caller_.release()->deleteLater();
    if (f.kind == net::Failure::Kind::Refused) {
      Stop(net::Reason::Broken, net::Describe(f));
      return;
    }
    QTimer::singleShot(retryMs, this, [this] { CallAgain(); });
  };
  caller_->Start(rejoin_.host, rejoin_.port, rejoin_.code);
}

void NetPlay::Reconnected(std::unique_ptr<net::PeerLink> link) {
  if (!reconnecting_ || stopped_) return;
  reconnecting_ = false;
  Attach(std::move(link));
  if (droppedBox_) {
    // Closed by the program, not by the person: no giving up.
    QMessageBox* box = droppedBox_;
    droppedBox_ = nullptr;
    box->close();
  }
  host_.HoldTimers(false);
  GiveRemoteInputs();
}

void NetPlay::GiveRemoteInputs() {
  if (stopped_ || giving_) return;
  const std::optional<PendingDecision> d = game_.Pending();
  // Only when the game asks the player the input is for; until then it waits.
  const bool theirs = d && d->player != local_ && !remote_.empty();
  const bool mine = d && d->player == local_ && !own_.empty();
  if (!theirs && !mine) return;
  host_.Run([this] {
    if (stopped_) return;
    const std::optional<PendingDecision> now = game_.Pending();
    if (!now) return;
    std::deque<Input>& queue = now->player == local_ ? own_ : remote_;
    if (queue.empty()) return;
    const Input in = queue.front();
    giving_ = true;
    const bool applied = game_.Decide(in);
    giving_ = false;
    if (!applied) {
      // Not one of the options: refused, never acted on.
      QTimer::singleShot(0, this, [this] { Stop(net::Reason::Broken, kNotAllowed); });
      return;
    }
    queue.pop_front();
    // The person's own, given back: the peer has heard it already.
    if (&queue == &own_) sentInputs_.push_back(net::Move{in});
    ++waitsStarted_;
    if (own_.empty() && remote_.empty() && sentInputs_.size() >= expectedOwn_) CatchUp(false);
    // A save or a settings change leaves the turn menu open for the next.
    if (!remote_.empty() || !own_.empty()) {
      QTimer::singleShot(0, this, [this] { GiveRemoteInputs(); });
    }
  });
}

void NetPlay::Stop(net::Reason tellPeer, const QString& why) {
  if (stopped_) return;
  stopped_ = true;
  if (linked()) link_->Close(tellPeer);
  listener_.reset();
  caller_.reset();
  if (droppedBox_) {
    QMessageBox* box = droppedBox_;
    droppedBox_ = nullptr;
    box->close();
  }
  if (onStopped) onStopped(why);
}

}  // namespace perna
