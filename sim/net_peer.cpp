// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/net_peer.h"

#include <algorithm>
#include <thread>

#include "mind/advice.h"
#include "mind/lookahead.h"
#include "perna_version.h"
#include "state/decision.h"

namespace perna {
namespace {

using Clock = std::chrono::steady_clock;

// What a terminal reads for a link that ended.
std::string Why(const net::SocketLink& l) {
  switch (l.how()) {
    case net::LinkEnd::ByPeer:
      switch (l.peerReason()) {
        case net::Reason::Version:
          return "the other side runs another version of the game";
        case net::Reason::Code:
          return "the join code is wrong";
        case net::Reason::Busy:
          return "the host is playing with someone else";
        case net::Reason::TooManyTries:
          return "too many wrong codes: wait a while";
        case net::Reason::Quit:
          return "the other side quit";
        case net::Reason::OutOfStep:
          return "the two games differ (out of step)";
        case net::Reason::Broken:
          return "the other side ended the link: it was sent what the game does not allow";
      }
      break;
    case net::LinkEnd::Garbled:
      return "the other side sent what is not a message (" + l.detail() + ")";
    case net::LinkEnd::Silent:
      return "the other side went silent";
    case net::LinkEnd::Closed:
    case net::LinkEnd::ByUs:
      break;
  }
  return "the link closed (" + l.detail() + ")";
}

int MsLeft(Clock::time_point until) {
  return static_cast<int>(std::max<long long>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
}

bool Dropped(const net::SocketLink& l) {
  return l.how() == net::LinkEnd::Closed || l.how() == net::LinkEnd::Silent;
}

}  // namespace

// ---- the link ----

NetPeerLink::NetPeerLink(NetPeerOptions o) : o_(std::move(o)) {
  if (o_.hosting) gate_.emplace(o_.code);
}

NetPeerLink::~NetPeerLink() = default;

net::Welcome NetPeerLink::Open() {
  if (!o_.hosting) {
    // The host may not listen yet (between two games, say): call again.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(o_.waitMs);
    std::string error;
    while (!link_) {
      link_ = net::Connect(o_.address, o_.port, std::min(MsLeft(until), 5000), error);
      if (link_) break;
      if (Clock::now() >= until) throw NetStopped("cannot reach " + o_.address + ": " + error);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    link_->Send(net::Hello{net::kProtocolVersion, std::string(kVersion), o_.code});
    const std::optional<net::Message> m = link_->Receive(std::max(MsLeft(until), 10000));
    const auto* welcome = m ? std::get_if<net::Welcome>(&*m) : nullptr;
    if (!welcome) {
      if (link_->open()) link_->Close(net::Reason::Broken);
      throw NetStopped(m ? "the host said something else than WELCOME" : Why(*link_));
    }
    o_.welcome = *welcome;
    return o_.welcome;
  }
  std::string error;
  if (!listener_.Listen(o_.address, o_.port, error)) {
    throw NetStopped("cannot listen on port " + std::to_string(o_.port) + ": " + error);
  }
  o_.port = listener_.port();
  if (o_.onListening) o_.onListening(o_.port);
  link_ = Accept();
  return o_.welcome;
}

std::unique_ptr<net::SocketLink> NetPeerLink::Accept() {
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(o_.waitMs);
  while (Clock::now() < until) {
    std::unique_ptr<net::SocketLink> l = listener_.Accept(MsLeft(until));
    if (!l) continue;
    // Nothing but a HELLO, and that soon; others are turned away and the
    // host goes on waiting.
    const std::optional<net::Message> m = l->Receive(10000);
    const auto* hello = m ? std::get_if<net::Hello>(&*m) : nullptr;
    if (!hello) {
      if (l->open()) l->Close(net::Reason::Broken);
      continue;
    }
    const long long now =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    if (const std::optional<net::Reason> refused = gate_->Check(l->peerAddress(), *hello, now)) {
      l->Close(*refused);
      continue;
    }
    listener_.Close();
    l->Send(o_.welcome);
    return l;
  }
  throw NetStopped("nobody joined within " + std::to_string(o_.waitMs / 1000) + " s");
}

void NetPeerLink::Remake() {
  link_.reset();
  if (o_.hosting) {
    // The same port, the same code.
    std::string error;
    if (!listener_.Listen(o_.address, o_.port, error)) {
      throw NetStopped("cannot listen again on port " + std::to_string(o_.port) + ": " + error);
    }
    link_ = Accept();
    return;
  }
  // The host may take a moment to listen again: call until it answers.
  const net::Welcome before = o_.welcome;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(o_.waitMs);
  for (;;) {
    try {
      NetPeerOptions again = o_;
      again.waitMs = std::max(MsLeft(until), 1);
      NetPeerLink call(again);
      const net::Welcome w = call.Open();
      if (!(w == before)) throw NetStopped("the host plays another game now");
      link_ = std::move(call.link_);
      return;
    } catch (const NetStopped&) {
      if (Clock::now() >= until) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

// ---- the game ----

NetPeer::NetPeer(Game& g, NetPeerLink& link, int localSeat, PeerMind mind, uint64_t mindSeed,
                 const std::vector<Input>& past)
    : game_(g), link_(link), book_(localSeat), mind_(mind), rng_(mindSeed) {
  // The stronger computer weighs its person's options on copies of the turn.
  if (mind_ == PeerMind::Strong) g.keepTurnStart = true;
  // Before the first RESUME, which counts them.
  book_.Restore(past);
  // This side's person's inputs and every turn's digest go to the other
  // side; whatever else watches them (the record) still does.
  g.onInput = [this, before = g.onInput](const Input& in) {
    if (before) before(in);
    if (giving_) return;
    if (const std::optional<net::Move> out = book_.OwnInput(in)) link_.link().Send(*out);
  };
  g.onTurnEnded = [this, before = g.onTurnEnded](int turn, uint32_t digest) {
    if (before) before(turn, digest);
    bool agrees = true;
    if (const std::optional<net::Digest> out = book_.TurnEnded(turn, digest, agrees)) {
      link_.link().Send(*out);
    }
    if (!agrees) {
      link_.link().Close(net::Reason::OutOfStep);
      throw NetStopped("the two games differ at turn " + std::to_string(turn) + " (out of step)");
    }
  };
  Linked();
}

NetPeer::~NetPeer() = default;

void NetPeer::Linked() { link_.link().Send(book_.LinkMade()); }

void NetPeer::Finish(bool finished) {
  // The other side may still be playing its last turn: it hears the goodbye
  // only after its own end, so it is not told of a quit mid-game.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(link_.options().waitMs);
  while (finished && book_.lastTurnHeard() < book_.lastTurnSent() && Clock::now() < until) {
    Hear(MsLeft(until));
  }
  if (link_.link().open()) link_.link().Close(net::Reason::Quit);
}

bool NetPeer::Act(Game& g, Wait) {
  for (;;) {
    const std::optional<PendingDecision> d = g.Pending();
    if (!d) return false;
    if (const Input* next = book_.NextFor(d->player)) {
      const Input in = *next;
      // Not sent again: the peer's own, or this side's that the peer gave back.
      giving_ = true;
      const bool applied = g.Decide(in);
      giving_ = false;
      if (!applied) {
        link_.link().Close(net::Reason::Broken);
        throw NetStopped("the other side sent what the game does not allow at turn " +
                         std::to_string(g.s.turnNumber) + ": " + FormatInput(in));
      }
      // Without a window there are no save slots: the peer's save is only played.
      if (in.kind == Input::Kind::Save) (void)book_.TakeSaveSlot();
      if (const std::optional<net::Move> out = book_.Given(d->player)) link_.link().Send(*out);
      return true;
    }
    if (d->player == book_.localSeat() && book_.MayAnswer()) {
      const Input in = Choose(*d);
      if (!g.Decide(in)) throw std::logic_error("the peer's mind chose " + FormatInput(in));
      return true;
    }
    Hear();
  }
}

void NetPeer::Hear(int maxWaitMs) {
  net::SocketLink& l = link_.link();
  const std::optional<net::Message> m = l.Receive(maxWaitMs);
  if (!m && l.open()) return;  // the wait ran out
  if (!m) {
    if (!Dropped(l)) throw NetStopped(Why(l) + " at turn " + std::to_string(game_.s.turnNumber));
    link_.Remake();
    Linked();
    return;
  }
  std::vector<net::Message> reply;
  switch (book_.Heard(*m, reply)) {
    case net::PeerBook::Verdict::NotAllowed:
      l.Close(net::Reason::Broken);
      throw NetStopped("the other side sent what the game does not allow: " + net::Format(*m));
    case net::PeerBook::Verdict::OutOfStep:
      l.Close(net::Reason::OutOfStep);
      throw NetStopped("the two games differ (out of step): " + net::Format(*m));
    case net::PeerBook::Verdict::Fine:
      break;
  }
  for (const net::Message& out : reply) l.Send(out);
}

std::optional<Input> NetPeer::Mapped(const PendingDecision& d, int choice, int slot) {
  // The turn menu's and the command box's "カード" is answered in the card
  // choice that follows, with the slot chosen here.
  if (d.kind == Wait::TurnMenu) cardToUse_ = choice == MenuCard ? slot : -1;
  if (d.kind == Wait::BattleCommandBox) cardToUse_ = choice == CommandCard ? slot : -1;
  return InputFor(d, {choice, slot});
}

size_t NetPeer::Pick(size_t n) { return static_cast<size_t>(rng_.Rnd() * static_cast<double>(n)); }

Input NetPeer::Choose(const PendingDecision& d) {
  const GameState& s = game_.s;
  std::optional<Input> out;
  if (mind_ == PeerMind::Random) {
    // Never 終了, a save or the settings.
    std::vector<Input> fair;
    for (const Input& in : d.options) {
      if (in.kind != Input::Kind::Quit && in.kind != Input::Kind::Save &&
          in.kind != Input::Kind::Settings) {
        fair.push_back(in);
      }
    }
    return fair[Pick(fair.size())];
  }
  if (d.kind == Wait::CardChoice && s.cardMode != CardDiscard) {
    // The card the menu or the command box chose; without one, やめる.
    out = Mapped(d, 0, cardToUse_);
    cardToUse_ = -1;
    return out ? *out : d.options.back();
  }
  const Decision kind = d.kind == Wait::TurnMenu           ? Decision::TurnMenu
                        : d.kind == Wait::BattleCommandBox ? Decision::BattleCommand
                        : d.kind == Wait::Question         ? Decision::Answer
                                                           : Decision::Discard;
  if (mind_ == PeerMind::Strong) {
    if (const std::optional<Advice> a = AdviseOn(game_)) {
      const Option& o = a->options[static_cast<size_t>(a->best)].option;
      out = Mapped(d, o.choice, o.slot);
    }
  }
  if (!out) {
    const DecisionPoint p = PointOf(game_, kind);
    if (kind == Decision::TurnMenu || kind == Decision::BattleCommand) {
      const Option o = TacticsChoice(s, p);
      out = Mapped(d, o.choice, o.slot);
    } else if (kind == Decision::Answer) {
      out = Mapped(d, game_.usualAnswer, -1);
    } else {
      // As the computer throws away: the smallest move card, else any.
      int slot = -1;
      for (int id = Move1; id <= Move6 && slot == -1; ++id) slot = game_.FindCard(p.player, id);
      if (slot == -1)
        slot = static_cast<int>(Pick(static_cast<size_t>(s.players[p.player].cardCount)));
      out = Mapped(d, 0, slot);
    }
  }
  // Whatever the mind makes of it, an option the rules allow.
  return out ? *out : d.options.front();
}

}  // namespace perna
