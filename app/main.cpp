// ペルナ スゴロク: the game's entry point.
#include <QApplication>
#include <QIcon>
#include <chrono>

#include "app/program.h"
#include "screens/paths.h"
#include "view/fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("perna-sugoroku"));
  QApplication::setApplicationDisplayName(QStringLiteral("ペルナ スゴロク"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/sheets/icon.png")));
  perna::view::InstallFontSubstitutions();
  // Every run gives new boards and events.
  const auto seed = static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  perna::Program program(perna::AssetDir(), perna::SaveDir(), seed);
  program.Start();
  return QApplication::exec();
}
