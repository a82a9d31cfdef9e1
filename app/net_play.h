// SPDX-License-Identifier: GPL-3.0-or-later
// One game played on two computers, kept in step: each side's person plays
// their own brother, the other's inputs arrive over the link and are given
// to the game through Game::Decide, and after every game turn both sides
// compare the turn's digest. Anything the peer sends that is not one of the
// options the rules allow its own player at that moment ends the game.
// A link that drops is not the game's end: the host listens again, the
// joiner calls again, and each side sends what the other missed.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "net/peer_book.h"
#include "net/peer_link.h"
#include "net/session.h"
#include "state/codes.h"
#include "state/record.h"

class QMessageBox;

namespace perna {

class Game;
namespace view {
class QtHost;
}

// How to find the other side again after the link drops.
struct NetRejoin {
  bool hosting = false;
  // Hosting: where to listen again (the same port). Joining: where to call.
  QHostAddress listenAddress;
  QString host;
  quint16 port = 0;
  std::string code;
  net::Welcome welcome;
};

class NetPlay : public QObject {
  Q_OBJECT
 public:
  // `localSeat` is the player this side's person plays. A game hosted again
  // from its record has `past`: its inputs so far, played here at once.
  NetPlay(Game& game, view::QtHost& host, std::unique_ptr<net::PeerLink> link, int localSeat,
          NetRejoin rejoin, const std::vector<Input>& past = {});
  ~NetPlay() override;

  int localSeat() const { return book_.localSeat(); }
  // Whether this side's person may answer what the game asks now: never the
  // other person's decisions.
  bool PersonMayAnswer() const;
  // From the game's hooks: an input it accepted, a game turn's end, a wait.
  void Accepted(const Input& in);
  void TurnEnded(int turn, uint32_t digest);
  void WaitStarted(Wait w);
  // The person here quits: the other side is told.
  void Leave();
  // The person here is saving the game in save slot `slot`: the other side
  // saves it in its slot of that number too.
  void Saving(int slot);
  // The other side's person saved the game in save slot `slot`, as its save
  // input was just played here: this side saves the same game there.
  std::function<void(int slot)> onPeerSaved;
  bool linked() const { return link_ && link_->open(); }
  // Waiting for the other side to come back.
  bool reconnecting() const { return reconnecting_; }
  net::PeerLink* link() const { return link_.get(); }
  // The box that says the link dropped, while it is open.
  QMessageBox* droppedBox() const { return droppedBox_; }
  // Inputs and digests sent again after a reconnection (the peer had not
  // heard them), and the peer's own inputs given back to it.
  int resent() const { return book_.resent(); }
  // Catching up: the game plays inputs it was given back (this window was
  // started again), or a backlog of the peer's, as fast as it can.
  bool catchingUp() const { return book_.catchingUp(); }
  // Called as catching up starts and ends (the program plays the game at
  // once and silently meanwhile).
  std::function<void(bool)> onCatchingUp;
  // How often the joiner calls again, in ms.
  int retryMs = 1000;

  // The game cannot go on (the peer quit, the two games differ, the peer
  // sent what the rules do not allow, the person gave up waiting): what to
  // tell the person. Called once.
  std::function<void(const QString& why)> onStopped;

 private:
  void Attach(std::unique_ptr<net::PeerLink> link);
  // The game has a winner: its ending plays, or has played.
  bool Decided() const;
  void OnMessage(const net::Message& m);
  void OnDropped();
  void CallAgain();
  void Reconnected(std::unique_ptr<net::PeerLink> link);
  void GiveRemoteInputs();
  void Stop(net::Reason tellPeer, const QString& why);
  // Tells the program when catching up starts or ends.
  void CatchUpChanged(bool was);

  Game& game_;
  view::QtHost& host_;
  std::unique_ptr<net::PeerLink> link_;
  net::PeerBook book_;
  NetRejoin rejoin_;
  bool giving_ = false;  // an input of the peer's is being applied
  bool stopped_ = false;
  int waitsStarted_ = 0;  // the note below is for the last wait only
  static constexpr int kWaitingNoteMs = 500;
  bool reconnecting_ = false;
  std::unique_ptr<net::NetHost> listener_;
  std::unique_ptr<net::NetJoin> caller_;
  QPointer<QMessageBox> droppedBox_;
};

}  // namespace perna
