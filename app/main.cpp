// SPDX-License-Identifier: GPL-3.0-or-later
// ペルナ スゴロク: the game's entry point.
#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QFile>
#include <QHostAddress>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "net/wire.h"
#include "perna_version.h"
#include "screens/net_screen.h"
#include "screens/paths.h"
#include "screens/user_settings.h"
#include "sim/sim.h"
#include "state/text.h"
#include "view/boxes.h"
#include "view/fonts.h"
#include "view/qt_host.h"
#include "view/tr.h"

namespace {

void Say(const char* what) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::printf("perna-bench: %s %lld\n", what, static_cast<long long>(ns));
  std::fflush(stdout);
}

// Says "shown" once the title has been painted and flushed, and quits.
class FirstPaint : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, [] {
        Say("shown");
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(o, e);
  }

 private:
  bool seen_ = false;
};

// PERNA_BENCH=<mode> drives the program for bench/measure.sh (see
// docs/performance.md). "startup": say when the title is first shown, quit.
// "com": a 1P game on the normal map starts at once, the computer playing
// both sides. "menu": the same game with player 0 a person, left waiting at
// the first turn menu. "card": that person holds an acorn, chooses "カード"
// and is left waiting at the card choice. Every wait is announced.
void InstallBenchHook(perna::Program& program, const QString& mode) {
  if (mode == QLatin1String("startup")) {
    program.title().installEventFilter(new FirstPaint(&program));
    return;
  }
  program.onGameSetUp = [mode](perna::Game& g) {
    if (mode == QLatin1String("com")) g.s.players[0].controller = perna::Computer;
    if (mode == QLatin1String("card")) g.AddCard(0, perna::Acorn);
  };
  program.onMainScreenCreated = [&program, mode] {
    perna::view::QtHost& host = program.main()->host;
    host.onWaitStarted = [&program, &host, mode](perna::Wait w) {
      Say(perna::WaitName(w));
      const perna::GameState& s = program.state();
      if (mode == QLatin1String("card") && w == perna::Wait::TurnMenu &&
          s.players[s.currentPlayer].controller == perna::Person) {
        QTimer::singleShot(0, &host, [&host] {
          if (perna::view::TurnMenu* menu = host.turnMenu()) menu->buttons[1]->click();
        });
      }
    };
  };
  QTimer::singleShot(0, &program, [&program] {
    program.title().NewClicked();
    program.title().ModeClicked(0);
    perna::SetupScreen* setup = program.setup();
    setup->mapLengthButtons[1]->setChecked(true);
    setup->guideCheck->setChecked(false);
    setup->okButton->click();
  });
}

// What the command line asks of the game.
struct Request {
  std::optional<uint64_t> seed;           // --seed S
  std::string replay;                     // --replay FILE
  bool fast = false;                      // --fast
  std::optional<perna::NetAddress> host;  // --host [ADDRESS:]PORT
  std::optional<perna::NetAddress> join;  // --join ADDRESS:PORT
  std::string code;                       // --code CODE
  std::optional<perna::Language> lang;    // --lang ja|en
};

constexpr const char* kUsage =
    "usage: perna-sugoroku [--seed S] [--replay FILE [--fast]] [--lang ja|en]\n"
    "                      [--version] [--help]\n"
    "                      [--host [ADDRESS:]PORT | --join ADDRESS[:PORT] --code CODE]\n"
    "                      [Qt options]\n"
    "Starts ペルナ スゴロク, a dice-race board game with role-playing battles.\n\n"
    "  --seed S         new games of this run: seeds S, S + 1, ...; seed S starts the\n"
    "                   game perna-sim --seed S starts (設定 → ABOUT shows a game's)\n"
    "  --replay FILE    play the game record FILE back in the window\n"
    "  --fast           with --replay: at a fast pace\n"
    "  --lang ja|en     texts in Japanese or English for this run (else as chosen\n"
    "                   in 設定, else the desktop's language)\n"
    "  --host [ADDRESS:]PORT  host a game for a person on another computer: set\n"
    "                   it up, then wait on PORT (of ADDRESS only, if given)\n"
    "  --host [ADDRESS:]PORT --replay FILE  host the game of the record FILE again:\n"
    "                   both sides play it to where it stopped and go on\n"
    "  --join ADDRESS[:PORT] --code CODE  join the game hosted at ADDRESS with\n"
    "                   the code its screen shows (PORT: 24877 unless given)\n\n"
    "Each game's record is written to records/ in the per-user data folder.\n"
    "Free software under the GNU GPL, version 3 or later; no warranty.\n";

