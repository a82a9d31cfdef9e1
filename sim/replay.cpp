// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/replay.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "mind/lookahead.h"

namespace perna {

// Rebuilds a recorded game and plays its inputs back, holding the game to the digests recorded
// along the way. PlayRecordThrough wires up state, host, game and policy, starts the game here and
// lets the host run it, while ReplayPolicy::Act answers the waits. Two cursors, next_ for inputs
// and nextTurn_ for digests, move through the record separately and must both reach the end.
// Game::Decide reports back through Accepted, and a turn's end goes through CheckTurn, which stops
// the replay by throwing at the first difference.
void StartFromRecord(Game& g, const GameRecord& r) {
  GameState& s = g.s;
  if (r.setup) {
    const RecordSetup& u = *r.setup;
    g.SetUpNewGame(
        {u.character0IsPlayer0, u.player0Computer, u.player1Computer, u.mapScale, u.tutorial});
    // Set after SetUpNewGame, so the recorded values are the ones that stand.
    s.soundOn = static_cast<int16_t>(u.soundOn);
    s.messageSpeed = static_cast<int16_t>(u.messageSpeed);
  } else if (r.resumed) {
    RestoreSavedGame(DecodeSaveRecord(*r.resumed), s);
    g.ResetPlayVariables();
    s.tutorialOn = r.tutorialOn;
  }
  RestoreCarriedOver(r.carried, s);
}

GameRecord NewGameRecord(uint64_t seed, const NewGameSetup& setup, const GameState& s) {
  GameRecord r;
  r.seed = seed;
  r.setup = RecordSetup{setup.mapScale,        setup.character0IsPlayer0,
                        setup.player0Computer, setup.player1Computer,
                        setup.tutorial,        s.soundOn,
                        s.messageSpeed};
  r.carried = CaptureCarriedOver(s);
  return r;
}

GameRecord ResumedGameRecord(const SavedGame& g, const GameState& s) {
  GameRecord r;
  r.resumed = EncodeSaveRecord(g);
  r.tutorialOn = s.tutorialOn;
  r.carried = CaptureCarriedOver(s);
  return r;
}

std::string PersonAsked(const Game& g, Wait what) {
  const GameState& s = g.s;
  const auto person = [&](int p) { return s.players[p].controller == Person; };
  const auto who = [](int p) { return "player " + std::to_string(p) + "'s "; };
  switch (what) {
    case Wait::TurnMenu:
      return person(s.currentPlayer) ? who(s.currentPlayer) + "turn menu" : "";
    case Wait::BattleCommandBox:
      // Unlike the other waits, this one goes by the box's first button, not by the player's
      // controller.
      return s.box.enabled[0] ? who(s.battleAsked) + "battle command" : "";
    case Wait::CardChoice: {
      static const char* const kModes[] = {"card to use", "card to use in battle",
                                           "card to throw away"};
      // A mode outside 0 to 2 falls back to 0, which keeps the index inside kModes.
      const int mode = s.cardMode >= 0 && s.cardMode <= 2 ? s.cardMode : 0;
      return person(s.chooser) ? who(s.chooser) + kModes[mode] : "";
    }
    case Wait::Question:
      return person(s.currentPlayer) ? who(s.currentPlayer) + "answer" : "";
    case Wait::BattlePhase:
      return "";
  }
  return "";
}

namespace {

// The box, choice or question an input answers.
enum class Asks { TurnMenu, CommandBox, CardChoice, Question };
// Every kind not listed counts as a turn menu input, so a new kind of input that answers something
// else needs its own case here.
Asks WhatItAnswers(Input::Kind k) {
  switch (k) {
    case Input::Kind::Command:
      return Asks::CommandBox;
    case Input::Kind::Card:
    case Input::Kind::Cancel:
      return Asks::CardChoice;
    case Input::Kind::Answer:
      return Asks::Question;
    default:
      return Asks::TurnMenu;
  }
}

// Whether `in` is meant for the decision `d` (its turn, the player it
// names, the box or choice, a card choice's mode), allowed or not: one that
// is and is not among the options is what the game refused; any other
// belongs to another wait.
bool MeantFor(const PendingDecision& d, const Input& in) {
  // The mode counts only for card choices: a discard (mode 2) is not meant for a choice of a card
  // to use (mode 0), even with the same turn and player. With no options the result is false.
  return std::any_of(d.options.begin(), d.options.end(), [&in](const Input& o) {
    const Asks a = WhatItAnswers(in.kind);
    return o.turn == in.turn && o.player == in.player && WhatItAnswers(o.kind) == a &&
           (a != Asks::CardChoice || o.mode == in.mode);
  });
}

}  // namespace

// Keeps a reference to the record, and the hooks hold this policy's address, so both must outlive
// the play. The hooks replace any set before; they do not call them.
ReplayPolicy::ReplayPolicy(const GameRecord& r, Game& g) : r_(r) {
  g.onInput = [this](const Input& in) { Accepted(in); };
  g.onTurnEnded = [this](int turn, uint32_t digest) {
    if (std::string bad = CheckTurn(turn, digest); !bad.empty()) throw RecordMismatch(bad);
  };
}

void ReplayPolicy::Accepted(const Input& in) {
  accepted_ = true;
  last_ = in;
}

std::string ReplayPolicy::CheckTurn(int turn, uint32_t digest) {
  // A record cut short, or one from before the digests, has nothing to say.
  if (nextTurn_ >= r_.turns.size()) return {};
  const TurnCheck& c = r_.turns[nextTurn_];
  // The input count is compared too: a digest recorded after 5 inputs fails if only 4 were given,
  // even when the digests are equal. On a mismatch nextTurn_ stays put.
  if (c.turn == turn && c.inputsBefore == next_ && c.digest == digest) {
    ++nextTurn_;
    return {};
  }
  const int from = nextTurn_ == 0 ? 1 : r_.turns[nextTurn_ - 1].line;
  return "line " + std::to_string(c.line) + " (\"" + FormatTurnDigest(c.turn, c.digest) +
         "\"): the game differs from the record as turn " + std::to_string(turn) + " begins (\"" +
         FormatTurnDigest(turn, digest) + "\" after " + std::to_string(next_) +
         " inputs): a line from line " + std::to_string(from) + " to line " +
         std::to_string(c.line) + " was lost, added or changed";
}

std::string ReplayPolicy::NextLine() const {
  if (next_ < r_.inputs.size() &&
      (nextTurn_ >= r_.turns.size() || r_.inputLines[next_] < r_.turns[nextTurn_].line)) {
    return "line " + std::to_string(r_.inputLines[next_]) + " (\"" + FormatInput(r_.inputs[next_]) +
           "\")";
  }
  if (nextTurn_ < r_.turns.size()) {
    const TurnCheck& c = r_.turns[nextTurn_];
    return "line " + std::to_string(c.line) + " (\"" + FormatTurnDigest(c.turn, c.digest) + "\")";
  }
  return "";
}

// Returns true when an input was given and false when no person is asked and none fits; the input
// then stays next for a later wait.
bool ReplayPolicy::Act(Game& g, Wait what) {
  const std::string asked = PersonAsked(g, what);
  if (next_ >= r_.inputs.size()) {
    if (asked.empty()) return false;
    // A digest still to come says the game went on: an input was lost.
    if (nextTurn_ < r_.turns.size()) {
      throw RecordMismatch(NextLine() + ": the game at turn " + std::to_string(g.s.turnNumber) +
                           " waits for " + asked + ", but the record has no input left for it");
    }
    // Reached only with every digest matched as well, so the record simply stops here.
    throw RecordEnded{asked};
  }
  const Input in = r_.inputs[next_];
  const std::optional<PendingDecision> pending = g.PendingFor(what);
  const bool allowed = pending && std::find(pending->options.begin(), pending->options.end(), in) !=
                                      pending->options.end();
  if (!allowed) {
    if (asked.empty()) return false;
    // Tells apart an input for this very decision that the rules forbid from one that belongs to
    // another wait; only the message differs.
    if (pending && MeantFor(*pending, in)) {
      throw RecordMismatch(NextLine() + ": the game refused this input at turn " +
                           std::to_string(g.s.turnNumber));
    }
    throw RecordMismatch(NextLine() + ": the game at turn " + std::to_string(g.s.turnNumber) +
                         " waits for " + asked);
  }
  // Taken before next_ moves on, or a refusal would be blamed on the line after.
  const std::string line = NextLine();
  // Counted before Decide runs: if the turn ends inside that call, CheckTurn must already include
  // this input in its count.
  ++next_;
  // Cleared so that only an acceptance reported during this Decide counts, not one left from an
  // earlier input.
  accepted_ = false;
  // Only an allowed input is given, so the game takes it as it is.
  if (!g.Decide(in) || !accepted_ || !(last_ == in)) {
    throw RecordMismatch(line + ": the game refused this input at turn " +
                         std::to_string(g.s.turnNumber));
  }
  return true;
}

RecordOutcome PlayRecordThrough(const GameRecord& r) {
  RecordOutcome out;
  // The game plays directly in the outcome's state, so every way out, failures included, returns
  // the position reached.
  GameState& s = out.state;
  InitFixedTables(s);
  HeadlessHost host(s);
  Mt19937Rng rng(r.seed);
  Game g(s, host, rng);
  host.Attach(&g);
  const std::array<std::unique_ptr<StrongMind>, 2> minds =
      AttachStrongMinds(g, r.strong, r.strongThinking, r.seed);
  ReplayPolicy policy(r, g);
  host.SetPolicy(&policy);
  try {
    StartFromRecord(g, r);
    const bool ended = host.PlayGame(kTurnCeiling - 1);
    // Lines left over mean the game stopped before the record did; kind keeps its default, Broken.
    if (!policy.finished()) {
      out.why = policy.NextLine() + ": the game " + (ended ? "ended" : "ran past its last turn") +
                " at turn " + std::to_string(s.turnNumber) + " before this line";
      return out;
    }
    out.kind = ended ? RecordOutcome::Kind::Finished : RecordOutcome::Kind::Unfinished;
  } catch (const RecordEnded&) {
    // RecordEnded does not derive from std::exception, so it needs this handler of its own.
    out.kind = RecordOutcome::Kind::Unfinished;
  } catch (const std::exception& e) {
    // RecordMismatch arrives here, as does any other standard exception; kind is still Broken.
    out.why = e.what();
  }
  return out;
}

}  // namespace perna
