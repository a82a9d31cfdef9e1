// SPDX-License-Identifier: GPL-3.0-or-later
// One game on two computers, over real TCP sockets on the loopback only:
// the messages read strictly, hosting and joining refused for the right
// reasons, two windows kept in step for a whole game, and a peer that sends
// what the rules do not allow cut off without the game moving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <random>

#include "app/net_play.h"
#include "app/program.h"
#include "net/session.h"
#include "net/wire.h"
#include "perna_version.h"
#include "screens/net_screen.h"
#include "screens/screens.h"
#include "sim/headless_host.h"
#include "state/decision.h"
#include "state/game.h"
#include "state/rng.h"
#include "state/save_record.h"
#include "view/boxes.h"
#include "view/qt_host.h"

namespace perna {
namespace {

using net::Message;

// ---- the messages ----

net::Welcome Welcome(uint64_t seed, int map, bool character0IsPlayer0, bool tutorial, int seat) {
  net::Welcome w;
  w.seed = seed;
  w.mapScale = map;
  w.character0IsPlayer0 = character0IsPlayer0;
  w.tutorial = tutorial;
  w.hostSeat = seat;
  return w;
}

net::Welcome WithCarried() {
  net::Welcome w = Welcome(7, 3, true, false, 1);
  w.carried.tutorialShown = {1, 0, 0, 1, 1, 0, 0, 1};
  w.carried.battleTutorialShown = 1;
  w.carried.computerCardSlot = 9;
  return w;
}

// A game as saved at its first turn menu, both brothers people.
SaveRecord SavedAtTheStart(Controller player1 = Person) {
  GameState s;
  InitFixedTables(s);
  HeadlessHost host(s);
  Mt19937Rng rng(5);
  Game g(s, host, rng);
  g.SetUpNewGame({true, false, player1 == Computer, 3, false});
  return EncodeSaveRecord(CaptureSavedGame(s));
}

net::Welcome WithSave() {
  net::Welcome w = WithCarried();
  w.saved = SavedAtTheStart();
  w.tutorialOn = 1;
  return w;
}

TEST(Wire, EveryMessageReadsBackAsWritten) {
  Input card;
  card.kind = Input::Kind::Card;
  card.turn = 12;
  card.player = 1;
  card.mode = 2;
  card.value = 9;
  Input settings;
  settings.kind = Input::Kind::Settings;
  settings.turn = 3;
  settings.value = 0;
  settings.mode = 3;
  const Message cases[] = {
      net::Hello{1, "1.2.0", "ABC234"},
      Welcome(18446744073709551615ULL, 4, false, true, 1),
      Welcome(0, 2, true, false, 0),
      WithCarried(),
      WithSave(),
      net::Refuse{net::Reason::OutOfStep},
      net::Refuse{net::Reason::TooManyTries},
      net::Move{card},
      net::Move{settings},
      net::Digest{32767, 0x00ab00cdU},
      net::Ping{},
      net::Resume{12, 4, 0, 1000000},
      net::Echo{card},
      net::Saved{2},
  };
  for (const Message& m : cases) {
    const std::string line = net::Format(m);
    std::string why;
    const std::optional<Message> back = net::Parse(line, why);
    ASSERT_TRUE(back.has_value()) << line << ": " << why;
    EXPECT_EQ(*back, m) << line;
    const std::string frame = net::Frame(m);
    ASSERT_EQ(frame.size(), line.size() + 4);
    const auto byte = [&frame](size_t i) { return static_cast<size_t>(uint8_t(frame[i])); };
    EXPECT_EQ(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), line.size());
    EXPECT_LE(line.size(), net::kMaxFrame);
  }
}

TEST(Wire, AnythingElseIsRefused) {
  const char* cases[] = {
      "",
      "PING ",
      " PING",
      "PING  ",
      "ping",
      "PING 1",
      "HELLO 1 1.2.0",
      "HELLO 0 1.2.0 ABC234",
      "HELLO 1 1.2.0/../x ABC234",
      "HELLO 1 1.2.0 ABC234 X",
      "SAVED 3",
      "SAVED",
      "SAVED 01",
      "WELCOME 1 3 1 0 0",
      "WELCOME 1 1 1 0 0 00000000 0 0",
      "WELCOME 1 5 1 0 0 00000000 0 0",
      "WELCOME 1 3 2 0 0 00000000 0 0",
      "WELCOME -1 3 1 0 0 00000000 0 0",
      "WELCOME 18446744073709551616 3 1 0 0 00000000 0 0",
      "WELCOME 1 3 1 0 2 00000000 0 0",
      "WELCOME +1 3 1 0 0 00000000 0 0",
      "WELCOME 1 3 1 0 0 0000000 0 0",
      "WELCOME 1 3 1 0 0 00000002 0 0",
      "WELCOME 1 3 1 0 0 00000000 2 0",
      "WELCOME 1 3 1 0 0 00000000 0 10",
      "WELCOME 1 3 1 0 0 00000000 0 0 1",
      "WELCOME 1 3 1 0 0 00000000 0 0 1 00",
      "BYE",
      "BYE please",
      "INPUT",
      "INPUT 1 menu 0 3",
      "INPUT 1 menu 2 1",
      "INPUT 01 menu 0 1",
      "INPUT 1  menu 0 1",
      "INPUT 1 card 0 use 10",
      "INPUT 0 answer 0 1",
      "DIGEST 1 0000000",
      "DIGEST 1 0000000g",
      "DIGEST 1 ABCDEF12",
      "DIGEST 0 00000000",
      "DIGEST 1 00000000 1",
      "RESUME 1 2 3",
      "RESUME 1 2 3 1000001",
      "RESUME 01 2 3 4",
      "ECHO 1 menu 0 7",
      "QUIT",
      "PING\n",
      "INPUT 1 menu 0 1\t",
      "HELLO 1 1.2.0 ＡＢＣ",
  };
  for (const char* line : cases) {
    std::string why;
    EXPECT_FALSE(net::Parse(line, why).has_value()) << "taken: \"" << line << "\"";
    EXPECT_FALSE(why.empty()) << line;
  }
  std::string why;
  EXPECT_FALSE(net::Parse(std::string(net::kMaxFrame + 1, 'A'), why).has_value());

  // A saved game from the peer is held to what a save file is: one the game
  // could have saved, in one written form, with no computer in it.
  const std::string good = net::Format(WithSave());
  ASSERT_TRUE(net::Parse(good, why).has_value()) << why;
  const size_t hex = good.rfind(' ') + 1;
  std::string upper = good;
  for (size_t i = hex; i < upper.size(); ++i) upper[i] = static_cast<char>(std::toupper(upper[i]));
  SavedGame beyond = DecodeSaveRecord(SavedAtTheStart());
  beyond.players[0].position = 500;  // off the board
  const std::string spoiled[] = {
      good.substr(0, good.size() - 2),
      upper,
      good.substr(0, hex) + SaveRecordHex(EncodeSaveRecord(beyond)),
      good.substr(0, hex) + SaveRecordHex(SavedAtTheStart(Computer)),
  };
  for (const std::string& line : spoiled) {
    EXPECT_FALSE(net::Parse(line, why).has_value()) << "taken: " << line;
  }
}

TEST(Wire, JoinCodesHaveNoLookAlikes) {
  for (int i = 0; i < 200; ++i) {
    const std::string code = net::MakeJoinCode();
    EXPECT_TRUE(net::IsJoinCode(code)) << code;
    for (const char c : std::string("0O1IL")) EXPECT_EQ(code.find(c), std::string::npos) << code;
  }
  EXPECT_FALSE(net::IsJoinCode("ABC23"));
  EXPECT_FALSE(net::IsJoinCode("ABC230"));
  EXPECT_FALSE(net::IsJoinCode("abc234"));
}

// ---- hosting and joining ----

constexpr int kWaitMs = 15000;

struct Joined {
  std::unique_ptr<net::PeerLink> link;
  std::optional<net::Welcome> welcome;
  std::optional<net::Failure> failure;
};

// Joins the host on the loopback and waits for the outcome.
Joined Join(quint16 port, const std::string& code) {
  Joined out;
  net::NetJoin join;
  join.onJoined = [&](std::unique_ptr<net::PeerLink> l, const net::Welcome& w) {
    out.link = std::move(l);
    out.welcome = w;
  };
  join.onFailed = [&](const net::Failure& f) { out.failure = f; };
  join.Start(QStringLiteral("127.0.0.1"), port, code);
  EXPECT_TRUE(QTest::qWaitFor([&] { return out.welcome || out.failure; }, kWaitMs));
  return out;
}

struct HostFixture : ::testing::Test {
  net::Welcome welcome = Welcome(987654321, 2, true, false, 0);
  net::NetHost host{welcome, "ABC234"};
  std::vector<std::unique_ptr<net::PeerLink>> joined;
  std::vector<net::Reason> turnedAway;
  void SetUp() override {
    QString error;
    ASSERT_TRUE(host.Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
    host.onJoined = [this](std::unique_ptr<net::PeerLink> l, const net::Welcome&) {
      joined.push_back(std::move(l));
    };
    host.onTurnedAway = [this](const QString&, net::Reason r) { turnedAway.push_back(r); };
  }
};

TEST_F(HostFixture, TheRightCodeJoinsAndBothSidesHaveTheSameGame) {
  Joined j = Join(host.port(), "ABC234");
  ASSERT_TRUE(j.welcome.has_value());
  EXPECT_EQ(*j.welcome, welcome);
  ASSERT_TRUE(QTest::qWaitFor([&] { return joined.size() == 1; }, kWaitMs));
  // Each end hears the other.
  std::vector<Message> heard;
  joined[0]->onMessage = [&](const Message& m) { heard.push_back(m); };
  j.link->Send(net::Digest{1, 7});
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }, kWaitMs));
  EXPECT_EQ(heard[0], Message(net::Digest{1, 7}));
  // Taken: nobody else gets in.
  Joined late = Join(host.port(), "ABC234");
  EXPECT_FALSE(late.welcome.has_value());
  ASSERT_TRUE(late.failure.has_value());
}

