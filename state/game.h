// SPDX-License-Identifier: GPL-3.0-or-later
// The engine: every rule of the game, over one GameState, through one Host.
// Procedures are named after the game's own steps (NextTurn, RollDice,
// BattleRound); the On... handlers are the entry points a host calls for
// clicks and timers.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/decision.h"
#include "state/digest.h"
#include "state/game_state.h"
#include "state/geometry.h"
#include "state/host.h"
#include "state/record.h"
#include "state/rng.h"
#include "state/text.h"
#include "state/timing.h"

namespace perna {

// Counts kept for the simulator's report.
struct Counters {
  std::array<long long, 6> diceFaces{};
  std::array<long long, kItemCount> itemCellDraws{};
  std::array<std::array<long long, 13>, 2> events{};  // by character, event 1..13
  long long battlesFought = 0;
  long long battlesWon = 0;
  long long battlesWiped = 0;
  long long battlesInterrupted = 0;
  long long battlesJoint = 0;
  long long bossesWon = 0;
};

// The choices of a new game: who plays which character, who is the computer,
// the map length and the guide lines.
struct NewGameSetup {
  bool character0IsPlayer0 = true;  // else player 0 plays character 1
  bool player0Computer = false;     // the simulator lets the computer play both
  bool player1Computer = true;
  int mapScale = 3;
  bool tutorial = false;
};

class Game;

// The decisions a computer player makes.
enum class Decision { TurnMenu, BattleCommand, Discard, Answer };

// A decision put to a computer's mind, and what it wrote where the engine
// reads the computer's choice (took: false when it left it to the tactics).
struct MindCall {
  int player = 0;
  Decision kind = Decision::TurnMenu;
  bool took = false;
  int16_t menuChoice = 0;
  int16_t cardSlot = 0;
  int16_t answer = 0;
};

// Makes a computer player's decisions in place of the game's tactics (the
// stronger computer). Each Choose... is called when the computer's own timer
// for that decision fires, after the tactics' draws; returning false leaves
// the decision to the tactics.
class ComputerMind {
 public:
  virtual ~ComputerMind() = default;
  // At the turn menu: sets menuChoice, and computerCardSlot for a card.
  virtual bool ChooseTurnMenu(Game& g) = 0;
  // At the battle command box of s.battleAsked: sets menuChoice, and
  // computerCardSlot for a card.
  virtual bool ChooseBattleCommand(Game& /*g*/) { return false; }
  // The card to throw away from a full hand: sets computerCardSlot.
  virtual bool ChooseDiscard(Game& /*g*/) { return false; }
  // The answer to the open question of field event Game::fieldEvent: sets
  // computerAnswer (0 the first button, 1 the second).
  virtual bool ChooseAnswer(Game& /*g*/) { return false; }
  // The computer's timer for a decision has just started: a mind may start
  // thinking about it (the state stays as it is until the timer fires).
  virtual void Foresee(Game& /*g*/, Decision /*kind*/) {}
};

class Game {
 public:
  Game(GameState& state, Host& h, Rng& r) : s(state), host(h), rng(r) {}

  GameState& s;
  Host& host;
  Rng& rng;
  Counters counters;
  // Called after every game turn ("turn"), as the turn menu opens ("menu")
  // and after every battle action ("battle"): the invariant checks.
  std::function<void(const char* where)> onCheckpoint;
  // By player; null plays the game's own tactics.
  std::array<ComputerMind*, 2> minds{};
  // Called for every input of a person that the handlers accepted, in order
  // (the game's record).
  std::function<void(const Input&)> onInput;
  // Called as every game turn ends, before the winner check, with the turn
  // the game has come to and the game's TurnDigest (the game's record).
  std::function<void(int turn, uint32_t digest)> onTurnEnded;
  // Where the engine is, for a mind that plays a decision forward: the field
  // event being played, the item a full hand has found, and the player whose
  // battle the battle phase is visiting. Not part of the saved game.
  int fieldEvent = 0;
  int foundItem = -1;
  int battleVisit = 0;
  // The answer the computer gives the open question, for a person too (a
  // headless player that plays a person the computer's way).
  int usualAnswer = 0;

