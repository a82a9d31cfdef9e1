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
#include "view/tr.h"

namespace perna {
namespace {

QString NotAllowed() { return Tr("相手から、このゲームではできない操作が届きました"); }

}  // namespace

NetPlay::NetPlay(Game& game, view::QtHost& host, std::unique_ptr<net::PeerLink> link, int localSeat,
                 NetRejoin rejoin, const std::vector<Input>& past)
    : game_(game), host_(host), book_(localSeat), rejoin_(std::move(rejoin)) {
  // Before the first RESUME, which counts them.
  book_.Restore(past);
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
  // Each side says how far it heard the other, and how much it has of its
  // own; each then sends what the other lacks.
  link_->Send(book_.LinkMade());
  link_->SetHandler([this](const net::Message& m) { OnMessage(m); });
  link_->onEnded = [this](net::LinkEnd how, net::Reason reason, const QString& detail) {
    if (how == net::LinkEnd::ByUs) return;
    // A game that has reached its goal needs the link no more: the other
    // side leaving its ending (perhaps before this side's ending has played)
    // is no news.
    if (Decided()) return;
    // Not from inside the link's own read.
    if (how == net::LinkEnd::Closed || how == net::LinkEnd::Silent) {
      QTimer::singleShot(0, this, [this] { OnDropped(); });
      return;
    }
    const QString why = net::Describe(net::FailureOf(how, reason, detail));
    QTimer::singleShot(0, this, [this, why] { Stop(net::Reason::Broken, why); });
  };
}

bool NetPlay::Decided() const {
  const GameState& s = game_.s;
  return s.gameOver || s.CellAt(s.players[0].position) == CellGoal ||
         s.CellAt(s.players[1].position) == CellGoal;
}

bool NetPlay::PersonMayAnswer() const {
  // Not while the person's own earlier answers are played back, or still to
  // come back.
  if (stopped_ || !book_.MayAnswer()) return false;
  const std::optional<PendingDecision> d = game_.Pending();
  return !d || d->player == book_.localSeat();
}

void NetPlay::Accepted(const Input& in) {
  if (giving_ || stopped_) return;
  if (in.kind == Input::Kind::Quit) {
    Leave();
    return;
  }
  // Kept for a reconnection; sent now if the link is up and resumed.
  if (const std::optional<net::Move> out = book_.OwnInput(in); out && linked()) link_->Send(*out);
}

void NetPlay::Leave() {
  if (stopped_) return;
  stopped_ = true;
  if (linked()) link_->Close(net::Reason::Quit);
}

void NetPlay::Saving(int slot) {
  // Before the save input itself, so it is known when that is played.
  if (stopped_) return;
  if (const std::optional<net::Saved> out = book_.Saving(slot); out && linked()) link_->Send(*out);
}

void NetPlay::TurnEnded(int turn, uint32_t digest) {
  if (stopped_) return;
  bool agrees = true;
  const std::optional<net::Digest> out = book_.TurnEnded(turn, digest, agrees);
  if (out && linked()) link_->Send(*out);
  if (!agrees) {
    QTimer::singleShot(0, this, [this] { Stop(net::Reason::OutOfStep, Tr("同期がずれました")); });
  }
}

void NetPlay::WaitStarted(Wait) {
  // Inputs that came before the game asked are given now, after the engine
  // has suspended.
  QTimer::singleShot(0, this, [this] { GiveRemoteInputs(); });
  // A wait for the other person that lasts is said in the message bar.
  const int asked = ++waitsStarted_;
  QTimer::singleShot(kWaitingNoteMs, this, [this, asked] {
    if (stopped_ || reconnecting_ || asked != waitsStarted_ ||
        book_.NextFor(1 - book_.localSeat())) {
      return;
    }
    const std::optional<PendingDecision> d = game_.Pending();
    if (d && d->player != book_.localSeat())
      host_.ShowNotice(Tr("相手を待っています…").toStdString());
  });
}

void NetPlay::OnMessage(const net::Message& m) {
  if (stopped_) return;
  const bool wasCatchingUp = book_.catchingUp();
  std::vector<net::Message> reply;
  const net::PeerBook::Verdict verdict = book_.Heard(m, reply);
  if (verdict == net::PeerBook::Verdict::NotAllowed) {
    Stop(net::Reason::Broken, NotAllowed());
    return;
  }
  if (verdict == net::PeerBook::Verdict::OutOfStep) {
    Stop(net::Reason::OutOfStep, Tr("同期がずれました"));
    return;
  }
  for (const net::Message& out : reply) link_->Send(out);
  CatchUpChanged(wasCatchingUp);
  GiveRemoteInputs();
}

void NetPlay::CatchUpChanged(bool was) {
  if (book_.catchingUp() != was && onCatchingUp) onCatchingUp(book_.catchingUp());
}

void NetPlay::OnDropped() {
  if (stopped_ || reconnecting_) return;
  reconnecting_ = true;
  if (link_) link_.release()->deleteLater();
  // The game stands (a person may still answer their own decision: it goes
  // over once the link is back).
  host_.HoldTimers(true);
  const QString dropped = Tr("接続が切れました。再接続を待っています…");
  host_.ShowNotice(dropped.toStdString());
  auto* box = new QMessageBox(QMessageBox::Warning, QString(), dropped, QMessageBox::NoButton,
                              &host_.mainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  view::MakeFixedBox(box);
  QPushButton* giveUp = box->addButton(Tr("あきらめる"), QMessageBox::RejectRole);
  box->setEscapeButton(giveUp);
  connect(box, &QMessageBox::finished, this, [this, box, giveUp] {
    if (!reconnecting_ || box->clickedButton() != giveUp) return;
    reconnecting_ = false;
    listener_.reset();
    caller_.reset();
    host_.HoldTimers(false);
    Stop(net::Reason::Quit, Tr("接続が切れました"));
  });
  droppedBox_ = box;
  box->open();
  if (rejoin_.hosting) {
    listener_ = std::make_unique<net::NetHost>(rejoin_.welcome, rejoin_.code);
    QString error;
    if (!listener_->Listen(rejoin_.listenAddress, rejoin_.port, error)) {
      // The port is taken now: nothing to wait for.
      listener_.reset();
      box->setText(Shown(F("接続が切れました。（%s）", Text(error.toStdString()))));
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
      Stop(net::Reason::Broken, Tr("相手のゲームが違います"));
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
  if (!d || !book_.NextFor(d->player)) return;
  host_.Run([this] {
    if (stopped_) return;
    const std::optional<PendingDecision> now = game_.Pending();
    if (!now) return;
    const Input* next = book_.NextFor(now->player);
    if (!next) return;
    const Input in = *next;
    giving_ = true;
    const bool applied = game_.Decide(in);
    giving_ = false;
    if (!applied) {
      // Not one of the options: refused, never acted on.
      QTimer::singleShot(0, this, [this] { Stop(net::Reason::Broken, NotAllowed()); });
      return;
    }
    if (in.kind == Input::Kind::Save && now->player != book_.localSeat()) {
      const std::optional<int> slot = book_.TakeSaveSlot();
      if (slot && onPeerSaved) onPeerSaved(*slot);
    }
    const bool wasCatchingUp = book_.catchingUp();
    if (const std::optional<net::Move> out = book_.Given(now->player); out && linked()) {
      link_->Send(*out);
    }
    ++waitsStarted_;
    CatchUpChanged(wasCatchingUp);
    // A save or a settings change leaves the turn menu open for the next.
    if (book_.NextFor(0) || book_.NextFor(1)) {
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