// A mistake on the command line: said with the usage, exit 2.
int UsageError(const std::string& what) {
  std::fprintf(stderr, "perna-sugoroku: %s\n\n%s", what.c_str(), kUsage);
  return 2;
}

// Qt's own options, which QApplication reads itself, with one dash or two
// ("-platform xcb", "--platform xcb"). Read here as switches: a value is a
// word without dashes, which the game leaves to Qt.
constexpr const char* kQtOptions[] = {"platform",
                                      "platformpluginpath",
                                      "platformtheme",
                                      "plugin",
                                      "qwindowgeometry",
                                      "qwindowicon",
                                      "qwindowtitle",
                                      "reverse",
                                      "session",
                                      "display",
                                      "name",
                                      "style",
                                      "stylesheet",
                                      "widgetcount",
                                      "geometry",
                                      "title",
                                      "icon",
                                      "nograb",
                                      "dograb",
                                      "sync"};

// What went wrong when the parser could not read the line, or an empty
// string for what is left to Qt: an unknown word with one dash may be one of
// its options.
std::string ParseMistake(const QCommandLineParser& parser, const QStringList& arguments,
                         const QList<QCommandLineOption>& withValues) {
  const QStringList unknown = parser.unknownOptionNames();
  for (const QString& a : arguments.mid(1)) {
    if (a == QLatin1String("--")) break;
    if (a.startsWith(QLatin1String("--")) &&
        unknown.contains(a.mid(2).section(QLatin1Char('='), 0, 0)))
      return "unknown option \"" + a.toStdString() + "\"";
  }
  for (const QCommandLineOption& option : withValues) {
    const QString name = option.names().constFirst();
    if (parser.optionNames().count(name) > parser.values(name).size())
      return "--" + name.toStdString() + " needs a value";
  }
  // A switch given a value ("--fast=1"), said in the parser's words.
  return unknown.isEmpty() ? parser.errorText().toStdString() : std::string();
}

