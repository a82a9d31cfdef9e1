// SPDX-License-Identifier: GPL-3.0-or-later
#include "state/record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

#include "state/seeds.h"
#include "state/text.h"

namespace perna {
namespace {

// Turns a played game into lines of text and back: the format version, the seed, how the game
// began, the state carried over from before, then the player inputs and turn digests in the order
// they came. For reading, text is split into words, a stage counter picks the parser for the line,
// and the parsers fill one GameRecord or return a message that stops the reading. The formatting
// functions write the same words in the same order, so a change to a line's form has to be made on
// both sides. RecordWriter writes the header when it opens a file and then appends one line at a
// time, remembering the first failure until the next Open.
constexpr const char* kModeNames[] = {"use", "battle", "discard"};
// Indexed by the numeric value of Input::Kind, both when writing and when reading, so the order
// here has to follow the enumerators. A new kind also needs the loop bound in ParseInput raised.
constexpr const char* kKindNames[] = {"menu",    "card",     "cancel", "answer",
                                      "command", "settings", "save",   "quit"};

// Splits at runs of spaces and tabs, so no word is ever empty and a blank line gives no words. The
// words are views into the line: they can be used only while its text lives.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Trailing blanks leave start at the end of the line; without this test they would add an
    // empty word.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Accepts text only if the whole of it is a decimal number from lo to hi. On failure out keeps its
// old value. The bounds and out share the type T, so a caller with a wider type names it, as the
// seed does.
template <typename T>
bool Number(std::string_view text, T lo, T hi, T& out) {
  T n{};
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, ec] = std::from_chars(first, last, n);
  // Comparing end with last refuses trailing characters, so "12x" is no number. A value too big
  // for T comes back as an error in ec, not as a wrapped number.
  if (text.empty() || ec != std::errc() || end != last || n < lo || n > hi) return false;
  out = n;
  return true;
}

// "key=value" words of a header line, in any order, each exactly once.
struct Fields {
  std::vector<std::pair<std::string_view, std::string_view>> items;
  bool Parse(const std::vector<std::string_view>& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i) {
      // Only the first '=' splits the word, so a value may hold another one. An empty value passes
      // here and is left to the caller to judge.
      const size_t eq = words[i].find('=');
      if (eq == std::string_view::npos) return false;
      const std::string_view key = words[i].substr(0, eq);
      for (const auto& [k, v] : items) {
        if (k == key) return false;
      }
      items.emplace_back(key, words[i].substr(eq + 1));
    }
    return true;
  }
  // Nothing for a key that was not given. Unknown keys are not noticed here: callers compare
  // items.size() with the number of keys they expect.
  std::optional<std::string_view> Get(std::string_view key) const {
    for (const auto& [k, v] : items) {
      if (k == key) return v;
    }
    return std::nullopt;
  }
};

// A missing key compares unequal to both words, so absent and misspelt values both come back as
// nothing and callers need one test for the two.
std::optional<bool> OnOff(std::optional<std::string_view> v) {
  if (v == "on") return true;
  if (v == "off") return false;
  return std::nullopt;
}

