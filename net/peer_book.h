// SPDX-License-Identifier: GPL-3.0-or-later
// The bookkeeping of one side of a game kept in step: every input and
// digest sent and heard, what the game still has to be given, and what to
// send again when a link is made anew. It holds no socket and no game, so
// the window and the headless peer keep step the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "net/wire.h"

namespace perna::net {

class PeerBook {
 public:
  // `localSeat` is the player this side's person plays.
  explicit PeerBook(int localSeat) : local_(localSeat) {}

  int localSeat() const { return local_; }

  // A link is made (or made again): the RESUME that goes first on it. What
  // was sent before may have been lost with an earlier link.
  Resume LinkMade();
  // The game here accepted an input of this side's person: what to send
  // now. Nothing until the peer's RESUME on this link has been heard: then
  // it goes after what the peer missed, in order.
  std::optional<Move> OwnInput(const Input& in);
  // This side's person is about to save in slot `slot`: the SAVED to send
  // now (as above). It goes with the save input that follows, also when
  // that is sent again on a new link.
  std::optional<Saved> Saving(int slot);
  // A game turn ended here: the digest to send now (as above). `agrees` is
  // false when the peer's digest of the same turn differs.
  std::optional<Digest> TurnEnded(int turn, uint32_t digest, bool& agrees);

  enum class Verdict {
    Fine,
    NotAllowed,  // not something the peer may send now: the game must stop
    OutOfStep,   // the peer's digest differs from this side's
  };
  // A message of the peer's (PING and BYE are the link's). What it asks to
  // be sent back (after a RESUME) is appended to `reply`.
  Verdict Heard(const Message& m, std::vector<Message>& reply);

  // The input to give the game now that it asks `player`, if one waits: the
  // peer's own, or one of this side's given back after a restart.
  const Input* NextFor(int player) const;
  // The game took NextFor(player). What to send now, if anything: one of
  // this side's own inputs of a game hosted again that the peer lacks.
  std::optional<Move> Given(int player);

  // A game hosted again from its record: the inputs played so far, in
  // order. They are given to the game here (NextFor, as fast as it can) and
  // count as sent and heard once given; the peer, which has none of them,
  // hears this side's as ever and gets its own back as echoes.
  void Restore(const std::vector<Input>& inputs);

  // Whether this side's person may answer: not while their own earlier
  // answers are still being given back.
  bool MayAnswer() const { return own_.empty() && sentInputs_.size() >= expectedOwn_; }
  // The peer's save input was just played: the slot its person chose, if it
  // said (a SAVED lost with a link is not sent again).
  std::optional<int> TakeSaveSlot();

  // Playing inputs this side lost (its program started again) or a backlog
  // of the peer's after a resume, as fast as the game can.
  bool catchingUp() const { return catchingUp_; }
  // Inputs and digests sent again after a link was made anew.
  int resent() const { return resent_; }
  size_t inputsSent() const { return sentInputs_.size(); }
  size_t inputsHeard() const { return receivedInputs_.size(); }
  // The last game turn whose digest was sent, and heard (0: none).
  int lastTurnSent() const { return sentDigests_.empty() ? 0 : sentDigests_.back().turn; }
  int lastTurnHeard() const { return receivedDigests_.empty() ? 0 : receivedDigests_.back().turn; }

 private:
  bool Differs(const Digest& theirs) const;

  int local_;
  std::vector<Move> sentInputs_;
  std::vector<Digest> sentDigests_;  // by turn, rising
  std::vector<Input> receivedInputs_;
  std::vector<Digest> receivedDigests_;
  std::deque<Input> remote_;  // the peer's inputs not yet given
  std::deque<Input> own_;     // this side's own, given back, not yet given
  size_t expectedOwn_ = 0;    // this side's own inputs the peer has heard
  bool resumeHeard_ = false;  // the peer's RESUME on this link
  size_t peerHeard_ = 0;      // of this side's inputs, by that RESUME
  bool catchingUp_ = false;
  int resent_ = 0;
  std::optional<int> saveSlot_;       // said by the peer, its save input still to come
  std::optional<int> saving_;         // said here, the save input still to come
  std::map<size_t, int> savedSlots_;  // of sentInputs_, by index: the slot said
};

}  // namespace perna::net
