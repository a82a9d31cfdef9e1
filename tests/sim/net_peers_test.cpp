// SPDX-License-Identifier: GPL-3.0-or-later
// Two perna-sim processes play over the loopback (127.0.0.1 only): the same
// games on both sides, records that replay, a joiner killed and started
// again, and a host that turns away what is wrong and still takes the
// right joiner.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/peer_book.h"
#include "net/socket_link.h"
#include "net/wire.h"
#include "perna_version.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace net = perna::net;
using Clock = std::chrono::steady_clock;

constexpr const char* kCode = "K7MQ3X";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A perna-sim run in the background, its output in files.
struct Sim {
  pid_t pid = -1;
  fs::path out, err;
  int status = -1;

  Sim(const fs::path& dir, const std::string& name, std::vector<std::string> args)
      : out(dir / (name + ".out")), err(dir / (name + ".err")) {
    std::vector<char*> argv;
    std::string program = PERNA_SIM;
    argv.push_back(program.data());
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid, PERNA_SIM, &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
  }
  ~Sim() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Waits for the run to end, at most `seconds`; its exit status, or -1.
  int Wait(int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (pid > 0 && Clock::now() < until) {
      int raw = 0;
      if (waitpid(pid, &raw, WNOHANG) == pid) {
        pid = -1;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
  }
  std::string Out() const { return Slurp(out); }
  std::string Err() const { return Slurp(err); }
};

// The port a hosting run says it listens on, once it says it.
int PortOf(const Sim& host) {
  const std::regex said("hosting on port ([0-9]+)");
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < until) {
    std::smatch m;
    const std::string err = host.Err();
    if (std::regex_search(err, m, said)) return std::stoi(m[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// The report without what may differ between the two sides: the time it
// took, and the seed (the joiner names the first game's).
std::string Comparable(std::string report) {
  report = std::regex_replace(report, std::regex(R"("elapsed_ms": [0-9]+)"), "");
  return std::regex_replace(report, std::regex(R"("seed": [0-9]+)"), "");
}

// A record's inputs and digests, without its header.
std::string Body(const std::string& record) {
  std::istringstream in(record);
  std::string line, out;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') out += line + "\n";
  }
  return out;
}

// A parameterised test's name ("Name/2") is made one folder, so that
// TearDown removes all of it.
std::string FolderName(std::string testName) {
  std::replace(testName.begin(), testName.end(), '/', '_');
  return testName;
}

struct NetPeers : testing::Test {
  fs::path dir = fs::temp_directory_path() /
                 ("perna_net_peers_" + std::to_string(getpid()) + "_" +
                  FolderName(testing::UnitTest::GetInstance()->current_test_info()->name()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::unique_ptr<Sim> Host(std::vector<std::string> args) {
    args.insert(args.begin(), {"--host", "127.0.0.1:0", "--code", kCode});
    return std::make_unique<Sim>(dir, "host", std::move(args));
  }
  std::unique_ptr<Sim> Join(int port, std::vector<std::string> args,
                            const std::string& name = "join") {
    args.insert(args.begin(), {"--join", "127.0.0.1:" + std::to_string(port), "--code", kCode});
    return std::make_unique<Sim>(dir, name, std::move(args));
  }
};

class OnEveryMap : public NetPeers, public testing::WithParamInterface<const char*> {};

TEST_P(OnEveryMap, TwoPeersPlayAHundredGamesAlikeAndTheirRecordsReplay) {
  const std::string map = GetParam();
  {
    auto host = Host({"--games", "100", "--seed", "5", "--map", map, "--player0", "random"});
    const int port = PortOf(*host);
    ASSERT_GT(port, 0) << host->Err();
    auto join = Join(port, {"--games", "100"});
    ASSERT_EQ(join->Wait(600), 0) << join->Err();
    ASSERT_EQ(host->Wait(60), 0) << host->Err();
    const std::string a = host->Out(), b = join->Out();
    ASSERT_NE(a.find("\"games\": 100"), std::string::npos) << a;
    EXPECT_NE(a.find("\"map\": \"" + map + "\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"unfinished\": 0"), std::string::npos) << a;
    EXPECT_EQ(Comparable(a), Comparable(b));
  }
  // One game with both records: the same inputs and digests, and each
  // replays by itself to that game.
  auto host = Host({"--games", "1", "--seed", "9", "--map", map, "--player0", "random", "--record",
                    (dir / "host.rec").string()});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0) << host->Err();
  auto join = Join(port, {"--games", "1", "--record", (dir / "join.rec").string()});
  ASSERT_EQ(join->Wait(120), 0) << join->Err();
  ASSERT_EQ(host->Wait(60), 0) << host->Err();
  const std::string ra = Slurp(dir / "host.rec"), rb = Slurp(dir / "join.rec");
  ASSERT_FALSE(Body(ra).empty());
  EXPECT_EQ(ra, rb);
  for (const char* rec : {"host.rec", "join.rec"}) {
    Sim replay(dir, "replay", {"--replay", (dir / rec).string()});
    ASSERT_EQ(replay.Wait(60), 0) << replay.Err();
    EXPECT_EQ(Comparable(replay.Out()), Comparable(host->Out())) << rec;
  }
}

INSTANTIATE_TEST_SUITE_P(Maps, OnEveryMap, testing::Values("short", "normal", "long"));

// つよい on both sides weighs its person's options on copies of the turn,
// which each side keeps from its first turn on: both play the same game.
TEST_F(NetPeers, TwoStrongPeersPlayTheSameGame) {
  auto host = Host({"--games", "1", "--seed", "3", "--map", "short", "--player0", "strong"});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0) << host->Err();
  auto join = Join(port, {"--games", "1", "--player1", "strong"});
  ASSERT_EQ(join->Wait(300), 0) << join->Err();
  ASSERT_EQ(host->Wait(60), 0) << host->Err();
  EXPECT_NE(host->Out().find("\"unfinished\": 0"), std::string::npos) << host->Out();
  EXPECT_EQ(Comparable(host->Out()), Comparable(join->Out()));
}

TEST_F(NetPeers, AJoinerKilledMidGameAndStartedAgainFinishesTheSameGame) {
  // Uninterrupted: the game the pair plays.
  std::string whole;
  {
    auto host = Host({"--seed", "3", "--games", "1", "--map", "short"});
    auto join = Join(PortOf(*host), {"--games", "1", "--player1", "strong", "--record",
                                     (dir / "whole.rec").string()});
    ASSERT_EQ(join->Wait(300), 0) << join->Err();
    ASSERT_EQ(host->Wait(60), 0) << host->Err();
    whole = Body(Slurp(dir / "whole.rec"));
  }
  auto host = Host(
      {"--seed", "3", "--games", "1", "--map", "short", "--record", (dir / "host.rec").string()});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0);
  {
    // つよい thinks long enough to be caught mid-game.
    auto first = Join(
        port, {"--games", "1", "--player1", "strong", "--record", (dir / "first.rec").string()},
        "first");
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && Body(Slurp(dir / "first.rec")).size() < 200) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(first->Wait(0), -1) << "the game ended before it could be stopped";
  }  // killed
  auto again =
      Join(port, {"--games", "1", "--player1", "strong", "--record", (dir / "again.rec").string()},
           "again");
  ASSERT_EQ(again->Wait(300), 0) << again->Err() << host->Err();
  ASSERT_EQ(host->Wait(60), 0) << host->Err();
  EXPECT_EQ(Body(Slurp(dir / "again.rec")), whole);
  EXPECT_EQ(Body(Slurp(dir / "host.rec")), whole);
}

// A client on the loopback that says what it likes.
struct RawClient {
  int fd = -1;
  explicit RawClient(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~RawClient() {
    if (fd >= 0) close(fd);
  }
  void Send(const std::string& bytes) const {
    if (fd >= 0) (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  // What the host answers before it closes (at most a few seconds).
  std::string Answer() const {
    std::string got;
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buf[512];
    for (ssize_t n; fd >= 0 && (n = recv(fd, buf, sizeof buf, 0)) > 0;) got.append(buf, size_t(n));
    return got;
  }
};

TEST_F(NetPeers, TheHostTurnsAwayWhatIsWrongAndStillTakesTheRightJoiner) {
  auto host = Host({"--games", "1", "--map", "short"});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0) << host->Err();
  struct Case {
    const char* what;
    std::string bytes;
    const char* answer;  // in the host's reply before it closes
  };
  const std::string bigFrame = std::string("\x00\x00\x10\x00", 4) + std::string(4096, 'A');
  const Case cases[] = {
      {"random bytes", "\x13\x37garbage\xff\xfe\x01", "BYE broken"},
      {"an oversized frame", bigFrame, "BYE broken"},
      {"a line that is no message", std::string("\x00\x00\x00\x05HELLO", 9), "BYE broken"},
      {"another message first", net::Frame(net::Resume{}), "BYE broken"},
      {"a wrong code", net::Frame(net::Hello{net::kProtocolVersion, perna::kVersion, "ZZZZZZ"}),
       "BYE code"},
      {"another version", net::Frame(net::Hello{net::kProtocolVersion, "0.0.1", kCode}),
       "BYE version"},
  };
  for (const Case& c : cases) {
    RawClient client(port);
    ASSERT_GE(client.fd, 0) << c.what;
    client.Send(c.bytes);
    const std::string answer = client.Answer();
    EXPECT_NE(answer.find(c.answer), std::string::npos) << c.what << ": " << answer;
  }
  auto join = Join(port, {"--games", "1"});
  EXPECT_EQ(join->Wait(120), 0) << join->Err();
  EXPECT_EQ(host->Wait(60), 0) << host->Err();
  EXPECT_NE(host->Out().find("\"games\": 1"), std::string::npos);
}

TEST_F(NetPeers, AJoinerThatSendsTheHostsDecisionIsStopped) {
  auto host = Host({"--games", "1", "--map", "short"});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0) << host->Err();
  RawClient client(port);
  client.Send(net::Frame(net::Hello{net::kProtocolVersion, perna::kVersion, kCode}));
  client.Send(net::Frame(net::Resume{}));
  // Player 0 is the host's: the dice at the first turn menu, from the joiner.
  client.Send(net::Frame(net::Move{perna::Input{perna::Input::Kind::Menu, 1, 0, 1, 0}}));
  const std::string answer = client.Answer();
  EXPECT_NE(answer.find("WELCOME"), std::string::npos) << answer;
  EXPECT_NE(answer.find("BYE broken"), std::string::npos) << answer;
  EXPECT_EQ(host->Wait(60), 1);
  EXPECT_NE(host->Err().find("does not allow"), std::string::npos) << host->Err();
}

// A game given up halfway is hosted again from the host's record: a new
// joiner, which has nothing of it, catches up and the two play on. With the
// game's own minds on both sides the game they finish is the one the first
// pair would have finished, input for input and digest for digest.
TEST_F(NetPeers, AGameHostedAgainFromItsRecordGoesOnWhereItStopped) {
  std::string whole;
  {
    auto host = Host({"--seed", "12", "--games", "1", "--map", "short"});
    auto join = Join(PortOf(*host), {"--games", "1", "--record", (dir / "whole.rec").string()});
    ASSERT_EQ(join->Wait(120), 0) << join->Err();
    ASSERT_EQ(host->Wait(60), 0) << host->Err();
    whole = Slurp(dir / "whole.rec");
  }
  // What a game stopped halfway leaves: the record's first half.
  std::istringstream in(whole);
  std::string line, half;
  const size_t bodyLines = static_cast<size_t>(std::count(whole.begin(), whole.end(), '\n'));
  for (size_t n = 0; std::getline(in, line) && n < bodyLines / 2; ++n) half += line + "\n";
  const std::string halfBody = Body(half);
  ASSERT_LT(halfBody.size(), Body(whole).size());
  ASSERT_GT(std::count(halfBody.begin(), halfBody.end(), '\n'), 10) << half;
  std::ofstream(dir / "half.rec") << half;

  auto host =
      Host({"--replay", (dir / "half.rec").string(), "--record", (dir / "again.rec").string()});
  const int port = PortOf(*host);
  ASSERT_GT(port, 0) << host->Err();
  auto join = Join(port, {"--games", "1", "--record", (dir / "join.rec").string()});
  ASSERT_EQ(join->Wait(120), 0) << join->Err();
  ASSERT_EQ(host->Wait(60), 0) << host->Err();
  EXPECT_EQ(Body(Slurp(dir / "again.rec")), Body(whole));
  EXPECT_EQ(Body(Slurp(dir / "join.rec")), Body(whole));
}

TEST_F(NetPeers, OnlyAGameOfTwoPeopleIsHostedAgain) {
  // Player 1 was the computer: its moves are in no record.
  Sim alone(dir, "alone", {"--games", "1", "--seed", "4", "--record", (dir / "com.rec").string()});
  ASSERT_EQ(alone.Wait(60), 0) << alone.Err();
  auto host = Host({"--replay", (dir / "com.rec").string()});
  EXPECT_EQ(host->Wait(30), 1);
  EXPECT_NE(host->Err().find("computer"), std::string::npos) << host->Err();
}

// Sits between a joiner and the host on the loopback and spoils the host's
// side of the first link as told, once past `after` bytes; later links are
// passed on as they are.
class Proxy {
 public:
  enum class Fault { None, Delay, Drop, Truncate, Corrupt };
  Proxy(int hostPort, Fault fault, size_t after)
      : hostPort_(hostPort), fault_(fault), after_(after) {
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listen_, 4);
    socklen_t len = sizeof a;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~Proxy() {
    stop_ = true;
    thread_.join();
    close(listen_);
  }
  int port = 0;
  std::atomic<bool> spoiled{false};

 private:
  static sockaddr_in Loopback(int p) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(p));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  // The host, which may be about to listen again: a few tries.
  int CallHost() const {
    for (int i = 0; i < 50 && !stop_; ++i) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = Loopback(hostPort_);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
      close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  void Run() {
    bool first = true;
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int joiner = accept(listen_, nullptr, nullptr);
      const int host = CallHost();
      if (joiner >= 0 && host >= 0) Relay(joiner, host, first ? fault_ : Fault::None);
      first = false;
      if (joiner >= 0) close(joiner);
      if (host >= 0) close(host);
    }
  }
  // Both ways until both sides have closed (a close passed on as one, so
  // nothing in flight is lost to a reset); the host's bytes spoiled as told.
  void Relay(int joiner, int host, Fault fault) {
    size_t fromHost = 0;
    bool closed[2] = {false, false};
    while (!stop_ && !(closed[0] && closed[1])) {
      pollfd p[2] = {{closed[0] ? -1 : joiner, POLLIN, 0}, {closed[1] ? -1 : host, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      for (int side = 0; side < 2; ++side) {
        if (closed[side] || !(p[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        const ssize_t n = recv(p[side].fd, buf, sizeof buf, 0);
        const int to = side == 0 ? host : joiner;
        if (n < 0) return;
        if (n == 0) {
          closed[side] = true;
          shutdown(to, SHUT_WR);
          continue;
        }
        std::string bytes(buf, static_cast<size_t>(n));
        if (side == 1) {
          fromHost += bytes.size();
          if (fault == Fault::Delay) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (fromHost > after_ && fault != Fault::None && fault != Fault::Delay) {
            spoiled = true;
            if (fault == Fault::Drop) return;
            if (fault == Fault::Truncate) {
              bytes.resize(bytes.size() / 2 + 1);
              (void)!send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
              return;
            }
            // Corrupt: a frame header no one would send.
            bytes = std::string("\xff\xff\xff\xff", 4) + bytes;
            fault = Fault::None;
          }
        }
        (void)!send(to, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
  }

  int hostPort_;
  Fault fault_;
  size_t after_;
  int listen_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct Spoiled {
  const char* name;
  Proxy::Fault fault;
  bool goesOn;  // the same game, or both sides stop saying why
};

class ThroughAProxy : public NetPeers, public testing::WithParamInterface<Spoiled> {};

TEST_P(ThroughAProxy, TheGameGoesOnIdenticallyOrStopsSayingWhy) {
  const std::vector<std::string> game = {"--games", "1",     "--seed",    "21",
                                         "--map",   "short", "--player0", "random"};
  // The game as a clean link plays it.
  std::string whole;
  {
    std::vector<std::string> args = game;
    args.insert(args.end(), {"--record", (dir / "whole.rec").string()});
    auto host = Host(args);
    auto join = Join(PortOf(*host), {"--games", "1"});
    ASSERT_EQ(join->Wait(120), 0) << join->Err();
    ASSERT_EQ(host->Wait(60), 0) << host->Err();
    whole = Body(Slurp(dir / "whole.rec"));
  }
  std::vector<std::string> args = game;
  args.insert(args.end(), {"--record", (dir / "host.rec").string()});
  auto host = Host(args);
  const int hostPort = PortOf(*host);
  ASSERT_GT(hostPort, 0);
  Proxy proxy(hostPort, GetParam().fault, 600);
  auto join = Join(proxy.port, {"--games", "1", "--record", (dir / "join.rec").string()});
  const int joined = join->Wait(120);
  const int hosted = host->Wait(60);
  if (GetParam().fault != Proxy::Fault::Delay) {
    EXPECT_TRUE(proxy.spoiled);
  }
  if (GetParam().goesOn) {
    ASSERT_EQ(joined, 0) << join->Err();
    ASSERT_EQ(hosted, 0) << host->Err();
    EXPECT_EQ(Body(Slurp(dir / "host.rec")), whole);
    EXPECT_EQ(Body(Slurp(dir / "join.rec")), whole);
  } else {
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(hosted, 1) << join->Err() << host->Err();
    // The side that read the garbage says so; the other that it was told.
    EXPECT_NE(join->Err().find("not a message"), std::string::npos) << join->Err();
    EXPECT_NE(host->Err().find("the other side ended the link"), std::string::npos) << host->Err();
    // What each side has is a beginning of the game.
    const std::string kept = Body(Slurp(dir / "join.rec"));
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(whole.compare(0, kept.size(), kept), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, ThroughAProxy,
                         testing::Values(Spoiled{"Delayed", Proxy::Fault::Delay, true},
                                         Spoiled{"Dropped", Proxy::Fault::Drop, true},
                                         Spoiled{"Truncated", Proxy::Fault::Truncate, true},
                                         Spoiled{"Corrupted", Proxy::Fault::Corrupt, false}),
                         [](const testing::TestParamInfo<Spoiled>& i) {
                           return std::string(i.param.name);
                         });

// A save said while the link was down (or just before it dropped) is said
// again with its input on the new link, so the other side still saves the
// game in the slot its person chose.
TEST(PeerBook, ASaveIsSaidAgainWithItsInputOnANewLink) {
  net::PeerBook saver(0);
  net::PeerBook other(1);
  std::vector<net::Message> reply;
  const auto link = [&] {
    // Both RESUMEs cross; what each sends back goes to the other.
    const net::Resume a = saver.LinkMade();
    const net::Resume b = other.LinkMade();
    std::vector<net::Message> toOther, toSaver;
    EXPECT_EQ(saver.Heard(b, toOther), net::PeerBook::Verdict::Fine);
    EXPECT_EQ(other.Heard(a, toSaver), net::PeerBook::Verdict::Fine);
    EXPECT_TRUE(toSaver.empty());
    return toOther;
  };
  perna::Input save;
  save.kind = perna::Input::Kind::Save;
  save.turn = 3;
  save.player = 0;
  link();
  // Said on the link, which drops before the input goes.
  const std::optional<net::Saved> said = saver.Saving(2);
  ASSERT_TRUE(said.has_value());
  ASSERT_EQ(other.Heard(*said, reply), net::PeerBook::Verdict::Fine);
  (void)saver.LinkMade();
  EXPECT_FALSE(saver.OwnInput(save).has_value()) << "nothing before the peer's RESUME";
  const std::vector<net::Message> again = link();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0], net::Message(net::Saved{2}));
  EXPECT_EQ(again[1], net::Message(net::Move{save}));
  for (const net::Message& m : again) {
    EXPECT_EQ(other.Heard(m, reply), net::PeerBook::Verdict::Fine) << net::Format(m);
  }
  ASSERT_NE(other.NextFor(0), nullptr);
  other.Given(0);
  EXPECT_EQ(other.TakeSaveSlot(), 2);

  // Said while the link is down: nothing goes, and the new link says it.
  (void)saver.LinkMade();
  EXPECT_FALSE(saver.Saving(0).has_value());
  const std::vector<net::Message> late = link();
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(late[0], net::Message(net::Saved{0}));
  // Another slot before the first is played is not allowed.
  ASSERT_EQ(other.Heard(late[0], reply), net::PeerBook::Verdict::Fine);
  EXPECT_EQ(other.Heard(net::Saved{1}, reply), net::PeerBook::Verdict::NotAllowed);
}

// A link that says BYE while the peer's bytes lie unread: the peer, writing
// before it reads again, still hears the BYE, and does not take a deliberate
// end for a dropped link (and wait for a new one that never comes).
TEST(SocketLinkEnd, TheByeReachesAPeerThatKeptSending) {
  const struct {
    const char* name;
    bool garbage;  // the peer's bytes are not messages: the link reads them and says so
    net::Reason said;
  } cases[] = {{"closed", false, net::Reason::Quit}, {"garbled", true, net::Reason::Broken}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::Listener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0, error)) << error;
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(listener.port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    std::unique_ptr<net::SocketLink> link = listener.Accept(5000);
    ASSERT_TRUE(link);
    // More than one read takes, so some is still unread when the link ends.
    std::string bytes = c.garbage ? std::string("\xff\xff\xff\xff", 4) : std::string();
    while (bytes.size() < 64 * 1024) bytes += net::Frame(net::Ping{});
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    if (c.garbage) {
      EXPECT_FALSE(link->Receive(5000));
      EXPECT_EQ(link->how(), net::LinkEnd::Garbled);
    } else {
      link->Close(c.said);
    }
    link.reset();
    // Only now does the peer, busy with its own turn, write again and read.
    net::SocketLink other(peer, "127.0.0.1");
    other.Send(net::Digest{1, 2});
    EXPECT_FALSE(other.Receive(5000));
    EXPECT_EQ(other.how(), net::LinkEnd::ByPeer) << other.detail();
    EXPECT_EQ(other.peerReason(), c.said);
  }
}

TEST_F(NetPeers, CommandLineMistakesAreUsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--host", "0", "--join", "127.0.0.1", "--code", kCode}, "cannot be combined"},
      {{"--host", "0"}, "needs --code"},
      {{"--code", kCode}, "goes with --host or --join"},
      {{"--host", "0", "--code", "ABC1O0"}, "--code takes"},
      {{"--join", "127.0.0.1:0", "--code", kCode}, "--join takes"},
      {{"--host", "99999", "--code", kCode}, "--host takes"},
      {{"--join", "127.0.0.1", "--code", kCode, "--seed", "4"}, "--join plays the games"},
      {{"--join", "127.0.0.1", "--code", kCode, "--player0", "random"}, "--join plays the games"},
      {{"--host", "0", "--code", kCode, "--player1", "strong"}, "--host plays player 0"},
      {{"--host", "0", "--code", kCode, "--jobs", "2"}, "one at a time"},
      {{"--join", "127.0.0.1", "--code", kCode, "--replay", "x.rec"}, "--replay"},
  };
  for (const auto& c : cases) {
    Sim run(dir, "usage", c.args);
    EXPECT_EQ(run.Wait(30), 2) << c.args[0] << " " << c.said;
    EXPECT_NE(run.Err().find(c.said), std::string::npos) << run.Err();
  }
}

}  // namespace