// Reads the values after "turn kind player" into in; returns what is wrong
// with them, or nothing.
std::string ParseInputValues(const std::vector<std::string_view>& w, Input& in) {
  // Matches the word against kModeNames and stores its index in in.mode, so "battle" gives 1.
  // FormatInput uses the same index to get the word back.
  const auto mode = [&](std::string_view word) {
    for (int m = 0; m < 3; ++m) {
      if (word == kModeNames[m]) {
        in.mode = m;
        return true;
      }
    }
    return false;
  };
  // The sizes count the three leading words too, so a kind with one value needs exactly 4. A
  // surplus word is refused, not ignored.
  switch (in.kind) {
    case Input::Kind::Menu:
      if (w.size() == 4 && Number(w[3], 1, 2, in.value)) return {};
      return std::string(T("a menu choice is 1 (サイコロ) or 2 (カード)").shown());
    case Input::Kind::Card:
      if (w.size() == 5 && mode(w[3]) && Number(w[4], 0, 9, in.value)) return {};
      return "a card is: use, battle or discard, then a hand slot 0 to 9";
    case Input::Kind::Cancel:
      if (w.size() == 4 && mode(w[3])) return {};
      return "a cancel names the choice: use, battle or discard";
    case Input::Kind::Answer:
      if (w.size() == 4 && Number(w[3], 0, 1, in.value)) return {};
      return "an answer is 0 or 1";
    case Input::Kind::Command:
      if (w.size() == 4 && Number(w[3], 1, 3, in.value)) return {};
      return "a battle command is 1, 2 or 3";
    case Input::Kind::Settings: {
      // The size test comes first because w[3] may not exist.
      const std::optional<bool> sound =
          w.size() == 5 ? OnOff(w[3]) : std::optional<bool>(std::nullopt);
      // Settings reuse the two number fields: the speed goes into mode and the sound into value.
      // "12 settings 0 on 2" gives value 1 and mode 2, and FormatInput reads them back the same
      // way.
      if (sound.has_value() && Number(w[4], 1, 3, in.mode)) {
        in.value = *sound ? 1 : 0;
        return {};
      }
      return "settings are: sound on or off, then the message speed 1 to 3";
    }
    case Input::Kind::Save:
    case Input::Kind::Quit:
      if (w.size() == 3) return {};
      return std::string(kKindNames[static_cast<int>(in.kind)]) + " takes no value";
  }
  return {};
}

// Checks the three words common to all inputs, then leaves the rest to ParseInputValues. On
// failure why says what is wrong; on success it is empty.
std::optional<Input> ParseInput(const std::vector<std::string_view>& w, std::string& why) {
  Input in;
  // The size test guards w[0] to w[2], and ParseInputValues relies on it as well.
  if (w.size() < 3 || !Number(w[0], 1, 32767, in.turn)) {
    why = "an input line is: turn, what, whose, and its values";
    return std::nullopt;
  }
  int kind = -1;
  for (int k = 0; k < 8; ++k) {
    if (w[1] == kKindNames[k]) kind = k;
  }
  if (kind < 0) {
    why = "unknown input \"" + std::string(w[1]) + "\"";
    return std::nullopt;
  }
  in.kind = static_cast<Input::Kind>(kind);
  if (!Number(w[2], 0, 1, in.player)) {
    why = "the player is 0 or 1";
    return std::nullopt;
  }
  why = ParseInputValues(w, in);
  if (!why.empty()) return std::nullopt;
  return in;
}

}  // namespace

// Two lower-case digits a byte, high half first: byte 167 is written "a7". SaveRecordFromHex reads
// them in that order.
std::string SaveRecordHex(const SaveRecord& r) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(r.size() * 2);
  for (uint8_t b : r) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The exact length is checked first, so the index 2 * i + k stays inside the text. Upper-case
// digits are read too, though SaveRecordHex never writes them.
std::optional<SaveRecord> SaveRecordFromHex(std::string_view text) {
  if (text.size() != kSaveRecordSize * 2) return std::nullopt;
  SaveRecord r{};
  for (size_t i = 0; i < r.size(); ++i) {
    int v = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = text[2 * i + k];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return std::nullopt;
      // The first digit ends up as the high half: for "a7", v is 10 and then 10 * 16 + 7 = 167.
      v = v * 16 + d;
    }
    r[i] = static_cast<uint8_t>(v);
  }
  return r;
}

// Reads one input line by itself. It knows no earlier lines, so the order of turns is not checked;
// ParseInputLine does that for a whole record.
std::optional<Input> ReadInputLine(std::string_view line, std::string& why) {
  return ParseInput(Words(line), why);
}

