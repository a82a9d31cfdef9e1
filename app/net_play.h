// SPDX-License-Identifier: GPL-3.0-or-later
// One game played on two computers, kept in step: each side's person plays
// their own brother, the other's inputs arrive over the link and are given
// to the game through Game::Decide, and after every game turn both sides
// compare the turn's digest. Anything the peer sends that is not one of the
// options the rules allow its own player at that moment ends the link.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "net/peer_link.h"
#include "state/codes.h"
#include "state/record.h"

namespace perna {

class Game;
namespace view {
class QtHost;
}

class NetPlay : public QObject {
  Q_OBJECT
 public:
  // `localSeat` is the player this side's person plays.
  NetPlay(Game& game, view::QtHost& host, std::unique_ptr<net::PeerLink> link, int localSeat);
  ~NetPlay() override;

  int localSeat() const { return local_; }
  // Whether this side's person may answer what the game asks now: never the
  // other person's decisions.
  bool PersonMayAnswer() const;
  // From the game's hooks: an input it accepted, a game turn's end, a wait.
  void Accepted(const Input& in);
  void TurnEnded(int turn, uint32_t digest);
  void WaitStarted(Wait w);
  // The person here quits: the other side is told.
  void Leave();
  bool linked() const { return link_ && link_->open(); }
  net::PeerLink* link() const { return link_.get(); }

  // The game cannot go on (the peer quit, the link broke, the two games
  // differ, the peer sent what the rules do not allow): what to tell the
  // person. Called once.
  std::function<void(const QString& why)> onStopped;

 private:
  void OnMessage(const net::Message& m);
  void GiveRemoteInputs();
  void Stop(net::Reason tellPeer, const QString& why);

  Game& game_;
  view::QtHost& host_;
  std::unique_ptr<net::PeerLink> link_;
  int local_;
  std::deque<Input> remote_;  // the peer's inputs not yet given
  bool giving_ = false;       // an input of the peer's is being applied
  bool stopped_ = false;
  int waitsStarted_ = 0;  // the note below is for the last wait only
  static constexpr int kWaitingNoteMs = 500;
  std::map<int, uint32_t> ours_, theirs_;  // digests by game turn
};

}  // namespace perna
