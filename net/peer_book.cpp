// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/peer_book.h"

#include <algorithm>

namespace perna::net {

Resume PeerBook::LinkMade() {
  resumeHeard_ = false;
  return Resume{static_cast<int>(receivedInputs_.size()), static_cast<int>(receivedDigests_.size()),
                static_cast<int>(sentInputs_.size()), static_cast<int>(sentDigests_.size())};
}

std::optional<Move> PeerBook::OwnInput(const Input& in) {
  if (saving_ && in.kind == Input::Kind::Save) savedSlots_[sentInputs_.size()] = *saving_;
  saving_.reset();
  sentInputs_.push_back(Move{in});
  if (!resumeHeard_) return std::nullopt;
  return sentInputs_.back();
}

std::optional<Saved> PeerBook::Saving(int slot) {
  saving_ = slot;
  if (!resumeHeard_) return std::nullopt;
  return Saved{slot};
}

void PeerBook::Restore(const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    if (in.player == local_) {
      own_.push_back(in);
    } else {
      receivedInputs_.push_back(in);
      remote_.push_back(in);
    }
  }
  catchingUp_ = !own_.empty() || !remote_.empty();
}

bool PeerBook::Differs(const Digest& theirs) const {
  const auto it = std::lower_bound(sentDigests_.begin(), sentDigests_.end(), theirs.turn,
                                   [](const Digest& d, int turn) { return d.turn < turn; });
  return it != sentDigests_.end() && it->turn == theirs.turn && it->digest != theirs.digest;
}

std::optional<Digest> PeerBook::TurnEnded(int turn, uint32_t digest, bool& agrees) {
  sentDigests_.push_back(Digest{turn, digest});
  agrees = std::none_of(receivedDigests_.begin(), receivedDigests_.end(),
                        [&](const Digest& d) { return d.turn == turn && d.digest != digest; });
  if (!resumeHeard_) return std::nullopt;
  return sentDigests_.back();
}

PeerBook::Verdict PeerBook::Heard(const Message& m, std::vector<Message>& reply) {
  if (const auto* move = std::get_if<Move>(&m)) {
    // A peer acts for its own brother only, and never quits by an input.
    if (move->input.player != 1 - local_ || move->input.kind == Input::Kind::Quit) {
      return Verdict::NotAllowed;
    }
    receivedInputs_.push_back(move->input);
    remote_.push_back(move->input);
    return Verdict::Fine;
  }
  if (const auto* echo = std::get_if<Echo>(&m)) {
    // Given back: this side's own, which it lost, up to what the peer heard.
    if (echo->input.player != local_ || echo->input.kind == Input::Kind::Quit ||
        sentInputs_.size() + own_.size() >= expectedOwn_) {
      return Verdict::NotAllowed;
    }
    own_.push_back(echo->input);
    catchingUp_ = true;
    return Verdict::Fine;
  }
  if (const auto* d = std::get_if<Digest>(&m)) {
    // One digest a game turn, in order.
    if (!receivedDigests_.empty() && d->turn <= receivedDigests_.back().turn) {
      return Verdict::NotAllowed;
    }
    receivedDigests_.push_back(*d);
    return Differs(*d) ? Verdict::OutOfStep : Verdict::Fine;
  }
  if (const auto* r = std::get_if<Resume>(&m)) {
    const auto heard = static_cast<size_t>(r->heardInputs);
    const auto heardDigests = static_cast<size_t>(r->heardDigests);
    // What the peer has not heard of ours, in order: nothing is sent on a
    // link before the peer's RESUME, so nothing new overtakes what it missed.
    if (resumeHeard_) return Verdict::NotAllowed;  // one RESUME a link
    resumeHeard_ = true;
    peerHeard_ = heard;
    for (size_t i = heard; i < sentInputs_.size(); ++i, ++resent_) {
      if (const auto slot = savedSlots_.find(i); slot != savedSlots_.end()) {
        reply.push_back(Saved{slot->second});
      }
      reply.push_back(sentInputs_[i]);
    }
    // Said, its input not given yet: said again.
    if (saving_) reply.push_back(Saved{*saving_});
    for (size_t i = heardDigests; i < sentDigests_.size(); ++i, ++resent_) {
      reply.push_back(sentDigests_[i]);
    }
    // It may have heard more than this side still has: then this side's
    // program started again, and the peer gives those back.
    expectedOwn_ = std::max(sentInputs_.size(), heard);
    if (heard > sentInputs_.size()) catchingUp_ = true;
    // The peer lost some of its own inputs: they go back to it, and its
    // digests will come again as it catches up.
    for (auto i = static_cast<size_t>(r->ownInputs); i < receivedInputs_.size(); ++i, ++resent_) {
      reply.push_back(Echo{receivedInputs_[i]});
    }
    const auto ownDigests = static_cast<size_t>(r->ownDigests);
    if (ownDigests < receivedDigests_.size()) receivedDigests_.resize(ownDigests);
    return Verdict::Fine;
  }
  if (const auto* saved = std::get_if<Saved>(&m)) {
    // One at a time, each before its save input; said again on a new link
    // when its input was not heard.
    if (saveSlot_ && *saveSlot_ != saved->slot) return Verdict::NotAllowed;
    saveSlot_ = saved->slot;
    return Verdict::Fine;
  }
  if (std::holds_alternative<Ping>(m)) return Verdict::Fine;
  // The handshake's messages, and BYE, have no place in play.
  return Verdict::NotAllowed;
}

std::optional<int> PeerBook::TakeSaveSlot() {
  const std::optional<int> slot = saveSlot_;
  saveSlot_.reset();
  return slot;
}

const Input* PeerBook::NextFor(int player) const {
  const std::deque<Input>& queue = player == local_ ? own_ : remote_;
  return queue.empty() ? nullptr : &queue.front();
}

std::optional<Move> PeerBook::Given(int player) {
  std::optional<Move> send;
  if (player == local_) {
    if (own_.empty()) return std::nullopt;
    // The person's own, given back (the peer has heard it already), or
    // restored from a record (the peer may not have).
    sentInputs_.push_back(Move{own_.front()});
    own_.pop_front();
    if (resumeHeard_ && sentInputs_.size() > peerHeard_) send = sentInputs_.back();
  } else {
    if (remote_.empty()) return std::nullopt;
    remote_.pop_front();
  }
  if (own_.empty() && remote_.empty() && sentInputs_.size() >= expectedOwn_) catchingUp_ = false;
  return send;
}

}  // namespace perna::net