// The inverse of ParseInput, without the line end: turn 3, a menu choice of 1 by player 0, becomes
// "3 menu 0 1". The mode and kind index the name tables unchecked, so they must be in range.
std::string FormatInput(const Input& in) {
  std::string line = std::to_string(in.turn) + " " + kKindNames[static_cast<int>(in.kind)] + " " +
                     std::to_string(in.player);
  switch (in.kind) {
    case Input::Kind::Menu:
    case Input::Kind::Answer:
    case Input::Kind::Command:
      line += " " + std::to_string(in.value);
      break;
    case Input::Kind::Card:
      line += std::string(" ") + kModeNames[in.mode] + " " + std::to_string(in.value);
      break;
    case Input::Kind::Cancel:
      line += std::string(" ") + kModeNames[in.mode];
      break;
    case Input::Kind::Settings:
      line += std::string(in.value ? " on " : " off ") + std::to_string(in.mode);
      break;
    case Input::Kind::Save:
    case Input::Kind::Quit:
      break;
  }
  return line;
}

// Takes the three values that the record's carry line holds. RestoreCarriedOver must put back the
// same three, so a field added to one belongs in the other and in the carry line.
CarriedOver CaptureCarriedOver(const GameState& s) {
  return {s.tutorialShown, s.battleTutorialShown, s.computerCardSlot};
}

void RestoreCarriedOver(const CarriedOver& c, GameState& s) {
  s.tutorialShown = c.tutorialShown;
  s.battleTutorialShown = c.battleTutorialShown;
  s.computerCardSlot = c.computerCardSlot;
}

// The order of the lines is the order of ParseRecord's stages: format, seed, beginning, carry,
// then the optional line for the stronger computer.
std::string FormatRecordHeader(const GameRecord& r) {
  std::ostringstream out;
  out << "perna-record " << kRecordVersion << "\n";
  out << "seed " << r.seed << "\n";
  if (r.setup) {
    const RecordSetup& u = *r.setup;
    // c0 is the character of player 0 and 1 - c0 that of player 1. With character0IsPlayer0 false,
    // a person as player 0 and a computer as player 1, the value is "1:person,0:computer", one of
    // the eight texts ParseNewGame knows.
    const int c0 = u.character0IsPlayer0 ? 0 : 1;
    out << "new map=" << u.mapScale << " players=" << c0 << ':'
        << (u.player0Computer ? "computer" : "person") << ',' << 1 - c0 << ':'
        << (u.player1Computer ? "computer" : "person") << " guide=" << (u.tutorial ? "on" : "off")
        << " sound=" << (u.soundOn == 1 ? "on" : "off") << " speed=" << u.messageSpeed << "\n";
  } else if (r.resumed) {
    out << "resume guide=" << (r.tutorialOn == 1 ? "on" : "off")
        << " save=" << SaveRecordHex(*r.resumed) << "\n";
  }
  out << "carry guides=";
  // One digit for each entry, without separators; ParseCarryLine expects exactly eight.
  for (int16_t g : r.carried.tutorialShown) out << (g ? '1' : '0');
  out << " battle-guide=" << r.carried.battleTutorialShown
      << " com-card=" << r.carried.computerCardSlot << "\n";
  // Only a game with the stronger computer has this line.
  if (r.strong[0] || r.strong[1]) {
    out << "strong players=" << (r.strong[0] ? (r.strong[1] ? "0,1" : "0") : "1");
    // Way 1 is left unsaid because the reader takes a missing thinking= as 1 and refuses it when
    // written out.
    if (r.strongThinking != 1) out << " thinking=" << r.strongThinking;
    out << "\n";
  }
  // The generator's seed is no number to type: say the one that is.
  if (r.setup) {
    // The '#' makes this a remark that ParseRecord skips, so its wording can change without
    // touching the format.
    out << "# --seed " << RunSeedOf(r.seed)
        << " starts this game again (perna-sugoroku; perna-sim --games 1)\n";
  }
  return out.str();
}

