// SPDX-License-Identifier: GPL-3.0-or-later
// Playing a game record back without a window: the game set up as the record
// says, and a policy that gives each recorded input when the game asks for it.
#pragma once

#include <stdexcept>
#include <string>

#include "sim/headless_host.h"
#include "state/record.h"

namespace perna {

// A record that does not fit the game it replays; the message names the line.
class RecordMismatch : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The record has run out while the game waits for a person (the game was
// left without "終了", or the program stopped).
struct RecordEnded {
  std::string where;  // what the game waits for
};

// Sets the game up as it began: a new game's set-up, or the saved game it
// resumed from; then what it carried over from the game before it.
void StartFromRecord(Game& g, const GameRecord& r);

// The record header of a new game set up by SetUpNewGame with `setup`.
GameRecord NewGameRecord(uint64_t seed, const NewGameSetup& setup, const GameState& s);
// The header of a game resumed from saved game `g`, with the guide lines of
// state `s` (which a save does not hold); its seed is the caller's.
GameRecord ResumedGameRecord(const SavedGame& g, const GameState& s);

// Gives the recorded inputs in order, each at the first moment the game
// accepts it. Throws RecordMismatch when a person must answer and the next
// input does not fit, or the game refuses it; RecordEnded when none is left.
// As each game turn ends the game's digest is held to the record's.
class ReplayPolicy final : public Policy {
 public:
  // Hooks itself to the game's onInput and onTurnEnded; a host that needs
  // those too calls Accepted and TurnEnded from its own.
  ReplayPolicy(const GameRecord& r, Game& g);
  bool Act(Game& g, Wait what) override;
  // Inputs given so far.
  size_t used() const { return next_; }
  // Every input given and every digest compared.
  bool finished() const { return next_ == r_.inputs.size() && nextTurn_ == r_.turns.size(); }
  // The line of the next input, or of the next digest when no input is left,
  // for messages.
  std::string NextLine() const;

  void Accepted(const Input& in);
  // What is wrong with the game as game turn `turn` ends with `digest`, or
  // empty: the record's next digest must be for this turn, after exactly
  // the inputs before it, and equal.
  std::string CheckTurn(int turn, uint32_t digest);

 private:
  const GameRecord& r_;
  size_t next_ = 0;
  size_t nextTurn_ = 0;
  bool accepted_ = false;
  Input last_;
};

// How a record's game stands once played through without a window, as far
// as the record goes: finished (a piece reached the goal), unfinished (the
// record stops, or the game was quit, while a person is asked), or broken
// (the record does not fit the game: `why` names the line).
struct RecordOutcome {
  enum class Kind { Finished, Unfinished, Broken };
  Kind kind = Kind::Broken;
  std::string why;
  GameState state;  // where the game stands then
};
// Plays `r` through on the headless host with the stronger computer where the
// record names it, exactly as perna-sim --replay does.
RecordOutcome PlayRecordThrough(const GameRecord& r);

// What a person is asked in `what`, or empty when no person is.
std::string PersonAsked(const Game& g, Wait what);

}  // namespace perna