TEST_F(HostFixture, AWrongCodeIsRefusedAndTooManyWaitEvenWithTheRightOne) {
  for (int i = 0; i < net::NetHost::kFreeTries; ++i) {
    Joined j = Join(host.port(), "ZZZ999");
    ASSERT_TRUE(j.failure.has_value());
    EXPECT_EQ(j.failure->kind, net::Failure::Kind::Refused);
    EXPECT_EQ(j.failure->reason, net::Reason::Code);
    EXPECT_EQ(net::Describe(*j.failure), QStringLiteral("参加コードが違います"));
  }
  Joined j = Join(host.port(), "ABC234");
  ASSERT_TRUE(j.failure.has_value());
  EXPECT_EQ(j.failure->reason, net::Reason::TooManyTries);
  EXPECT_TRUE(joined.empty());
  // Once the wait is over, the right code gets in.
  QTest::qWait(1100);
  Joined later = Join(host.port(), "ABC234");
  EXPECT_TRUE(later.welcome.has_value());
}

// A client that writes raw bytes, for what the game's own never sends.
struct RawClient {
  QTcpSocket socket;
  QByteArray heard;
  explicit RawClient(quint16 port) {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { heard += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    EXPECT_TRUE(socket.waitForConnected(kWaitMs));
  }
  void Write(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
  }
  bool WaitClosed() {
    return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; },
                           kWaitMs);
  }
};

TEST_F(HostFixture, AnotherVersionGarbageOrSilenceIsCutOff) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QByteArray answer;  // what the host says before it closes, if anything
  };
  const QByteArray oldHello =
      QByteArray::fromStdString(net::Frame(net::Hello{1, "0.9.0", "ABC234"}));
  const QByteArray otherProtocol = QByteArray::fromStdString(
      net::Frame(net::Hello{net::kProtocolVersion + 1, kVersion, "ABC234"}));
  const Case cases[] = {
      {"an older game", oldHello,
       QByteArray::fromStdString(net::Frame(net::Refuse{net::Reason::Version}))},
      {"another protocol", otherProtocol,
       QByteArray::fromStdString(net::Frame(net::Refuse{net::Reason::Version}))},
      {"a frame of 4 GB", QByteArray("\xff\xff\xff\xff", 4), {}},
      {"an empty frame", QByteArray("\0\0\0\0", 4), {}},
      {"not a message", QByteArray("\0\0\0\x05HELO!", 9), {}},
      {"a move before joining",
       QByteArray::fromStdString(net::Frame(net::Move{Input{Input::Kind::Menu, 1, 0, 1, 0}})),
       QByteArray::fromStdString(net::Frame(net::Refuse{net::Reason::Broken}))},
  };
  for (const Case& c : cases) {
    RawClient client(host.port());
    client.Write(c.bytes);
    EXPECT_TRUE(client.WaitClosed()) << c.name;
    if (!c.answer.isEmpty()) {
      EXPECT_EQ(client.heard, c.answer) << c.name;
    }
  }
  // Saying nothing at all: cut off after the host's patience.
  host.helloTimeoutMs = 300;
  RawClient silent(host.port());
  EXPECT_TRUE(silent.WaitClosed());
  EXPECT_TRUE(joined.empty());
  // The host kept serving through all of it: the right joiner gets in.
  Joined j = Join(host.port(), "ABC234");
  EXPECT_TRUE(j.welcome.has_value());
}

