// SPDX-License-Identifier: GPL-3.0-or-later
// Game records: a game is its generator's seed, how it began (a new game's
// set-up or the saved game it resumed from) and the inputs of its people, in
// order. A record holds exactly those, as a small text file, and replays the
// game to its last message.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/game_state.h"
#include "state/save_record.h"

namespace perna {

// Version 2 added the turn digests; a version 1 record (without them) is
// still read and replays as before.
inline constexpr int kRecordVersion = 2;
inline constexpr int kOldestRecordVersion = 1;

// The largest record file read. A game's record is a few kilobytes (a line
// per input and per game turn); anything near this is not a game's record.
inline constexpr size_t kMaxRecordBytes = 1 << 20;

// One input of a person that changed the game, as the engine's handlers
// accepted it. `player` is whose box, hand or question it answered.
struct Input {
  enum class Kind { Menu, Card, Cancel, Answer, Command, Settings, Save, Quit };
  Kind kind = Kind::Menu;
  int turn = 0;    // turnNumber when it was given
  int player = 0;  // menu, answer: current player; card, cancel: chooser; command: asked
  int value = 0;   // menu and command button, card slot, answer 0/1, sound on 0/1
  int mode = 0;    // card, cancel: cardMode; settings: message speed

  friend bool operator==(const Input&, const Input&) = default;
};

// A saved game as 596 hex digits, as a record writes it, and back (nothing
// for anything else).
std::string SaveRecordHex(const SaveRecord& r);
std::optional<SaveRecord> SaveRecordFromHex(std::string_view text);

// One line of a record, without its newline.
std::string FormatInput(const Input& in);
// Reads one input line as FormatInput writes it; on a fault returns nothing
// and sets `why`.
std::optional<Input> ReadInputLine(std::string_view line, std::string& why);

// Values that a game inherits from the previous game of the same run and
// that can change its course: the guide lines already spoken.
struct CarriedOver {
  std::array<int16_t, 8> tutorialShown{};
  int16_t battleTutorialShown = 0;
  int16_t computerCardSlot = 0;
  friend bool operator==(const CarriedOver&, const CarriedOver&) = default;
};
CarriedOver CaptureCarriedOver(const GameState& s);
void RestoreCarriedOver(const CarriedOver& c, GameState& s);

// How a new game was set up (the set-up screen, or perna-sim).
struct RecordSetup {
  int mapScale = 3;
  bool character0IsPlayer0 = true;
  bool player0Computer = false;
  bool player1Computer = true;
  bool tutorial = false;
  int soundOn = 1;
  int messageSpeed = 1;
  friend bool operator==(const RecordSetup&, const RecordSetup&) = default;
};

// The digest of the game as game turn `turn` began (TurnDigest), with the
// line it was read from and how many inputs came before it.
struct TurnCheck {
  int turn = 0;
  uint32_t digest = 0;
  int line = 0;
  size_t inputsBefore = 0;
};

// One line of a record for a game turn's digest, without its newline.
std::string FormatTurnDigest(int turn, uint32_t digest);

struct GameRecord {
  int version = kRecordVersion;
  uint64_t seed = 0;
  std::optional<RecordSetup> setup;   // a new game, or
  std::optional<SaveRecord> resumed;  // a game resumed from a save
  int16_t tutorialOn = 0;             // with a resumed game (not saved)
  CarriedOver carried;
  // The computer players that were the stronger computer (つよい); its
  // thinking follows from the seed and the seat, and from the way it
  // thought (mind/lookahead.h, kStrongThinking): 1 for a record written
  // before there was another.
  std::array<bool, 2> strong{};
  int strongThinking = 1;
  std::vector<Input> inputs;
  std::vector<int> inputLines;  // the file line of each input, for messages
  std::vector<TurnCheck> turns;  // version 2 on
};

// The text of a record's header (everything before the inputs).
std::string FormatRecordHeader(const GameRecord& r);
// The whole record in the present format: the header, then the inputs with
// each turn digest after the inputs that came before it.
std::string FormatRecord(const GameRecord& r);

// Reads a record. On a fault returns nothing and sets `error` to a message
// naming the line ("line 4: ...").
std::optional<GameRecord> ParseRecord(std::string_view text, std::string& error);
// Reads a record file: only a regular file of at most kMaxRecordBytes is
// read, and opening it never waits (a FIFO, a device or a directory is
// refused at once).
std::optional<GameRecord> ReadRecordFile(const std::string& path, std::string& error);

// Writes a record as the game goes: the header at once, then one line per
// input and per game turn, each flushed, so a crash loses nothing.
class RecordWriter {
 public:
  RecordWriter() = default;
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter();
  // Creates (or truncates) `path` and writes the header; returns false when
  // that could not be written whole.
  bool Open(const std::string& path, const GameRecord& header);
  void Add(const Input& in);
  void AddTurn(int turn, uint32_t digest);
  // Ends the file; returns whether everything was written whole.
  bool Close();
  bool isOpen() const { return file_ != nullptr; }
  // False once a line could not be written whole (a full disk, a file size
  // limit): the file no longer holds the game.
  bool ok() const { return ok_; }

 private:
  void Write(const std::string& text);
  std::FILE* file_ = nullptr;
  bool ok_ = true;
};

}  // namespace perna