std::string FormatRecord(const GameRecord& r) {
  std::string out = FormatRecordHeader(r);
  size_t turn = 0;
  // Runs one step past the last input so that digests taken after it are written too. A digest
  // with inputsBefore 2 comes after the second input and before the third. The turns must be in
  // order of inputsBefore, as ParseTurnLine stores them.
  for (size_t i = 0; i <= r.inputs.size(); ++i) {
    for (; turn < r.turns.size() && r.turns[turn].inputsBefore <= i; ++turn) {
      out += FormatTurnDigest(r.turns[turn].turn, r.turns[turn].digest) + "\n";
    }
    if (i < r.inputs.size()) out += FormatInput(r.inputs[i]) + "\n";
  }
  return out;
}

namespace {

// Each line of the header read into r; each returns what is wrong with the
// line, or nothing.

std::string ParseFormatLine(const std::vector<std::string_view>& w, GameRecord& r) {
  int version = 0;
  if (w.size() != 2 || w[0] != "perna-record") {
    return "not a game record (it must begin with \"perna-record " +
           std::to_string(kRecordVersion) + "\")";
  }
  // Something that is no number, or is above a million, gets the same message as an unsupported
  // version, with the word quoted as it stands.
  if (!Number(w[1], 0, 1'000'000, version) || version < kOldestRecordVersion ||
      version > kRecordVersion) {
    return "a record of format version " + std::string(w[1]) + "; this program reads versions " +
           std::to_string(kOldestRecordVersion) + " to " + std::to_string(kRecordVersion);
  }
  // Kept because ParseTurnLine refuses digests in a version 1 record.
  r.version = version;
  return {};
}

std::string ParseSeedLine(const std::vector<std::string_view>& w, GameRecord& r) {
  // The type is named because the literal 0 is an int and T could not be deduced. For an unsigned
  // type a minus sign is no part of a number, so "-1" is refused.
  if (w.size() != 2 || w[0] != "seed" || !Number<uint64_t>(w[1], 0, UINT64_MAX, r.seed)) {
    return "expected \"seed\" and a whole number from 0 to 18446744073709551615";
  }
  return {};
}

// Fills a local set-up and stores it in r only when the whole line has passed.
std::string ParseNewGame(const std::vector<std::string_view>& w, GameRecord& r) {
  Fields f;
  RecordSetup u;
  if (!f.Parse(w, 1)) return "a set-up is words key=value, each key once";
  int map = 0;
  const auto players = f.Get("players");
  const auto guide = OnOff(f.Get("guide"));
  const auto sound = OnOff(f.Get("sound"));
  int speed = 0;
  if (!f.Get("map") || !Number(*f.Get("map"), 2, 4, map)) return "map= is 2, 3 or 4";
  if (!guide || !sound) return "guide= and sound= are on or off";
  if (!f.Get("speed") || !Number(*f.Get("speed"), 1, 3, speed)) return "speed= is 1, 2 or 3";
  // Each row holds the text, the character of player 0, and the controllers of players 0 and 1 as
  // 'p' or 'c'. Listing the eight combinations also rules out both players having one character.
  static const char* const kPlayers[][3] = {
      {"0:person,1:person", "0", "pp"},   {"0:person,1:computer", "0", "pc"},
      {"0:computer,1:person", "0", "cp"}, {"0:computer,1:computer", "0", "cc"},
      {"1:person,0:person", "1", "pp"},   {"1:person,0:computer", "1", "pc"},
      {"1:computer,0:person", "1", "cp"}, {"1:computer,0:computer", "1", "cc"}};
  bool found = false;
  for (const auto& row : kPlayers) {
    if (players == row[0]) {
      found = true;
      u.character0IsPlayer0 = row[1][0] == '0';
      u.player0Computer = row[2][0] == 'c';
      u.player1Computer = row[2][1] == 'c';
    }
  }
  if (!found) {
    return "players= names each player's character and controller, as in 0:person,1:computer";
  }
  // The five keys have been found by now and none can occur twice, so any other count means an
  // unknown key.
  if (f.items.size() != 5) return "a set-up has map, players, guide, sound and speed";
  u.mapScale = map;
  u.tutorial = *guide;
  u.soundOn = *sound ? 1 : 0;
  u.messageSpeed = speed;
  r.setup = u;
  return {};
}

std::string ParseResume(const std::vector<std::string_view>& w, GameRecord& r) {
  Fields f;
  // Two fields, with guide and save both required below, leave no room for an unknown key.
  if (!f.Parse(w, 1) || f.items.size() != 2) {
    return "a resumed game is: resume guide=on|off save=<596 hex digits>";
  }
  const auto guide = OnOff(f.Get("guide"));
  if (!guide) return "guide= is on or off";
  const auto save = f.Get("save");
  const auto bytes = save ? SaveRecordFromHex(*save) : std::nullopt;
  if (!bytes) return "save= holds the 298-byte saved game as 596 hex digits";
  // Correct hex is not enough: the decoded game must also pass the saved game's own validation,
  // and the reason it fails goes into the message.
  const std::string bad = ValidateSavedGame(DecodeSaveRecord(*bytes));
  if (!bad.empty()) return "the saved game cannot be played: " + bad;
  r.resumed = *bytes;
  r.tutorialOn = *guide ? 1 : 0;
  return {};
}

// w[0] exists because ParseRecord passes on no blank lines.
std::string ParseBeginning(const std::vector<std::string_view>& w, GameRecord& r) {
  if (w[0] == "new") return ParseNewGame(w, r);
  if (w[0] == "resume") return ParseResume(w, r);
  return "expected \"new\" or \"resume\", the way the game began";
}

std::string ParseCarryLine(const std::vector<std::string_view>& w, GameRecord& r) {
  Fields f;
  // A wrong first word, a bad field or a wrong count all leave guides empty, so the one message
  // below covers them. The && order matters: items is filled by Parse before its size is read.
  const auto guides =
      w[0] == "carry" && f.Parse(w, 1) && f.items.size() == 3 ? f.Get("guides") : std::nullopt;
  int battle = 0;
  int card = 0;
  if (!guides || guides->size() != 8 || !f.Get("battle-guide") ||
      !Number(*f.Get("battle-guide"), 0, 1, battle) || !f.Get("com-card") ||
      !Number(*f.Get("com-card"), 0, 9, card)) {
    return "expected \"carry guides=<8 digits 0 or 1> battle-guide=0|1 com-card=0..9\"";
  }
  // Digits are stored as they are checked, so a bad one leaves earlier entries changed. That does
  // no harm here, since ParseRecord gives up the whole record on an error.
  for (size_t i = 0; i < 8; ++i) {
    const char c = (*guides)[i];
    if (c != '0' && c != '1') return "guides= is 8 digits 0 or 1";
    r.carried.tutorialShown[i] = static_cast<int16_t>(c - '0');
  }
  r.carried.battleTutorialShown = static_cast<int16_t>(battle);
  r.carried.computerCardSlot = static_cast<int16_t>(card);
  return {};
}

// The players of the stronger computer and the way it thought (1 when not
// said, as records before the second; 2 or 3), once, before the inputs.
std::string ParseStrongLine(const std::vector<std::string_view>& w, GameRecord& r) {
  Fields f;
  const bool parsed = f.Parse(w, 1);
  const auto players = f.Get("players");
  const auto thinking = f.Get("thinking");
  // One field, or two when thinking is given; with an unknown key the count no longer agrees.
  const size_t fields = 1 + (thinking ? 1 : 0);
  if (!parsed || f.items.size() != fields || !r.inputs.empty() || r.strong[0] || r.strong[1] ||
      !players || (players != "0" && players != "1" && players != "0,1") ||
      (thinking && thinking != "2" && thinking != "3")) {
    return "expected \"strong players=0|1|0,1\" (\" thinking=2|3\" after it for the second or "
           "third way of thinking) once, before the inputs";
  }
  // Each player is marked unless the other is named alone: "0" gives {true, false}, "1" gives
  // {false, true} and "0,1" gives both.
  r.strong = {*players != "1", *players != "0"};
  r.strongThinking = !thinking ? 1 : *thinking == "2" ? 2 : 3;
  return {};
}

// "<turn> digest <8 hex digits>".
std::string ParseTurnLine(const std::vector<std::string_view>& w, int lineNo, GameRecord& r) {
  TurnCheck c;
  uint32_t digest = 0;
  if (r.version < 2) return "a turn digest in a record of format version 1";
  // The length is tested before the digits are read, which keeps the end pointer inside the word.
  // Eight hex digits just fit 32 bits, and the pointer from_chars returns must reach the end, so
  // "12ab" followed by four other letters fails.
  if (w.size() != 3 || !Number(w[0], 1, 32767, c.turn) || w[2].size() != 8 ||
      std::from_chars(w[2].data(), w[2].data() + 8, digest, 16).ptr != w[2].data() + 8) {
    return "a turn digest is: the turn, \"digest\" and 8 hex digits";
  }
  // Digests must strictly grow, one a turn at most, while several inputs may share a turn.
  if (!r.turns.empty() && c.turn <= r.turns.back().turn) return "the turn does not grow";
  c.digest = digest;
  c.line = lineNo;
  // Ties the digest to its place among the inputs; FormatRecord uses it to write the two lists
  // back in the same order.
  c.inputsBefore = r.inputs.size();
  r.turns.push_back(c);
  return {};
}

// Sorts out the lines after the header: the stronger computer's line, a turn digest or an input. A
// quit ends the game, so neither a digest nor an input may follow it.
std::string ParseInputLine(const std::vector<std::string_view>& w, int lineNo, GameRecord& r) {
  if (w[0] == "strong") return ParseStrongLine(w, r);
  const bool digest = w.size() >= 2 && w[1] == "digest";
  if (!r.inputs.empty() && r.inputs.back().kind == Input::Kind::Quit) {
    return digest ? "a turn digest after the game was quit" : "an input after the game was quit";
  }
  // Inputs and digests together never go back in turns.
  const int last = std::max(r.inputs.empty() ? 0 : r.inputs.back().turn,
                            r.turns.empty() ? 0 : r.turns.back().turn);
  // last was taken before ParseTurnLine appends, or the new digest would be compared with itself.
  // A digest may have the same turn as the input before it: after an input of turn 5, digest 5
  // passes and digest 4 does not.
  if (digest) {
    const std::string why = ParseTurnLine(w, lineNo, r);
    if (why.empty() && r.turns.back().turn < last) return "the turn goes backwards";
    return why;
  }
  std::string why;
  const std::optional<Input> in = ParseInput(w, why);
  if (!in) return why;
  if (in->turn < last) return "the turn goes backwards";
  r.inputs.push_back(*in);
  // Runs parallel to r.inputs: the entry at an index is the line that input came from, so the two
  // must be appended together.
  r.inputLines.push_back(lineNo);
  return {};
}

}  // namespace