// ---- two windows, one game ----

// Plays one side's person: every decision of its own seat answered with an
// option drawn from a generator of its own (never 終了, a save or settings),
// through the game's one entry, as a click would.
struct Side {
  QTemporaryDir dir;
  Program program;
  unsigned salt;
  QTimer poll;  // a person looks at the window now and then
  int answered = 0;
  int othersBoxesSeen = 0;       // the other person's boxes shown here
  int othersButtonsEnabled = 0;  // ... with a button a person here could press
  // At the next turn menu of its own this person saves instead, in DATA2.
  bool saveAtNextMenu = false;
  std::optional<SavedGame> saved;  // the game as it was saved here

  explicit Side(unsigned seed) : program(PERNA_TEST_DAT_DIR, dir.path() + "/", 1), salt(seed) {
    program.timeScale = 0;
    program.muted = true;
    program.recordsDir = dir.path() + "/records";
    program.onModalShown = [this](QWidget* w) {
      if (w != program.saveScreen()) return;
      SlotScreen* box = program.saveScreen();
      QTest::mouseClick(box->noDataCovers[1], Qt::LeftButton);
      QTest::mouseClick(box->okButton, Qt::LeftButton);
      saved = CaptureSavedGame(program.state());
      QTest::mouseClick(box->backButton, Qt::LeftButton);
    };
    program.onMainScreenCreated = [this] {
      program.main()->host.onWaitStarted = [this](Wait) {
        QTimer::singleShot(0, &program.main()->host, [this] { Answer(); });
      };
    };
    // Also when no wait starts: a window that played its own answers back
    // hands the decision to its person without asking anew.
    QObject::connect(&poll, &QTimer::timeout, [this] { Answer(); });
    poll.start(20);
  }

  // Answers from the event loop, deciding then: a decision passed in the
  // meantime is not answered twice.
  void Answer() {
    if (!program.main() || !program.netPlay()) return;
    program.main()->host.Run([this] { AnswerNow(); });
  }

  void AnswerNow() {
    if (!program.main() || !program.netPlay()) return;
    Game& game = program.main()->game;
    const std::optional<PendingDecision> d = game.Pending();
    if (!d) return;
    view::QtHost& host = program.main()->host;
    if (d->player != program.netPlay()->localSeat()) {
      for (view::ButtonBox* box : {static_cast<view::ButtonBox*>(host.turnMenu()),
                                   static_cast<view::ButtonBox*>(host.battleCommandBox())}) {
        if (!box) continue;
        ++othersBoxesSeen;
        for (auto* b : box->buttons) othersButtonsEnabled += b->isEnabled() ? 1 : 0;
      }
      return;
    }
    // As the window's buttons are: not while earlier answers are played back,
    // nor under the save screen.
    if (!program.netPlay()->PersonMayAnswer() ||
        (program.saveScreen() && program.saveScreen()->isVisible())) {
      return;
    }
    if (saveAtNextMenu && d->kind == Wait::TurnMenu && host.turnMenu() && game.s.turnNumber > 2) {
      // Tried again until the menu takes it (not in its first moments).
      QTest::mouseClick(host.turnMenu()->buttons[2], Qt::LeftButton);  // セーブ
      if (program.saveScreen()) saveAtNextMenu = false;
      return;
    }
    std::vector<Input> options;
    for (const Input& in : d->options) {
      // Never 終了, a save or settings; and no card from the turn menu or
      // the command box, so a choice made from the game's state alone cannot
      // go round in a loop (カード, やめる, カード, ...).
      const bool cardFromBox = (in.kind == Input::Kind::Menu && in.value == 2) ||
                               (in.kind == Input::Kind::Command && in.value == 3);
      if (in.kind != Input::Kind::Quit && in.kind != Input::Kind::Save &&
          in.kind != Input::Kind::Settings && !cardFromBox) {
        options.push_back(in);
      }
    }
    if (options.empty()) return;
    // Drawn from where the game stands, so a window started again and
    // given its answers back chooses as the first one did.
    const GameState& s = game.s;
    const unsigned k = static_cast<unsigned>(s.turnNumber * 31 + s.players[0].hp * 7 +
                                             s.players[1].hp * 3 + s.players[0].position) +
                       salt;
    if (game.Decide(options[k % options.size()])) ++answered;
  }

  std::string Record() const {
    const QStringList files = QDir(program.recordsDir).entryList(QDir::Files);
    if (files.size() != 1) return {};
    QFile f(program.recordsDir + "/" + files[0]);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }
};

