// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/game_copy.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace perna {

// Gives the people's inputs of the turn, each at the first moment it is
// among the game's options, then leaves the people to `after`.
class ResumedGame::Replayer final : public Policy {
 public:
  Replayer(const std::vector<Input>& inputs, Policy* after) : inputs_(inputs), after_(after) {}
  bool done() const { return next_ == inputs_.size(); }
  void SetAfter(Policy* after) { after_ = after; }

  bool Act(Game& g, Wait what) override {
    if (done()) return after_ && after_->Act(g, what);
    const Input& in = inputs_[next_];
    const std::optional<PendingDecision> pending = g.PendingFor(what);
    if (!pending || std::find(pending->options.begin(), pending->options.end(), in) ==
                        pending->options.end()) {
      return false;
    }
    ++next_;
    return g.Decide(in);
  }

 private:
  const std::vector<Input>& inputs_;
  Policy* after_;
  size_t next_ = 0;
};

// Takes a player's decisions of the turn as its mind took them, then leaves
// them to `after` (none: the game's tactics).
class ResumedGame::ForcedMind final : public ComputerMind {
 public:
  ForcedMind(const std::vector<MindCall>& calls, int player, ComputerMind* after)
      : after_(after) {
    for (const MindCall& c : calls) {
      if (c.player == player) calls_.push_back(c);
    }
  }
  bool done() const { return next_ == calls_.size(); }
  void SetAfter(ComputerMind* after) { after_ = after; }

  bool ChooseTurnMenu(Game& g) override {
    return done() ? after_ && after_->ChooseTurnMenu(g) : Take(g, Decision::TurnMenu);
  }
  bool ChooseBattleCommand(Game& g) override {
    return done() ? after_ && after_->ChooseBattleCommand(g) : Take(g, Decision::BattleCommand);
  }
  bool ChooseDiscard(Game& g) override {
    return done() ? after_ && after_->ChooseDiscard(g) : Take(g, Decision::Discard);
  }
  bool ChooseAnswer(Game& g) override {
    return done() ? after_ && after_->ChooseAnswer(g) : Take(g, Decision::Answer);
  }
  // Foresee calls are not recorded, so none is expected during the replay; they pass through once
  // the recorded decisions are used up.
  void Foresee(Game& g, Decision kind) override {
    if (done() && after_) after_->Foresee(g, kind);
  }

 private:
  // Callers check done() first, which keeps the index in range. A recorded refusal also uses up
  // its entry, or later decisions would be matched to the wrong calls, but it leaves the state
  // untouched.
  bool Take(Game& g, Decision kind) {
    const MindCall& c = calls_[next_++];
    if (c.kind != kind) {
      throw std::logic_error("a resumed copy's computer was asked another decision");
    }
    if (!c.took) return false;
    g.s.menuChoice = c.menuChoice;
    g.s.computerCardSlot = c.cardSlot;
    g.s.computerAnswer = c.answer;
    return true;
  }
  std::vector<MindCall> calls_;
  ComputerMind* after_;
  size_t next_ = 0;
};

ResumedGame::ResumedGame(const Game::TurnStart& t, Policy* people,
                         std::array<ComputerMind*, 2> minds)
    : s(t.state), rng(t.rng->Clone()), turn_(t) {
  host.Attach(&game);
  // Only the game counts in a copy: what it shows takes no time (while no
  // policy gives inputs).
  host.SetTimeless(true);
  game.TakeOver(t.carried);
  replayer_ = std::make_unique<Replayer>(t.inputs, people);
  // A policy makes the host step through every pause: only while it has
  // something to give.
  if (!t.inputs.empty() || people) host.SetPolicy(replayer_.get());
  for (int p = 0; p < 2; ++p) {
    minds_[p] = std::make_unique<ForcedMind>(t.mindCalls, p, minds[p]);
    game.minds[p] = minds_[p].get();
  }
}

ResumedGame::~ResumedGame() = default;

void ResumedGame::SetPeople(Policy* people) {
  replayer_->SetAfter(people);
  host.SetPolicy(replayer_.get());
}

void ResumedGame::SetMinds(std::array<ComputerMind*, 2> minds) {
  for (int p = 0; p < 2; ++p) minds_[p]->SetAfter(minds[p]);
}

bool ResumedGame::inputsGiven() const { return replayer_->done(); }

bool ResumedGame::PlayTurn() { return host.Run(turn_.step(game)); }

bool ResumedGame::Play(int maxTurns) {
  const bool ran = PlayTurn();
  if (!replayer_->done()) {
    throw std::logic_error("a resumed copy did not take every answer of the original");
  }
  return ran && host.PlayOn(maxTurns);
}

}  // namespace perna