// Goes through the text line by line and returns nothing at the first bad line, with its number in
// error. The result is never a partly read game.
std::optional<GameRecord> ParseRecord(std::string_view text, std::string& error) {
  GameRecord r;
  int lineNo = 0;
  int stage = 0;  // 0 format, 1 seed, 2 new/resume, 3 carry, 4 inputs
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    const bool complete = end != std::string_view::npos;
    if (!complete) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Lets a record with CR LF line ends be read as well.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string why;
    // Tested before blank lines and remarks are skipped, so even a remark without its line end
    // counts as a cut-off record.
    if (!complete) {
      // The writer ends every line: a last line without one was cut off.
      why = "the record is cut off in the middle of a line";
    } else {
      const std::vector<std::string_view> w = Words(line);
      // Skips without moving the stage on, so blank lines and remarks may stand anywhere, even
      // before the format line, and still count in lineNo. w[0][0] exists because Words gives no
      // empty word.
      if (w.empty() || w[0][0] == '#') continue;
      switch (stage) {
        case 0:
          why = ParseFormatLine(w, r);
          break;
        case 1:
          why = ParseSeedLine(w, r);
          break;
        case 2:
          why = ParseBeginning(w, r);
          break;
        case 3:
          why = ParseCarryLine(w, r);
          break;
        default:
          why = ParseInputLine(w, lineNo, r);
          break;
      }
    }
    if (!why.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    }
    // Each header stage takes one line; stage 4 stays put and takes all the rest.
    if (stage < 4) ++stage;
  }
  if (stage < 4) {
    static const char* const kMissing[] = {"the format line", "the seed", "the set-up",
                                           "the carry line"};
    error = "line " + std::to_string(lineNo + 1) + ": the record ends before " + kMissing[stage];
    return std::nullopt;
  }
  return r;
}