// The inputs and digests of a record, without its header (the two sides'
// headers differ only in nothing; compared whole below).
std::string Body(const std::string& record) {
  std::string out;
  size_t at = 0;
  while (at < record.size()) {
    const size_t end = record.find('\n', at);
    const std::string line = record.substr(at, end - at);
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') out += line + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

struct TwoSides {
  Side hostSide{11};
  std::unique_ptr<Side> joinSide = std::make_unique<Side>(22);
  net::Welcome welcome = Welcome(20261214, 2, true, false, 0);
  std::unique_ptr<net::NetHost> host;

  // Both windows start the same game.
  void Start() {
    host = std::make_unique<net::NetHost>(welcome, "ABC234");
    QString error;
    ASSERT_TRUE(host->Listen(QHostAddress::LocalHost, 0, error));
    host->onJoined = [this](std::unique_ptr<net::PeerLink> l, const net::Welcome& w) {
      hostSide.program.StartNetGame(
          std::move(l), w, true,
          NetRejoin{true, QHostAddress::LocalHost, {}, host->port(), "ABC234", w});
    };
    Join(*joinSide);
    ASSERT_TRUE(QTest::qWaitFor([this] { return hostSide.program.main() != nullptr; }, kWaitMs));
  }
  // A window joins the host's game, as `--join` does.
  void Join(Side& side) {
    Joined j = ::perna::Join(host->port(), "ABC234");
    ASSERT_TRUE(j.welcome.has_value());
    side.program.StartNetGame(
        std::move(j.link), *j.welcome, false,
        NetRejoin{false, {}, QStringLiteral("127.0.0.1"), host->port(), "ABC234", *j.welcome});
  }
  void PlayToTheEnd() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return hostSide.program.state().gameOver && joinSide->program.state().gameOver; },
        120000));
    EXPECT_TRUE(hostSide.program.lastNotice().isEmpty())
        << hostSide.program.lastNotice().toStdString();
    EXPECT_TRUE(joinSide->program.lastNotice().isEmpty())
        << joinSide->program.lastNotice().toStdString();
  }
};

TEST(NetGame, TwoWindowsPlayOneGameInStepToItsEnd) {
  TwoSides t;
  t.Start();
  ASSERT_NE(t.hostSide.program.netPlay(), nullptr);
  ASSERT_NE(t.joinSide->program.netPlay(), nullptr);
  EXPECT_EQ(t.hostSide.program.netPlay()->localSeat(), 0);
  EXPECT_EQ(t.joinSide->program.netPlay()->localSeat(), 1);
  t.PlayToTheEnd();
  // Each person answered for their own brother only, and the other's boxes
  // showed with nothing to press.
  EXPECT_GT(t.hostSide.answered, 5);
  EXPECT_GT(t.joinSide->answered, 5);
  EXPECT_GT(t.hostSide.othersBoxesSeen, 0);
  EXPECT_GT(t.joinSide->othersBoxesSeen, 0);
  EXPECT_EQ(t.hostSide.othersButtonsEnabled, 0);
  EXPECT_EQ(t.joinSide->othersButtonsEnabled, 0);
  // The same game: every input and every turn's digest alike, and the same
  // end.
  const std::string a = t.hostSide.Record();
  const std::string b = t.joinSide->Record();
  ASSERT_FALSE(Body(a).empty());
  EXPECT_EQ(Body(a), Body(b));
  EXPECT_NE(Body(a).find(" digest "), std::string::npos);
  const GameState& sa = t.hostSide.program.state();
  const GameState& sb = t.joinSide->program.state();
  EXPECT_EQ(sa.turnNumber, sb.turnNumber);
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(sa.players[p].position, sb.players[p].position);
    EXPECT_EQ(sa.players[p].hp, sb.players[p].hp);
  }
}

// Both records hold the same game: every input and every turn's digest.
void ExpectTheSameGame(const Side& a, const Side& b) {
  const std::string ra = a.Record();
  ASSERT_FALSE(Body(ra).empty());
  EXPECT_EQ(Body(ra), Body(b.Record()));
  EXPECT_NE(Body(ra).find(" digest "), std::string::npos);
}

TEST(NetGame, ALinkThatDropsMidGameIsMadeAgainAndTheGameGoesOnInStep) {
  TwoSides t;
  t.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.program.state().turnNumber >= 6; }, 60000));
  // Notice a dead link within a second, then pull the joiner's cable.
  t.hostSide.program.netPlay()->link()->SetKeepAlive(100, 1000);
  t.joinSide->program.netPlay()->link()->SetKeepAlive(100, 1000);
  QTcpSocket* socket = t.joinSide->program.netPlay()->link()->findChild<QTcpSocket*>();
  ASSERT_NE(socket, nullptr);
  socket->abort();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return t.hostSide.program.netPlay()->reconnecting() &&
               t.joinSide->program.netPlay()->reconnecting();
      },
      kWaitMs));
  ASSERT_NE(t.hostSide.program.netPlay()->droppedBox(), nullptr);
  // The person asked answers meanwhile: that input must reach the other
  // side once the link is back, sent again since it was never heard.
  const int answeredBefore = t.hostSide.answered + t.joinSide->answered;
  t.hostSide.Answer();
  t.joinSide->Answer();
  QTest::qWait(50);
  const bool answeredWhileDown = t.hostSide.answered + t.joinSide->answered > answeredBefore;
  // The joiner calls again by itself; the boxes go once the link is back.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !t.hostSide.program.netPlay()->reconnecting() &&
               !t.joinSide->program.netPlay()->reconnecting();
      },
      kWaitMs));
  EXPECT_EQ(t.hostSide.program.netPlay()->droppedBox(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return t.hostSide.program.state().gameOver && t.joinSide->program.state().gameOver; },
      120000));
  EXPECT_TRUE(t.hostSide.program.lastNotice().isEmpty())
      << t.hostSide.program.lastNotice().toStdString();
  EXPECT_TRUE(t.joinSide->program.lastNotice().isEmpty())
      << t.joinSide->program.lastNotice().toStdString();
  ExpectTheSameGame(t.hostSide, *t.joinSide);
  if (answeredWhileDown) {
    EXPECT_GT(t.hostSide.program.netPlay()->resent() + t.joinSide->program.netPlay()->resent(), 0);
  }
}

