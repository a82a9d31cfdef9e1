// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/replay.h"

namespace perna {

void StartFromRecord(Game& g, const GameRecord& r) {
  GameState& s = g.s;
  if (r.setup) {
    const RecordSetup& u = *r.setup;
    g.SetUpNewGame(
        {u.character0IsPlayer0, u.player0Computer, u.player1Computer, u.mapScale, u.tutorial});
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

std::string PersonAsked(const Game& g, Wait what) {
  const GameState& s = g.s;
  const auto person = [&](int p) { return s.players[p].controller == Person; };
  const auto who = [](int p) { return "player " + std::to_string(p) + "'s "; };
  switch (what) {
    case Wait::TurnMenu:
      return person(s.currentPlayer) ? who(s.currentPlayer) + "turn menu" : "";
    case Wait::BattleCommandBox:
      return s.box.enabled[0] ? who(s.battleAsked) + "battle command" : "";
    case Wait::CardChoice: {
      static const char* const kModes[] = {"card to use", "card to use in battle",
                                           "card to throw away"};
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

// Whether `in` answers what the game is waiting for now.
bool Fits(const Game& g, Wait what, const Input& in) {
  const GameState& s = g.s;
  if (in.turn != s.turnNumber) return false;
  const bool person = !PersonAsked(g, what).empty();
  switch (in.kind) {
    case Input::Kind::Menu:
    case Input::Kind::Save:
    case Input::Kind::Settings:
    case Input::Kind::Quit:
      return what == Wait::TurnMenu && person && in.player == s.currentPlayer;
    case Input::Kind::Command:
      return what == Wait::BattleCommandBox && person && in.player == s.battleAsked &&
             s.box.enabled[in.value - 1];
    case Input::Kind::Card:
      return what == Wait::CardChoice && person && in.player == s.chooser && in.mode == s.cardMode;
    case Input::Kind::Cancel:
      // A person may also say "やめる" to the computer's discard.
      return what == Wait::CardChoice && in.player == s.chooser && in.mode == s.cardMode &&
             s.choiceState == ChoiceWaiting && (person || s.cardMode == CardDiscard);
    case Input::Kind::Answer:
      return what == Wait::Question && person && in.player == s.currentPlayer;
  }
  return false;
}

}  // namespace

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
    return "line " + std::to_string(r_.inputLines[next_]) + " (\"" +
           FormatInput(r_.inputs[next_]) + "\")";
  }
  if (nextTurn_ < r_.turns.size()) {
    const TurnCheck& c = r_.turns[nextTurn_];
    return "line " + std::to_string(c.line) + " (\"" + FormatTurnDigest(c.turn, c.digest) + "\")";
  }
  return "";
}

bool ReplayPolicy::Act(Game& g, Wait what) {
  const std::string asked = PersonAsked(g, what);
  if (next_ >= r_.inputs.size()) {
    if (asked.empty()) return false;
    // A digest still to come says the game went on: an input was lost.
    if (nextTurn_ < r_.turns.size()) {
      throw RecordMismatch(NextLine() + ": the game at turn " + std::to_string(g.s.turnNumber) +
                           " waits for " + asked + ", but the record has no input left for it");
    }
    throw RecordEnded{asked};
  }
  const Input in = r_.inputs[next_];
  if (!Fits(g, what, in)) {
    if (asked.empty()) return false;
    throw RecordMismatch(NextLine() + ": the game at turn " + std::to_string(g.s.turnNumber) +
                         " waits for " + asked);
  }
  const std::string line = NextLine();
  ++next_;
  accepted_ = false;
  switch (in.kind) {
    case Input::Kind::Menu:
      g.OnTurnMenuChosen(in.value);
      break;
    case Input::Kind::Save:
      g.GameSaved();
      break;
    case Input::Kind::Settings:
      g.ChangeSettings(in.value, in.mode);
      break;
    case Input::Kind::Quit:
      g.OnTurnMenuChosen(5);  // throws QuitRequested
      break;
    case Input::Kind::Command:
      g.OnBattleCommandChosen(in.value);
      break;
    case Input::Kind::Card:
      g.OnCardClicked(in.value);
      break;
    case Input::Kind::Cancel:
      g.OnCardChoiceCancelled();
      break;
    case Input::Kind::Answer:
      g.OnAnswerChosen(in.value);
      break;
  }
  if (!accepted_ || !(last_ == in)) {
    throw RecordMismatch(line + ": the game refused this input at turn " +
                         std::to_string(g.s.turnNumber));
  }
  return true;
}

}  // namespace perna