namespace {

// The whole of a regular file of at most `limit` bytes, or nothing with
// `error` set. Opened without waiting: a FIFO without a writer, a device or a
// directory is named and refused, never read.
std::optional<std::string> ReadSmallRegularFile(const std::string& path, size_t limit,
                                                std::string& error) {
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for a writer. O_NOCTTY
  // keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
  // programs started later.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = "cannot open the record " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Closes the descriptor on every way out below, the early returns included.
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closeFd{fd};
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file examined is the one read even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    error = "cannot read the record " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    const char* what = S_ISDIR(st.st_mode)                          ? "a directory"
                       : S_ISFIFO(st.st_mode)                       ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                    : "not a regular file";
    error = path + " is " + what + ", not a record file";
    return std::nullopt;
  }
  const auto tooBig = [&] {
    error = path + " is larger than " + std::to_string(limit / 1024) +
            " KiB: not a game record (a game's record is a few KiB)";
  };
  // A file already over the limit is refused before any of it is read.
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    tooBig();
    return std::nullopt;
  }
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A read interrupted by a signal has failed without an error in the file, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the record " + path + ": " + std::strerror(errno);
      return std::nullopt;
    }
    // Zero bytes mean the end of the file. The loop goes by this and not by st_size, so short
    // reads and a file that has shrunk are handled.
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read is held to the limit too.
    if (text.size() > limit) {
      tooBig();
      return std::nullopt;
    }
  }
  return text;
}

}  // namespace