TEST(NetGame, AJoinerStartedAgainCatchesUpAndFinishesTheSameGame) {
  // The game as it goes uninterrupted.
  TwoSides whole;
  whole.Start();
  whole.PlayToTheEnd();
  const std::string uninterrupted = Body(whole.hostSide.Record());
  ASSERT_FALSE(uninterrupted.empty());

  TwoSides t;
  t.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.program.state().turnNumber >= 8; }, 60000));
  // The joiner's window dies without a word: its connection simply breaks.
  t.hostSide.program.netPlay()->link()->SetKeepAlive(100, 1000);
  t.joinSide->program.netPlay()->link()->findChild<QTcpSocket*>()->abort();
  t.joinSide.reset();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return t.hostSide.program.netPlay()->reconnecting(); }, kWaitMs));
  // Started again with the same address and code, it is given the game so
  // far, its own answers included, plays it through at once and goes on.
  t.joinSide = std::make_unique<Side>(22);
  bool caughtUp = false;
  bool wasCatchingUp = false;
  t.Join(*t.joinSide);
  NetPlay* n = t.joinSide->program.netPlay();
  ASSERT_NE(n, nullptr);
  // Heard as it happens: catching up may start and end between two looks.
  n->onCatchingUp = [&, program = n->onCatchingUp](bool on) {
    if (program) program(on);
    wasCatchingUp = wasCatchingUp || on;
    caughtUp = wasCatchingUp && !on;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return caughtUp; }, 60000))
      << "caught up " << wasCatchingUp << "/" << n->catchingUp() << ", turns "
      << t.hostSide.program.state().turnNumber << "/" << t.joinSide->program.state().turnNumber
      << ", host " << t.hostSide.program.netPlay()->reconnecting() << " "
      << t.hostSide.program.lastNotice().toStdString() << ", joiner "
      << t.joinSide->program.lastNotice().toStdString();
  EXPECT_FALSE(t.hostSide.program.netPlay()->reconnecting());
  t.PlayToTheEnd();
  EXPECT_EQ(Body(t.hostSide.Record()), uninterrupted);
  EXPECT_EQ(Body(t.joinSide->Record()), uninterrupted);
}

TEST(NetGame, ASaveIsMadeOnBothSidesInTheSlotTheSaverChose) {
  TwoSides t;
  t.hostSide.saveAtNextMenu = true;
  t.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.saved.has_value(); }, 60000));
  ASSERT_TRUE(t.hostSide.program.store().Exists(1));
  // The other side saves the same game in its DATA2 as the save input is
  // played there, and says so.
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.joinSide->program.store().Exists(1); }, kWaitMs))
      << t.joinSide->program.lastNotice().toStdString();
  const SaveStore::Read there = t.joinSide->program.store().Load(1);
  ASSERT_TRUE(there.game.has_value()) << there.error.toStdString();
  EXPECT_EQ(EncodeSaveRecord(*there.game), EncodeSaveRecord(*t.hostSide.saved));
  EXPECT_FALSE(t.joinSide->program.store().Exists(0));
  EXPECT_FALSE(t.joinSide->program.store().Exists(2));
  // And the game goes on in step to its end.
  t.PlayToTheEnd();
  ExpectTheSameGame(t.hostSide, *t.joinSide);
}

TEST(NetGame, AWindowPlaysAHeadlessPeerToTheEnd) {
  Side side{33};
  const net::Welcome welcome = Welcome(424242, 2, true, false, 0);
  net::NetHost host(welcome, "ABC234");
  QString error;
  ASSERT_TRUE(host.Listen(QHostAddress::LocalHost, 0, error));
  host.onJoined = [&](std::unique_ptr<net::PeerLink> l, const net::Welcome& w) {
    side.program.StartNetGame(
        std::move(l), w, true,
        NetRejoin{true, QHostAddress::LocalHost, {}, host.port(), "ABC234", w});
  };
  // perna-sim plays player 1 the computer's way, as a person over the link.
  QTemporaryDir dir;
  const QString record = dir.path() + "/sim.rec";
  QProcess sim;
  // In Japanese, whatever the desktop's language, as the window here.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANGUAGE", "ja");
  sim.setProcessEnvironment(env);
  sim.start(PERNA_SIM, {"--join", QStringLiteral("127.0.0.1:%1").arg(host.port()), "--code",
                        "ABC234", "--games", "1", "--record", record});
  ASSERT_TRUE(sim.waitForStarted(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return side.program.main() && side.program.state().gameOver; },
                              120000));
  // The window's event loop runs meanwhile: it still has its last digest to send.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.state() == QProcess::NotRunning; }, 60000))
      << sim.readAllStandardError().toStdString();
  EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
  EXPECT_TRUE(side.program.lastNotice().isEmpty()) << side.program.lastNotice().toStdString();
  EXPECT_GT(side.answered, 5);
  QFile f(record);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string theirs = f.readAll().toStdString();
  ASSERT_FALSE(Body(theirs).empty());
  EXPECT_EQ(Body(side.Record()), Body(theirs));
  // Its report is of the one game, played to its end.
  const QByteArray report = sim.readAllStandardOutput();
  EXPECT_TRUE(report.contains("\"unfinished\": 0")) << report.toStdString();
}

TEST(NetGame, GivingUpOnADroppedLinkKeepsTheRecordAndLeadsToTheTitle) {
  TwoSides t;
  t.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.program.state().turnNumber >= 3; }, 60000));
  const int turn = t.hostSide.program.state().turnNumber;
  // The joiner's window goes away for good.
  t.joinSide->program.netPlay()->link()->findChild<QTcpSocket*>()->abort();
  t.joinSide->program.netPlay()->retryMs = 1000000;
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.program.netPlay()->droppedBox() != nullptr; },
                              kWaitMs));
  QMessageBox* box = t.hostSide.program.netPlay()->droppedBox();
  QTest::keyClick(box, Qt::Key_Escape);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return t.hostSide.program.netStoppedBox() != nullptr; }, kWaitMs));
  EXPECT_EQ(t.hostSide.program.lastNotice(), QStringLiteral("接続が切れました"));
  EXPECT_NE(t.hostSide.Record().find(" digest "), std::string::npos);
  EXPECT_GE(t.hostSide.program.state().turnNumber, turn);
  t.hostSide.program.netStoppedBox()->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.program.main() == nullptr; }, kWaitMs));
  // The record of the game given up is kept.
  const std::string given = t.hostSide.Record();
  ASSERT_FALSE(given.empty());

  // Hosted again from that record (--host --replay), a window that has
  // nothing of the game joins: both play it to where it stopped, and on to
  // its end.
  std::string error;
  const std::optional<GameRecord> record = ParseRecord(given, error);
  ASSERT_TRUE(record.has_value()) << error;
  QDir(t.hostSide.program.recordsDir).removeRecursively();
  t.hostSide.program.StartHosting(QHostAddress::LocalHost, 0, &*record);
  ASSERT_NE(t.hostSide.program.hostingPort(), 0) << "not hosting";
  EXPECT_EQ(t.hostSide.program.setup(), nullptr) << "a game hosted again has no set-up";
  Side again{44};
  Joined j = Join(t.hostSide.program.hostingPort(), t.hostSide.program.hostingCode().toStdString());
  ASSERT_TRUE(j.welcome.has_value());
  again.program.StartNetGame(std::move(j.link), *j.welcome, false,
                             NetRejoin{false,
                                       {},
                                       QStringLiteral("127.0.0.1"),
                                       t.hostSide.program.hostingPort(),
                                       "",
                                       *j.welcome});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return t.hostSide.program.state().gameOver && again.program.state().gameOver; },
      120000))
      << t.hostSide.program.lastNotice().toStdString() << again.program.lastNotice().toStdString();
  EXPECT_EQ(t.hostSide.program.netStoppedBox(), nullptr)
      << t.hostSide.program.lastNotice().toStdString();
  EXPECT_TRUE(again.program.lastNotice().isEmpty()) << again.program.lastNotice().toStdString();
  ExpectTheSameGame(t.hostSide, again);
  const std::string past = Body(given);
  EXPECT_EQ(Body(again.Record()).compare(0, past.size(), past), 0) << "the game given up first";
  EXPECT_GT(Body(again.Record()).size(), past.size()) << "and then more";
  EXPECT_GT(again.answered, 0);
}