// Answers --version and --help before Qt starts, so neither needs a display,
// and reads the game's own options. Returns the exit status, or -1 to go on
// and start the game.
int AnswerCommandLine(int argc, char** argv, Request& request) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QCommandLineOption seed(QStringLiteral("seed"), {}, QStringLiteral("S"));
  const QCommandLineOption replay(QStringLiteral("replay"), {}, QStringLiteral("FILE"));
  const QCommandLineOption fast(QStringLiteral("fast"));
  const QCommandLineOption host(QStringLiteral("host"), {}, QStringLiteral("[ADDRESS:]PORT"));
  const QCommandLineOption join(QStringLiteral("join"), {}, QStringLiteral("ADDRESS[:PORT]"));
  const QCommandLineOption code(QStringLiteral("code"), {}, QStringLiteral("CODE"));
  const QCommandLineOption lang(QStringLiteral("lang"), {}, QStringLiteral("ja|en"));
  const QCommandLineOption version(QStringLiteral("version"));
  const QCommandLineOption help(QStringLiteral("help"));
  QCommandLineParser parser;
  // Qt's options are words with one dash.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOptions({seed, replay, fast, host, join, code, lang, version, help});
  for (const char* name : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  if (!parser.parse(arguments)) {
    const std::string mistake = ParseMistake(parser, arguments, {seed, replay, host, join, code, lang});
    if (!mistake.empty()) return UsageError(mistake);
  }
  // The first of --help and --version answers.
  for (const QString& name : parser.optionNames()) {
    if (help.names().contains(name)) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (version.names().contains(name)) {
      std::printf("perna-sugoroku %s\n", perna::kVersion);
      return 0;
    }
  }
  // Each value as given; the last one counts.
  for (const QString& v : parser.values(seed)) {
    const std::string text = v.toStdString();
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      return UsageError("--seed takes a whole number from 0 to 18446744073709551615, not \"" +
                        text + "\"");
    }
    request.seed = n;
  }
  for (const QString& v : parser.values(replay)) {
    if (v.isEmpty()) return UsageError("--replay needs a file name, not an empty one");
    request.replay = QFile::encodeName(v).toStdString();
  }
  for (const QString& v : parser.values(host)) {
    // A port alone listens on every address; an address must be this
    // computer's own, written as an address.
    bool portOnly = false;
    const uint port = v.toUInt(&portOnly);
    std::optional<perna::NetAddress> at;
    if (portOnly && port <= 65535) {
      at = perna::NetAddress{QString(), static_cast<quint16>(port)};
    } else if (v.contains(QLatin1Char(':'))) {
      at = perna::ParseNetAddress(v, true);
      if (at && QHostAddress(at->host).isNull()) at.reset();
    }
    if (!at) {
      return UsageError(
          "--host takes PORT or ADDRESS:PORT (an IP address of this computer), "
          "not \"" +
          v.toStdString() + "\"");
    }
    request.host = at;
  }
  for (const QString& v : parser.values(join)) {
    request.join = perna::ParseNetAddress(v);
    if (!request.join) {
      return UsageError("--join takes ADDRESS or ADDRESS:PORT, not \"" + v.toStdString() + "\"");
    }
  }
  for (const QString& v : parser.values(code)) {
    request.code = v.toUpper().toStdString();
    if (!perna::net::IsJoinCode(request.code)) {
      return UsageError("--code takes the 6-letter code the host's screen shows");
    }
  }
  for (const QString& v : parser.values(lang)) {
    perna::Language l{};
    if (!perna::text::ParseLanguage(v.toStdString(), &l)) {
      return UsageError("--lang takes ja or en, not \"" + v.toStdString() + "\"");
    }
    request.lang = l;
  }
  request.fast = parser.isSet(fast);
  if (request.fast && request.replay.empty()) {
    return UsageError("--fast is the pace of a replay: it needs --replay FILE");
  }
  if (request.join.has_value() != !request.code.empty()) {
    return UsageError("--join and --code go together");
  }
  // --host with --replay hosts the record's game again.
  if (int(request.host.has_value()) + int(request.join.has_value()) > 1 ||
      (request.join && !request.replay.empty())) {
    return UsageError(
        "--host, --join and --replay each start a game of their own: one at a time "
        "(but --host --replay FILE hosts the game of the record again)");
  }
  if (request.fast && request.host) return UsageError("--fast is for a replay, not a hosted game");
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file size limit a save or a record fails and is said; the game
  // goes on.
  std::signal(SIGXFSZ, SIG_IGN);
  Request request;
  if (const int status = AnswerCommandLine(argc, argv, request); status >= 0) return status;
  std::optional<perna::GameRecord> record;
  if (!request.replay.empty()) {
    // Read before Qt starts: a file that is no record ends the run at once.
    std::string error;
    record = perna::ReadRecordFile(request.replay, error);
    if (!record) {
      std::fprintf(stderr, "perna-sugoroku: %s\n", error.c_str());
      return 1;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("perna-sugoroku"));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(perna::kAppId));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/sheets/icon.png")));
  perna::view::InstallFontSubstitutions();
  perna::UserSettings settings;
  {
    // Loaded once, before any thread starts; a missing one shows Japanese.
    std::string errors;
    perna::text::LoadCataloguesFor(QCoreApplication::applicationDirPath().toStdString(), &errors);
    const QString chosen = settings.language();
    perna::Language l = perna::text::FromEnvironment();
    if (!chosen.isEmpty()) perna::text::ParseLanguage(chosen.toStdString(), &l);
    l = request.lang.value_or(l);
    if (l != perna::Language::Japanese && !errors.empty()) {
      std::fprintf(stderr, "perna-sugoroku: %s", errors.c_str());
    }
    perna::text::SetLanguage(l);
  }
  QApplication::setApplicationDisplayName(perna::Tr("ペルナ スゴロク"));
  // Every run gives new boards and events, unless a seed is given.
  const auto seed = request.seed.value_or(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  // The first game is the first of perna-sim --seed S: the same generator.
  perna::Program program(perna::AssetDir(), perna::SaveDir(), perna::GameSeed(seed, 0));
  // A game played back is recorded too: the person may play on from it.
  program.recordsDir =
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/records";
  program.userSettings = &settings;
  // Said once a run, at start-up or at the first write that fails, without
  // stopping the game: the box is only opened, not waited for.
  settings.onUnwritable = [](const QString& notice) {
    auto* box = new QMessageBox(QMessageBox::Warning, perna::Tr("設定"), notice, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  };
  if (const QString mode = qEnvironmentVariable("PERNA_BENCH"); !mode.isEmpty()) {
    InstallBenchHook(program, mode);
  }
  if (record && !request.host) {
    if (request.fast) program.timeScale = 0.2;
    program.StartReplay(*record, request.fast ? 100 : 800);
  } else {
    program.Start();
    if (request.host) {
      const QHostAddress address = request.host->host.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                                : QHostAddress(request.host->host);
      program.StartHosting(address, request.host->port, record ? &*record : nullptr);
    } else if (request.join) {
      const QString at = QString::fromStdString(
          perna::net::FormatHostPort(request.join->host.toStdString(), request.join->port));
      program.StartJoining(at, QString::fromStdString(request.code));
    }
  }
  settings.CheckWritable();
  return QApplication::exec();
}
