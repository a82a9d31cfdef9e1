// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the screens around a game offscreen into PNG files, for review:
//   perna-screen-shots --out docs/screenshots [--scale 2] [--lang en]
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/session.h"
#include "screens/keys_help.h"
#include "screens/net_screen.h"
#include "screens/screens.h"
#include "sim/headless_host.h"
#include "state/game.h"
#include "view/fonts.h"
#include "view/history_window.h"
#include "view/tr.h"
#include "view/window_scale.h"

using namespace perna;

namespace {

void Save(QWidget& w, const QString& path) {
  w.show();
  QCoreApplication::processEvents();
  if (!w.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

void SaveTitleAndSetup(const QString& out) {
  TitleScreen title;
  Save(title, out + "/title.png");
  title.NewClicked();
  Save(title, out + "/title_players.png");

  SetupScreen setup(0);
  Save(setup, out + "/setup.png");
}

// Two games saved in slots DATA1 and DATA3 of `store`.
void SaveTwoGames(SaveStore& store, GameState& s) {
  HeadlessHost host(s);
  Mt19937Rng rng(5);
  Game g(s, host, rng);
  g.SetUpPlayers({});
  s.turnNumber = 42;
  g.MakeBoard();
  s.players[0].position = 47;
  s.players[0].hp = 96;
  s.players[1].position = 61;
  s.players[1].maxHp = 235;
  s.players[1].hp = 180;
  QString err;
  store.Save(0, CaptureSavedGame(s), &err);
  s.turnNumber = 7;
  s.players[0].position = 5;
  s.players[1].position = 9;
  store.Save(2, CaptureSavedGame(s), &err);
}

// The slot screen over two saved games in a scratch folder, the settings
// box, the version box and the keys.
void SaveBoxes(const QString& out) {
  QTemporaryDir dir;
  SaveStore store(dir.path() + "/");
  GameState s;
  InitFixedTables(s);
  SaveTwoGames(store, s);
  SlotScreen slotScreen(SlotScreen::Mode::Load, store, s);
  slotScreen.SlotClicked(0);
  Save(slotScreen, out + "/slots_load.png");

  SettingsScreen settings(s);
  Save(settings, out + "/settings.png");
  TextBox about(Tr("バージョン情報"), SettingsScreen::VersionText());
  Save(about, out + "/about.png");
  KeysHelpWindow keys;
  Save(keys, out + "/keys.png");
}

// The network screen's three pages, with what each says.
void SaveNet(const QString& out) {
  NetScreen net;
  Save(net, out + "/net_choose.png");
  net.ShowJoining(QStringLiteral("192.168.0.2"), QStringLiteral("ABC234"));
  net.SetStatus(net::Describe(
      {net::Failure::Kind::Connect, net::Reason::Broken, QStringLiteral("Connection refused")}));
  Save(net, out + "/net_joining.png");
  net.ShowHosting({QStringLiteral("192.168.0.2"), QStringLiteral("fe80::1234:5678:9abc:def0")},
                  kDefaultNetPort, QStringLiteral("ABC234"));
  Save(net, out + "/net_hosting.png");
}

// The history of a few turns of a computer-against-computer game.
void SaveHistory(const QString& out) {
  GameState played;
  InitFixedTables(played);
  HeadlessHost playedHost(played);
  Mt19937Rng playedRng(9);
  Game playedGame(played, playedHost, playedRng);
  playedHost.Attach(&playedGame);
  QStringList messages;
  QList<int> turns;
  playedHost.onMessage = [&](std::string_view m) {
    messages << QString::fromUtf8(m.data(), static_cast<qsizetype>(m.size()));
    turns << played.turnNumber;
  };
  playedGame.SetUpNewGame({.player0Computer = true, .mapScale = 2});
  playedHost.PlayGame(4);
  view::MessageHistoryWindow history(messages, nullptr, turns);
  Save(history, out + "/history.png");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  view::InstallFontSubstitutions();
  QString out = "docs/screenshots";
  for (int i = 1; i + 1 < argc; ++i) {
    if (QString(argv[i]) == "--out") out = argv[i + 1];
    // Every window at this window scale (1..3), as Ctrl+1..3 set it.
    if (QString(argv[i]) == "--scale") view::WindowScale::Instance().SetFactor(atoi(argv[i + 1]));
    // The language the screens are in (ja or en), from the catalogues beside
    // the program.
    if (QString(argv[i]) == "--lang") {
      Language language = Language::Japanese;
      if (!text::ParseLanguage(argv[i + 1], &language)) {
        std::fprintf(stderr, "perna-screen-shots: --lang is ja or en\n");
        return 2;
      }
      std::string errors;
      text::LoadCataloguesFor(QCoreApplication::applicationDirPath().toStdString(), &errors);
      if (!errors.empty()) std::fprintf(stderr, "%s", errors.c_str());
      text::SetLanguage(language);
    }
  }
  QDir().mkpath(out);

  SaveTitleAndSetup(out);
  SaveBoxes(out);
  SaveNet(out);
  SaveHistory(out);

  std::printf("screens written to %s\n", qPrintable(out));
  return 0;
}