// A saved game, hosted from the network screen (セーブしたゲームをホスト and
// a slot), is played on by two people from where it was saved.
TEST(NetGame, ASavedGameIsHostedFromTheNetScreenAndPlayedOn) {
  SavedGame saved;
  {
    TwoSides t;
    t.hostSide.saveAtNextMenu = true;
    t.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return t.hostSide.saved.has_value(); }, 60000));
    saved = *t.hostSide.saved;
  }
  Side a{5};
  Side b{6};
  QString error;
  ASSERT_TRUE(a.program.store().Save(2, saved, &error)) << error.toStdString();
  a.program.Start();
  QTest::mouseClick(a.program.title().newButton, Qt::LeftButton);
  QTest::mouseClick(a.program.title().netButton, Qt::LeftButton);
  ASSERT_NE(a.program.netScreen(), nullptr);
  ASSERT_TRUE(a.program.netScreen()->hostSavedButton->isEnabled());
  QTest::mouseClick(a.program.netScreen()->hostSavedButton, Qt::LeftButton);
  SlotScreen* slotScreen = a.program.loadScreen();
  ASSERT_NE(slotScreen, nullptr);
  QTest::mouseClick(slotScreen->slotFrames[2], Qt::LeftButton, {}, QPoint(150, 8));
  QTest::mouseClick(slotScreen->okButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.program.hostingPort() != 0; }, kWaitMs));
  ASSERT_NE(a.program.netScreen(), nullptr);
  EXPECT_EQ(a.program.netScreen()->page(), NetScreen::Page::Hosting);
  // Both begin where the game was saved.
  std::vector<GameState> begun;
  for (Side* side : {&a, &b}) {
    side->program.onGameSetUp = [&begun](Game& g) { begun.push_back(g.s); };
  }
  Joined j = Join(a.program.hostingPort(), a.program.hostingCode().toStdString());
  ASSERT_TRUE(j.welcome.has_value());
  ASSERT_TRUE(j.welcome->saved.has_value()) << "the WELCOME carries the saved game";
  b.program.StartNetGame(
      std::move(j.link), *j.welcome, false,
      NetRejoin{false, {}, QStringLiteral("127.0.0.1"), a.program.hostingPort(), "", *j.welcome});
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.program.netPlay() && b.program.netPlay(); }, kWaitMs));
  ASSERT_EQ(begun.size(), 2u);
  for (const GameState& s : begun) {
    EXPECT_EQ(s.turnNumber, saved.turnNumber);
    EXPECT_EQ(s.board, saved.board);
    EXPECT_EQ(s.players[0].controller, Person);
    EXPECT_EQ(s.players[1].controller, Person);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return a.program.state().gameOver && b.program.state().gameOver; }, 120000))
      << a.program.lastNotice().toStdString() << b.program.lastNotice().toStdString();
  EXPECT_TRUE(a.program.lastNotice().isEmpty()) << a.program.lastNotice().toStdString();
  EXPECT_TRUE(b.program.lastNotice().isEmpty()) << b.program.lastNotice().toStdString();
  ExpectTheSameGame(a, b);
  // The record begins from the saved game.
  EXPECT_NE(a.Record().find("resume guide="), std::string::npos) << a.Record();
}

// The host's window against a peer this test speaks for, message by message.
struct AgainstAPeer : ::testing::Test {
  Side side{5};
  std::unique_ptr<net::NetHost> host;
  std::unique_ptr<net::PeerLink> peer;
  std::vector<Message> heard;
  std::optional<net::Reason> peerBye;

  void SetUp() override {
    // This side's person does nothing: the test decides when the game moves.
    side.program.onMainScreenCreated = [] {};
    host = std::make_unique<net::NetHost>(Welcome(77, 2, true, false, 1), "ABC234");
    QString error;
    ASSERT_TRUE(host->Listen(QHostAddress::LocalHost, 0, error));
    host->onJoined = [this](std::unique_ptr<net::PeerLink> l, const net::Welcome& w) {
      side.program.StartNetGame(std::move(l), w, true, NetRejoin{});
    };
    Joined j = Join(host->port(), "ABC234");
    ASSERT_TRUE(j.welcome.has_value());
    peer = std::move(j.link);
    peer->onMessage = [this](const Message& m) { heard.push_back(m); };
    // As every side does first on a link: it has heard nothing yet.
    peer->Send(net::Resume{});
    peer->onEnded = [this](net::LinkEnd how, net::Reason r, const QString&) {
      if (how == net::LinkEnd::ByPeer) peerBye = r;
    };
    // The host plays seat 1; the peer (seat 0) opens the game at its menu.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
          return side.program.main() && side.program.main()->game.OpenDecision() == Wait::TurnMenu;
        },
        kWaitMs));
  }
  Game& game() { return side.program.main()->game; }
};

// A peer's move that is not one of its own player's options, made from the
// first option the game offers it.
struct BadMove {
  const char* name;
  void (*spoil)(Input&);
};

struct AMoveNotAllowed : AgainstAPeer, ::testing::WithParamInterface<BadMove> {};