  // What the game carries from one step to the next besides its state; a
  // copy made between two steps (at the start of a game turn) takes it along.
  struct Carried {
    uint32_t inputChain = kInputChainStart;
    int shownHand = -1;
    int fieldEvent = 0;
    int foundItem = -1;
    int battleVisit = 0;
    std::array<Size, 4> enemyPicture{};
    bool fastComputerTurns = false;
  };
  Carried Carry() const {
    return {inputChain_, shownHand_,   fieldEvent,       foundItem,
            battleVisit, enemyPicture, fastComputerTurns};
  }
  void TakeOver(const Carried& c) {
    inputChain_ = c.inputChain;
    shownHand_ = c.shownHand;
    fieldEvent = c.fieldEvent;
    foundItem = c.foundItem;
    battleVisit = c.battleVisit;
    enemyPicture = c.enemyPicture;
    fastComputerTurns = c.fastComputerTurns;
  }

  // The game as its present game turn began, and every answer given since:
  // what a copy needs to play the turn again up to the decision it waits for
  // (mind/lookahead.h). No timer runs as a turn begins, so nothing of the
  // host is needed. Kept only with keepTurnStart on: it costs a copy of the
  // state and the generator a turn.
  struct TurnStart {
    GameState state;
    std::shared_ptr<const Rng> rng;
    Carried carried;
    // The step the turn is played by: NextTurn, or where a test began.
    std::function<Task<>(Game&)> step;
    std::vector<Input> inputs;
    std::vector<MindCall> mindCalls;
  };
  bool keepTurnStart = false;
  const std::optional<TurnStart>& turnStart() const { return turnStart_; }
  // Keeps the game as it stands as its turn's start, played on by `step`
  // (NextTurn does this as it begins; a test that begins a game at a battle
  // turn names that). Nothing without keepTurnStart.
  void MarkTurnStart(std::function<Task<>(Game&)> step);

  // ---- randomness ----
  double Rnd() { return rng.Rnd(); }
  int R(double n) { return rng.R(n); }

  // ---- new game (set-up screen "OK") ----
  void MakeBoard();
  void SetUpPlayer(int player, int choice);
  // Clears the per-game bookkeeping of the main screen (battle flags, choices).
  void ResetPlayVariables();
  // A whole new game, in the set-up screen's order, board included.
  void SetUpNewGame(const NewGameSetup& o);
  // The same without the board (a test or a tool lays its own cells).
  void SetUpPlayers(const NewGameSetup& o);

  // ---- shared services ----
  void PlayEffectSound(std::string_view name);
  std::string_view BackgroundFor(int position) const;
  void AddStat(int player, int stat, int delta);
  int FindCard(int player, int itemId) const;
  void AddCard(int player, int itemId);
  void RemoveCard(int player, int slot);

  // ---- status panel and hand row ----
  // The player's status and hand shown; the row shows that hand from then on.
  void ShowStatus(int player);
  void ShowHand(int player);
  // Whose hand the row of cards shows, -1 before any.
  int ShownHand() const { return shownHand_; }

  // ---- message bar ----
  // The message's pauses follow its Japanese text in every language. `text`
  // lives until the co_await ends.
  // A host that takes no time for messages (Host::Timeless) is given none.
  Task<> ShowMessage(const Text& text, int immediate = 0) {
    if (!host.Timeless()) return Show(text, immediate);
    if (host.Traced()) host.MessageBegin(text.shown());
    return Untimed();
  }
  // A message with parts (F's): built only if the host reads it.
  Task<> ShowMessage(text::Formatted&& text, int immediate = 0) {
    if (!host.Timeless()) return Show(std::move(text), immediate);
    if (host.Traced()) host.MessageBegin(text.Build().shown());
    return Untimed();
  }
  // A person asks to get on (a click on the bar, Space, Enter): while a
  // message is typed it shows whole at once; during its reading pause the
  // pause ends. It answers nothing and presses nothing.
  void OnMessageBarClicked();

  // ---- pace ----
  // Fast computer turns: a comfort of the window (and perna-sim --fast), not
  // part of the saved game. Only the durations change, never what happens.
  bool fastComputerTurns = false;
  // Fast while the setting is on and the computer acts with no person asked
  // anything: outside a battle the current player is the computer; in a
  // battle no person fights in it.
  timing::Pace PaceNow() const {
    return fastComputerTurns ? PaceWithFastTurns() : timing::Pace::Normal;
  }
  // The host's pause, sleep without events and one-shot timer, at PaceNow;
  // no pause or sleep at all for a host that takes no time for them.
  Waiting Pause(int ms) {
    return host.Timeless() ? Waiting{} : host.Pause(timing::Paced(ms, PaceNow()));
  }
  Waiting SleepNoEvents(int ms) {
    return host.Timeless() ? Waiting{} : host.SleepNoEvents(timing::Paced(ms, PaceNow()));
  }
  void StartTimer(Timer t, int ms) { host.StartTimer(t, timing::Paced(ms, PaceNow())); }
  // `frames` pauses of ms with nothing but drawing between them, when nobody
  // sees the drawing and nothing can happen before the last (or a host takes
  // no time for them): their whole length, to wait as one pause with
  // FramesPause. 0: take them one by one.
  int FramesAsOnePause(int frames, int ms) const {
    const int span = frames * timing::Paced(ms, PaceNow());
    return host.Timeless() || host.NothingDueWithin(span) ? span : 0;
  }
  Waiting FramesPause(int span) { return host.Timeless() ? Waiting{} : host.Pause(span); }

