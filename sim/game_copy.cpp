// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/game_copy.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace perna {

// Stands between the game and a player's mind, noting each decision put to
// it and what it wrote.
class GameCopier::RecordingMind final : public ComputerMind {
 public:
  RecordingMind(ComputerMind* inner, int player, std::optional<GameCopy>& start)
      : inner_(inner), player_(player), start_(start) {}
  ComputerMind* inner() const { return inner_; }

  bool ChooseTurnMenu(Game& g) override {
    return Note(g, Decision::TurnMenu, inner_ && inner_->ChooseTurnMenu(g));
  }
  bool ChooseBattleCommand(Game& g) override {
    return Note(g, Decision::BattleCommand, inner_ && inner_->ChooseBattleCommand(g));
  }
  bool ChooseDiscard(Game& g) override {
    return Note(g, Decision::Discard, inner_ && inner_->ChooseDiscard(g));
  }
  bool ChooseAnswer(Game& g) override {
    return Note(g, Decision::Answer, inner_ && inner_->ChooseAnswer(g));
  }
  void Foresee(Game& g, Decision kind) override {
    if (inner_) inner_->Foresee(g, kind);
  }

 private:
  // The inner mind is asked while the arguments are evaluated, so by the time this body runs g.s
  // already holds what it wrote. Refusals are noted too, with took false; a player without a mind
  // is noted that way as well. Before the first step starts there is no copy to note in.
  bool Note(const Game& g, Decision kind, bool took) {
    if (start_) {
      start_->mindCalls.push_back(
          {player_, kind, took, g.s.menuChoice, g.s.computerCardSlot, g.s.computerAnswer});
    }
    return took;
  }
  ComputerMind* inner_;
  int player_;
  std::optional<GameCopy>& start_;
};

// Puts a recorder in front of each player's mind and chains onto both hooks, calling whatever was
// there before. Nothing is recorded until the next step starts, so Copy() gives no value until
// then.
GameCopier::GameCopier(Game& g, HeadlessHost& h, const Mt19937Rng& rng) : g_(g), h_(h), rng_(rng) {
  for (int p = 0; p < 2; ++p) {
    minds_[p] = std::make_unique<RecordingMind>(g.minds[p], p, start_);
    g.minds[p] = minds_[p].get();
  }
  inputBefore_ = g.onInput;
  stepBefore_ = h.onStepStarting;
  g.onInput = [this, before = inputBefore_](const Input& in) {
    // The host's time goes with the answer because the replay gives it back only at exactly that
    // time.
    if (start_) start_->inputs.push_back({in, h_.now()});
    if (before) before(in);
  };
  h.onStepStarting = [this, before = stepBefore_](std::optional<Timer> t) {
    // A fresh copy drops the inputs and mind calls of the step before, so the record holds just
    // the state at the start of this step and what was decided since.
    GameCopy& c = start_.emplace();
    c.step = t;
    c.state = g_.s;
    c.rng = rng_;
    c.clock = h_.clock();
    c.carried = g_.Carry();
    if (before) before(t);
  };
}

GameCopier::~GameCopier() {
  g_.onInput = inputBefore_;
  h_.onStepStarting = stepBefore_;
  for (int p = 0; p < 2; ++p) {
    // A mind that someone else put in place meanwhile is kept; only our own recorder is swapped
    // back for the mind it wrapped.
    if (g_.minds[p] == minds_[p].get()) g_.minds[p] = minds_[p]->inner();
  }
}

std::optional<GameCopy> GameCopier::Copy() const { return start_; }

// Gives the copy's answers, each at the time it was given, then leaves the
// people to `after`.
class ResumedGame::Replayer final : public Policy {
 public:
  Replayer(const std::vector<TimedInput>& inputs, const HeadlessHost& host, Policy* after)
      : inputs_(inputs), host_(host), after_(after) {}
  bool done() const { return next_ == inputs_.size(); }
  void SetAfter(Policy* after) { after_ = after; }

  bool Act(Game& g, Wait what) override {
    if (done()) return after_ && after_->Act(g, what);
    const TimedInput& t = inputs_[next_];
    // The times must be equal: an answer noted at 1200 is held back at 1180 and given at 1200.
    // Were the game first to ask at 1210, it would never be given, and Play() would throw.
    if (host_.now() != t.at) return false;
    const std::optional<PendingDecision> pending = g.PendingFor(what);
    if (!pending || std::find(pending->options.begin(), pending->options.end(), t.input) ==
                        pending->options.end()) {
      return false;
    }
    // Counted before Decide() runs, so anything that call sets off finds this answer already used.
    ++next_;
    return g.Decide(t.input);
  }

 private:
  const std::vector<TimedInput>& inputs_;
  const HeadlessHost& host_;
  Policy* after_;
  size_t next_ = 0;
};

// Takes a player's recorded mind decisions in turn, then leaves them to
// `after`.
class ResumedGame::ForcedMind final : public ComputerMind {
 public:
  ForcedMind(std::vector<MindCall> calls, ComputerMind* after)
      : calls_(std::move(calls)), after_(after) {}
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

ResumedGame::ResumedGame(const GameCopy& c, Policy* people, std::array<ComputerMind*, 2> minds)
    : s(c.state), rng(c.rng), copy_(c) {
  host.Attach(&game);
  host.SetClock(c.clock);
  game.TakeOver(c.carried);
  replayer_ = std::make_unique<Replayer>(c.inputs, host, people);
  host.SetPolicy(replayer_.get());
  for (int p = 0; p < 2; ++p) {
    // The calls of both players share one list in the order they were made. Calls by players 0, 1,
    // 0 give player 0 the first and third, still in order.
    std::vector<MindCall> mine;
    for (const MindCall& m : c.mindCalls) {
      if (m.player == p) mine.push_back(m);
    }
    minds_[p] = std::make_unique<ForcedMind>(std::move(mine), minds[p]);
    game.minds[p] = minds_[p].get();
  }
}

ResumedGame::~ResumedGame() = default;

void ResumedGame::SetPeople(Policy* people) { replayer_->SetAfter(people); }

void ResumedGame::SetMinds(std::array<ComputerMind*, 2> minds) {
  for (int p = 0; p < 2; ++p) minds_[p]->SetAfter(minds[p]);
}

// Runs the copied step again from its start, with the recorded answers, then plays on with the
// people and minds given. A copy without a timer was taken at the start of the game. The check for
// leftover answers comes before playing on, so a replay that strayed throws instead of continuing
// from a different position.
bool ResumedGame::Play(int maxTurns) {
  const bool ran = host.Run(copy_.step ? game.OnTimer(*copy_.step) : game.GameStart());
  if (!replayer_->done()) {
    throw std::logic_error("a resumed copy did not take every answer of the original");
  }
  return ran && host.PlayOn(maxTurns);
}

}  // namespace perna