TEST_P(AMoveNotAllowed, EndsTheGameWithNothingActedOn) {
  const std::optional<PendingDecision> d = game().Pending();
  ASSERT_TRUE(d.has_value());
  ASSERT_EQ(d->player, 0);
  Input in = d->options[0];
  GetParam().spoil(in);
  const GameState before = side.program.state();
  const uint64_t draws = side.program.main()->game.rng.draws();
  peer->Send(net::Move{in});
  ASSERT_TRUE(QTest::qWaitFor([this] { return side.program.netStoppedBox() != nullptr; }, kWaitMs));
  EXPECT_EQ(side.program.lastNotice(),
            QStringLiteral("相手から、このゲームではできない操作が届きました"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return peerBye.has_value(); }, kWaitMs));
  EXPECT_EQ(*peerBye, net::Reason::Broken);
  const GameState& after = side.program.state();
  EXPECT_EQ(after.turnNumber, before.turnNumber);
  EXPECT_EQ(after.currentPlayer, before.currentPlayer);
  EXPECT_EQ(after.players[0].position, before.players[0].position);
  EXPECT_EQ(side.program.main()->game.rng.draws(), draws);
  EXPECT_EQ(game().OpenDecision(), Wait::TurnMenu);
}

INSTANTIATE_TEST_SUITE_P(
    Peer, AMoveNotAllowed,
    ::testing::Values(BadMove{"ForTheOtherBrother", [](Input& in) { in.player = 1; }},
                      BadMove{"ACommandAtTheTurnMenu",
                              [](Input& in) { in.kind = Input::Kind::Command; }},
                      BadMove{"ForAnotherTurn", [](Input& in) { in.turn += 1; }},
                      BadMove{"AQuitAsAMove",
                              [](Input& in) {
                                in.kind = Input::Kind::Quit;
                                in.value = 0;
                              }}),
    [](const ::testing::TestParamInfo<BadMove>& i) { return std::string(i.param.name); });

TEST_F(AgainstAPeer, AGoodMoveIsPlayedAndTheDigestsAgree) {
  const std::optional<PendingDecision> d = game().Pending();
  ASSERT_TRUE(d.has_value());
  peer->Send(net::Move{d->options[0]});  // the dice
  // The host's window plays the peer's turn and says where the game stands.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        for (const Message& m : heard) {
          if (std::holds_alternative<net::Digest>(m)) return true;
        }
        return false;
      },
      kWaitMs));
  EXPECT_EQ(side.program.netStoppedBox(), nullptr);
  EXPECT_GE(side.program.state().turnNumber, 1);
}

TEST_F(AgainstAPeer, ADigestThatDiffersStopsBothSidesOutOfStep) {
  const std::optional<PendingDecision> d = game().Pending();
  ASSERT_TRUE(d.has_value());
  // The digest as the peer's turn ends, when the turn number has moved on.
  const int turn = side.program.state().turnNumber + 1;
  peer->Send(net::Digest{turn, 0x12345678U});
  peer->Send(net::Move{d->options[0]});
  ASSERT_TRUE(QTest::qWaitFor([this] { return side.program.netStoppedBox() != nullptr; }, kWaitMs));
  EXPECT_EQ(side.program.lastNotice(), QStringLiteral("同期がずれました"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return peerBye.has_value(); }, kWaitMs));
  EXPECT_EQ(*peerBye, net::Reason::OutOfStep);
  // The record keeps the game up to there, the peer's move included.
  EXPECT_NE(side.Record().find(FormatInput(d->options[0])), std::string::npos);
}

TEST_F(AgainstAPeer, ThePeerQuittingOrFallingSilentIsSaidAndLeadsToTheTitle) {
  peer->Close(net::Reason::Quit);
  ASSERT_TRUE(QTest::qWaitFor([this] { return side.program.netStoppedBox() != nullptr; }, kWaitMs));
  EXPECT_EQ(side.program.lastNotice(), QStringLiteral("相手が終了しました"));
  side.program.netStoppedBox()->accept();
  ASSERT_TRUE(QTest::qWaitFor([this] { return side.program.main() == nullptr; }, kWaitMs));
  EXPECT_TRUE(side.program.title().isVisible());
}

TEST_F(AgainstAPeer, APeerThatSaysNothingIsNoticedAndWaitedFor) {
  // Shortened from the game's ten seconds; the peer's link no longer pings.
  side.program.netPlay()->link()->SetKeepAlive(100, 400);
  peer->SetKeepAlive(1000000, 1000000);
  ASSERT_TRUE(QTest::qWaitFor([this] { return side.program.netPlay()->reconnecting(); }, kWaitMs));
  ASSERT_NE(side.program.netPlay()->droppedBox(), nullptr);
  EXPECT_EQ(side.program.netPlay()->droppedBox()->text(),
            QStringLiteral("接続が切れました。再接続を待っています…"));
  EXPECT_EQ(side.program.netStoppedBox(), nullptr);
}

// ---- the screens ----