  // ---- turn controller ----
  Task<> GameStart();
  Task<> NextTurn();
  // The end of a game turn: pass it, the battle phase after a cycle, the
  // winner check and the next turn's timer.
  Task<> PassTurn();
  // The battle phase from the visit of player `from`.
  Task<> BattleVisits(int from);
  // The rest of the battle phase once the battle of visit `c` has ended,
  // then the end of the game turn.
  Task<> AfterBattle(int c);
  Task<> OnNextTurnTimer();
  void OnBackToTitle();
  Task<> BattlePhase();

  // ---- turn menu (TurnMenu) ----
  Task<> OpenTurnMenu(bool cardEnabled, bool saveEnabled);
  void OnTurnMenuChosen(int button);  // 1..5
  void OnComputerMenuTimer();
  // The settings box's "OK" and the slot screen's successful save, both
  // reached from the turn menu.
  void ChangeSettings(int soundOn, int messageSpeed);
  void GameSaved();
  void ComputerMenuChoice();  // the computer's choice, without closing the box

  // ---- dice and movement ----
  Task<> RollDice();
  Task<> MovePiece();
  // Every piece on the current player's screen as it stands, the current
  // player's in `pose` with `bubble`.
  void RedrawPieces(Pose pose, Bubble bubble);
  // Every piece on the current player's screen as it stands.
  void RedrawPieces();
  void DrawBackground(int player);
  // The winner's piece at the goal on its screen, drawn by the host alone:
  // the state (and what it says the view shows) stays as it is.
  void ShowWinnerAtGoal(int player);
  // The pieces as the board view shows them now (the host draws from this).
  BoardPieces Pieces() const;

  // ---- cell effects, events, obstacles ----
  Task<> ResolveCell();
  Task<> Guide(int kind);
  Task<> GuideLine(int kind);
  Task<> ChooseFieldEvent();
  Task<> FieldEvent(int n);
  void ShowEventPicture(int n);
  // Two-button question; returns choiceState (0 first, 2 second).
  // The answers' captions and the question live until the co_await ends.
  Task<int> AskQuestion(const Text& first, const Text& second, int comAnswer,
                        const Text& question = {});
  Task<> Obstacle(int n);
  void ShowFoundCardFor(int item);
  Task<> TakeItem(int item);

  // ---- cards: the choice protocol ----
  // Opens a card choice for `chooser` in `mode`; returns choiceState (0 or 2).
  Task<int> OpenCardChoice(int chooser, int mode);
  static bool Pickable(int mode, int item);
  void OnCardClicked(int index);
  bool CardRaisedOnHover(int index) const;  // true when the card should be raised
  void OnCardChoiceCancelled();
  void OnAnswerChosen(int index);
  void OnComputerCardTimer();
  void OnComputerAnswerTimer();

  // ---- battle ----
  Task<> BattleRound(int resume, int kind0, int kind1, int kind2, int kind3);
  // The commands of the participants from `first` on, then the first action.
  Task<> AskCommands(int first);
  Task<> OnNextBattleTurnTimer();
  Task<> OnBattleActionTimer();
  int NextActor() const;
  void OnBattleCommandChosen(int button);  // 1..3
  void OnComputerCommandTimer();
  void ComputerTactics();  // the computer's choice, without closing the box
  void DrawActor(int actor, int pose, int bubble);
  // The battle scene of the current player's battle as it is drawn now, hero
  // b with heroBubble[b].
  BattleScene Scene(std::array<int, 2> heroBubble) const;
  Task<> SlideActor(int actor, int x, int y);
  Task<> SlideFrames(int actor, int x, int y);
  int SlidingPose(int actor) const;
  Task<> ShowBattleEffect(int character, int type);
  std::array<Size, 4> enemyPicture{};  // sizes of the pictures in enemy(0..3)