std::optional<GameRecord> ReadRecordFile(const std::string& path, std::string& error) {
  const std::optional<std::string> text = ReadSmallRegularFile(path, kMaxRecordBytes, error);
  if (!text) return std::nullopt;
  std::optional<GameRecord> r = ParseRecord(*text, error);
  if (!r) error = path + " " + error;
  return r;
}

std::string FormatTurnDigest(int turn, uint32_t digest) {
  // Eight digits and the terminating zero. The padding matters because ParseTurnLine wants exactly
  // eight: 255 is written "000000ff".
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", digest);
  return std::to_string(turn) + " digest " + hex;
}

// Closes a file still open, but the result is lost here; a caller who must know whether the record
// was kept calls Close first.
RecordWriter::~RecordWriter() { Close(); }

// Ends any earlier record before starting this one and clears its failure. An existing file at the
// path is emptied. True means the header was written too, not just that the file opened.
bool RecordWriter::Open(const std::string& path, const GameRecord& header) {
  Close();
  ok_ = true;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    ok_ = false;
    return false;
  }
  Write(FormatRecordHeader(header));
  return ok_;
}

void RecordWriter::Write(const std::string& text) {
  if (!file_ || !ok_) return;
  // Once a line is lost the file no longer holds the game: nothing after it
  // is written, so what is there replays to its last whole line.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    ok_ = false;
  }
}

void RecordWriter::Add(const Input& in) { Write(FormatInput(in) + "\n"); }

void RecordWriter::AddTurn(int turn, uint32_t digest) {
  Write(FormatTurnDigest(turn, digest) + "\n");
}

// May be called again: without an open file it repeats the last result, which is false after any
// failed open, write or close.
bool RecordWriter::Close() {
  if (!file_) return ok_;
  // Closing can itself report a failed write. The pointer is dropped either way, since a stream
  // may not be used after fclose even when that fails.
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

}  // namespace perna