TEST(NetScreen, AddressesAreReadAsPeopleTypeThem) {
  struct Case {
    const char* typed;
    bool anyPort;
    const char* host;  // null: refused
    quint16 port;
  };
  const Case cases[] = {
      {"192.168.0.2", false, "192.168.0.2", kDefaultNetPort},
      {" 192.168.0.2:5000 ", false, "192.168.0.2", 5000},
      {"pc.local:1", false, "pc.local", 1},
      {"[::1]:4000", false, "::1", 4000},
      {"[fe80::1%eth0]:4000", false, "fe80::1%eth0", 4000},
      {"::1", false, "::1", kDefaultNetPort},
      {"[::1]", false, "::1", kDefaultNetPort},
      {"127.0.0.1:0", true, "127.0.0.1", 0},
      {"127.0.0.1:0", false, nullptr, 0},
      {"127.0.0.1:65536", false, nullptr, 0},
      {"127.0.0.1:+5", false, nullptr, 0},
      {"127.0.0.1:", false, nullptr, 0},
      {":5000", false, nullptr, 0},
      {"", false, nullptr, 0},
      {"host name:5", false, nullptr, 0},
      {"a;rm -rf /:5", false, nullptr, 0},
      {"[::1", false, nullptr, 0},
      {"[1.2.3.4]:5", false, nullptr, 0},
      {"1:2:zz", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::optional<NetAddress> a = ParseNetAddress(QString::fromUtf8(c.typed), c.anyPort);
    if (!c.host) {
      EXPECT_FALSE(a.has_value()) << c.typed;
      continue;
    }
    ASSERT_TRUE(a.has_value()) << c.typed;
    EXPECT_EQ(a->host, QString::fromUtf8(c.host)) << c.typed;
    EXPECT_EQ(a->port, c.port) << c.typed;
    // Written back as the screens show it, it reads the same.
    const std::string shown = net::FormatHostPort(c.host, c.port);
    const std::optional<NetAddress> again =
        ParseNetAddress(QString::fromStdString(shown), c.anyPort);
    ASSERT_TRUE(again.has_value()) << shown;
    EXPECT_EQ(again->host, a->host) << shown;
    EXPECT_EQ(again->port, a->port) << shown;
  }
}

// Two people find each other the way the screens lead them: NET on the
// title, ホスト with the set-up, 参加 with the address and the code typed.
TEST(NetScreen, HostingAndJoiningByTheScreensStartsTheSameGame) {
  Side a{1};
  Side b{2};
  // The host's run has spoken guide lines in an earlier game: the joiner's
  // game inherits the same, or the two would differ from the first turn.
  a.program.state().tutorialShown = {1, 1, 0, 0, 1, 0, 0, 0};
  a.program.state().battleTutorialShown = 1;
  std::vector<CarriedOver> begun;
  for (Side* side : {&a, &b}) {
    side->program.onGameSetUp = [&begun](Game& g) { begun.push_back(CaptureCarriedOver(g.s)); };
  }
  a.program.StartHosting(QHostAddress::LocalHost, 0);
  ASSERT_NE(a.program.setup(), nullptr);
  QTest::mouseClick(a.program.setup()->okButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.program.hostingPort() != 0; }, kWaitMs));
  NetScreen* hosting = a.program.netScreen();
  ASSERT_NE(hosting, nullptr);
  EXPECT_EQ(hosting->page(), NetScreen::Page::Hosting);
  EXPECT_TRUE(hosting->codeLabel->text().contains(a.program.hostingCode()));
  EXPECT_TRUE(hosting->addressesLabel->text().contains(QString::number(a.program.hostingPort())));

  b.program.Start();
  QTest::mouseClick(b.program.title().newButton, Qt::LeftButton);
  QTest::mouseClick(b.program.title().netButton, Qt::LeftButton);
  NetScreen* join = b.program.netScreen();
  ASSERT_NE(join, nullptr);
  EXPECT_FALSE(join->hostSavedButton->isEnabled()) << "no saved game to host";
  QTest::mouseClick(join->joinButton, Qt::LeftButton);
  EXPECT_EQ(join->page(), NetScreen::Page::Joining);
  // A wrong code first: said, and the screen stays to try again.
  join->addressEdit->setText(QStringLiteral("127.0.0.1:%1").arg(a.program.hostingPort()));
  QTest::keyClicks(join->codeEdit, QStringLiteral("zzz999"));
  EXPECT_EQ(join->codeEdit->text(), QStringLiteral("ZZZ999"));
  QTest::mouseClick(join->connectButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return join->statusLabel->text() == QStringLiteral("参加コードが違います"); },
      kWaitMs));
  EXPECT_TRUE(join->connectButton->isEnabled());
  join->codeEdit->setText(a.program.hostingCode());
  QTest::mouseClick(join->connectButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return a.program.netPlay() && b.program.netPlay(); }, kWaitMs));
  EXPECT_EQ(a.program.netPlay()->localSeat(), 0);
  EXPECT_EQ(b.program.netPlay()->localSeat(), 1);
  EXPECT_EQ(a.program.gameSeed(), b.program.gameSeed());
  EXPECT_EQ(a.program.netScreen(), nullptr);
  EXPECT_EQ(b.program.netScreen(), nullptr);
  // The same board on both sides.
  const GameState& sa = a.program.state();
  const GameState& sb = b.program.state();
  EXPECT_EQ(sa.mapScale, sb.mapScale);
  EXPECT_EQ(sa.board, sb.board);
  ASSERT_EQ(begun.size(), 2u);
  EXPECT_EQ(begun[0], begun[1]);
  EXPECT_EQ(begun[1].battleTutorialShown, 1);
}

TEST(NetScreen, AGameTheComputerPlayedInIsNotHostedAgain) {
  Side a{7};
  GameRecord record;
  record.seed = 5;
  record.setup = RecordSetup{};  // player 1 the computer
  a.program.StartHosting(QHostAddress::LocalHost, 0, &record);
  ASSERT_NE(a.program.netScreen(), nullptr);
  EXPECT_EQ(a.program.hostingPort(), 0);
  EXPECT_EQ(a.program.netScreen()->page(), NetScreen::Page::Choose);
  EXPECT_EQ(a.program.netScreen()->statusLabel->text(),
            QStringLiteral("コンピュータが遊んだゲームは、ネットでは続けられません"));
}

TEST(NetScreen, JoiningSaysWhatIsWrongBeforeTryingAndWhenNobodyAnswers) {
  Side b{3};
  b.program.Start();
  b.program.StartJoining(QStringLiteral("not an address"), QStringLiteral("ABC234"));
  NetScreen* join = b.program.netScreen();
  ASSERT_NE(join, nullptr);
  EXPECT_TRUE(join->statusLabel->text().startsWith(QStringLiteral("アドレスが読めません")));
  join->addressEdit->setText(QStringLiteral("127.0.0.1:1"));
  join->codeEdit->setText(QStringLiteral("ABC2"));
  QTest::mouseClick(join->connectButton, Qt::LeftButton);
  EXPECT_EQ(join->statusLabel->text(), QStringLiteral("参加コードは6文字です"));
  // Port 1 of the loopback: nobody listens there.
  join->codeEdit->setText(QStringLiteral("ABC234"));
  QTest::mouseClick(join->connectButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return join->connectButton->isEnabled(); }, kWaitMs));
  EXPECT_TRUE(join->statusLabel->text().startsWith(QStringLiteral("相手につながりませんでした")))
      << join->statusLabel->text().toStdString();
  // キャンセル, then BACK: the title again.
  QTest::mouseClick(join->backButton, Qt::LeftButton);
  EXPECT_EQ(join->page(), NetScreen::Page::Choose);
  QTest::mouseClick(join->backButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return b.program.title().isVisible(); }, kWaitMs));
}

}  // namespace
}  // namespace perna