  // ---- a person's decisions as values (state/decision.cpp) ----
  // The decision the game waits for, read from what is open: the turn menu,
  // the command box, a card choice or a question (the same flags the
  // handlers test, so it holds while a prompt is still being typed).
  std::optional<Wait> OpenDecision() const;
  // What a person is asked there, or nothing when no person decides (a
  // computer's own choice, the battle phase).
  std::optional<PendingDecision> Pending() const;
  // The same, only when `what` is the wait the game is in.
  std::optional<PendingDecision> PendingFor(Wait what) const;
  // Applies `in` through its handler if it is one of Pending()'s options;
  // anything else changes nothing (no state, no draw, no input reported).
  // Returns whether it was applied. A save and a settings change are given
  // as the slot screen and the settings box report them (GameSaved,
  // ChangeSettings); a quit tells the host, and the game stops at its next
  // wait.
  bool Decide(const Input& in);

  // ---- timers ----
  // Timer t's step; `startedAtOnce`: the host starts it as soon as it has
  // it (the headless host; the window may hold a tick back while the game
  // runs).
  Task<> OnTimer(Timer t, bool startedAtOnce = false);

  // Status name line and position label, shared by the status panel and the
  // slot screen, in the language shown.
  static std::string PositionLabel(int position, int mapScale);
  std::string StatusNameLine(int player) const;
  // A character's name (0 A, 1 B) as a part of a message.
  Text CharacterName(int character) const;

 private:
  void Accept(Input::Kind kind, int player, int value = 0, int mode = 0);
  // Asks player p's mind, if it has one, for decision `kind` (noted for the
  // turn's copy); false leaves it to the tactics.
  bool AskMind(int p, Decision kind);
  std::optional<TurnStart> turnStart_;
  uint32_t inputChain_ = kInputChainStart;  // every input accepted, for the turn digest
  enum class MessageStage { None, Typing, Reading };
  MessageStage messageStage_ = MessageStage::None;
  bool finishLine_ = false;  // the rest of the message is drawn without waits
  int shownHand_ = -1;

  timing::Pace PaceWithFastTurns() const;
  // Types `message` in the bar.
  Task<> TypeMessage(const Text& message, int immediate);
  Task<> TypeBuilt(Text message, int immediate);
  // A message of `cells` on a host that does not present: its pauses alone.
  Task<> Show(const Text& text, int immediate);
  Task<> Show(text::Formatted&& text, int immediate);
  Task<> TypeUnseen(int cells, int immediate);
  // A message that takes no time: the bar's state as a typed one leaves it.
  Task<> Untimed() {
    s.messageSkip = 0;
    finishLine_ = false;
    return {};
  }
  // Whether such a message takes a pause a character (else its cells do not
  // matter).
  bool TypesUnseen(int immediate) const {
    return s.messageSpeed < 3 && immediate == 0 && PaceNow() == timing::Pace::Normal;
  }

  Task<> PlayingTurn(int p);
  Task<> LostTurn(int p);
  Task<> ApplyBoardCard(int p);
  // Player c's piece stands on the goal: the end of the game.
  Task<> AtGoal(int c);
  void DrawPieces(bool posed, Pose pose, Bubble bubble);
  // The end of a game turn: the game ends once a piece stands on the goal,
  // else the next turn's timer starts.
  Task<> EndTurn();
  bool BattlePhaseStops() const;
  Task<> ItemCell();
  Task<> StatusCell(bool up);
  Task<> FullHandDiscard();
  Task<> EnemyAttack(int actor);
  Task<> PlayerAttack(int a);
  Task<> PlayerAlchemy(int a, int item);
  Task<> PlayerCard(int a);
  // Hero t falls; returns whether the battle ends with the fall.
  Task<bool> DefeatPlayer(int t);
  // Whether a hero is still on the battle's cell; if none is, the battle
  // ends with WipeOut.
  bool HeroOnBattleCell() const;
  Task<> WipeOut();
  Task<> EndOfActionChecks();
  // A hero fighting alone has had its five battle turns.
  Task<> CarryBattleOver();
  Task<> Victory();
  geometry::Point HomePosition(int actor) const;
  void SendHome(int actor);                           // the actor's view record back at its home
  void RollEnemies(const std::array<int, 4>& kinds);  // kNoEnemy: an empty slot
  void PlaceActors();
  Task<> ChooseCommand(int participant);
  Task<> TakeDetour(int obstacle);
  Task<> ClearObstacle(int slot, const Text& cleared);
};

}  // namespace perna
